/*
 * Makes a symbolic link to a folder and checks for it by the reparse-point attribute on the link's
 * path; under Wine, where no link appears, it runs /bin/ln on the link's Unix name instead. Met
 * turns each entry a walk reports into a path below the root, using the folder set by the latest
 * Folder call.
 */
#include "SearchTreeFixture.h"

namespace search_fixture {

bool MakeFolderLink(const std::wstring& link, const std::wstring& target) {
    // CreateSymbolicLinkW's success is not taken alone: only a reparse point at the link's path
    // counts as made.
    auto made = [&] {
        const DWORD attributes = GetFileAttributesW(link.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    };
    if (CreateSymbolicLinkW(link.c_str(), target.c_str(),
                            SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
        made())
        return true;
    using UnixName = char*(CDECL*)(const wchar_t*);
    // The Unix-name function is looked up at run time; where kernel32 has no such export the link
    // cannot be made, and the result is false.
    auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName) return false;
    char* unixLink = unixName(link.c_str());
    if (!unixLink) return false;
    // With a length of -1 the size counts the terminating zero, which is written too and dropped
    // by the pop_back below.
    std::string target8(
        size_t(WideCharToMultiByte(CP_UTF8, 0, target.c_str(), -1, nullptr, 0, nullptr, nullptr)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, target.c_str(), -1, target8.data(), int(target8.size()), nullptr,
                        nullptr);
    target8.pop_back();
    // Each UTF-8 byte of the target and of the Unix link path becomes one wchar_t of the command
    // line.
    std::wstring command = L"/bin/ln -s \"" + std::wstring(target8.begin(), target8.end()) + L"\" \"";
    for (const char* c = unixLink; *c; ++c) command += wchar_t(static_cast<unsigned char>(*c));
    command += L"\"";
    // The Unix name came from the process heap and is freed before the process starts, since the
    // command already holds a copy.
    HeapFree(GetProcessHeap(), 0, unixLink);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // Z:\bin\ln is /bin/ln reached through the drive that maps the Unix root.
    if (!CreateProcessW(L"Z:\\bin\\ln", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return false;
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Wine's handle of a Unix process may be signalled before the process has run.
    for (int wait = 0; wait < 500 && !made(); ++wait) Sleep(10);
    return made();
}

void Met::Entry(std::wstring_view name, const FolderEntries::Entry& entry) {
    // Strips the root and one backslash from the current folder, then appends the name: root C:\t
    // and folder C:\t\a\deep with "two.log" give "a\deep\two.log"; the root folder itself gives
    // the name alone.
    std::wstring below = folder.substr(root.size());
    if (!below.empty() && below[0] == L'\\') below.erase(0, 1);
    const std::wstring path = below.empty() ? std::wstring(name) : below + L"\\" + std::wstring(name);
    entries.push_back(path);
    // A link is recorded both as an entry and in links, so a test can tell whether it was met as a
    // reparse point.
    if (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) links.insert(path);
}

} // namespace search_fixture
