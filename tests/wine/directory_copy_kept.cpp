// Wine's listing of a directory, in a program of its own: nothing of Folvane's. The first
// NtQueryDirectoryFile of a handle reads the whole directory into a copy of every name (about 100 bytes
// an entry), and Wine keeps that copy after the handle is closed, until a later listing takes the closed
// handle's place; on Windows nothing of a listing stays once its handle is closed. A look-up of one name
// of the directory, through FindFirstFileExW just after the close, is such a listing, and lets the copy
// go: DirectoryEntries (framework/shell/reading/directory_entries.cpp) makes one after it has read a big
// directory whole. Makes a folder of 20,000 empty files in the temp folder (once), reads it three times
// and prints the growth of committed memory per entry after each, under Wine 8:
//   read, handle closed: 137 bytes an entry stay
//   read, handle closed, one name looked up: 0 bytes an entry stay
//   read, handle closed, another folder read: 0 bytes an entry stay
#include <windows.h>

#include <psapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

size_t Committed() {
    PROCESS_MEMORY_COUNTERS counters{sizeof(counters)};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters.PagefileUsage;
}

// Reads the directory to its end through its own handle, and closes it: the number of entries.
size_t ReadWhole(const std::wstring& path) {
    HANDLE directory =
        CreateFileW(path.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (directory == INVALID_HANDLE_VALUE) return 0;
    std::vector<LONGLONG> block(64 * 1024 / sizeof(LONGLONG));
    size_t entries = 0;
    for (auto kind = FileFullDirectoryRestartInfo;
         GetFileInformationByHandleEx(directory, kind, block.data(), DWORD(block.size() * sizeof(LONGLONG)));
         kind = FileFullDirectoryInfo) {
        for (auto* entry = reinterpret_cast<const FILE_FULL_DIR_INFO*>(block.data());;
             entry = reinterpret_cast<const FILE_FULL_DIR_INFO*>(reinterpret_cast<const char*>(entry) +
                                                                 entry->NextEntryOffset)) {
            ++entries;
            if (!entry->NextEntryOffset) break;
        }
    }
    CloseHandle(directory);
    return entries;
}

void LookUp(const std::wstring& path) {
    WIN32_FIND_DATAW found;
    HANDLE search =
        FindFirstFileExW(path.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
}

} // namespace

int wmain() {
    wchar_t temp[MAX_PATH] = L"";
    GetTempPathW(MAX_PATH, temp);
    const std::wstring big = std::wstring(temp) + L"directory_copy_kept", other = std::wstring(temp);
    const size_t count = 20000;
    CreateDirectoryW(big.c_str(), nullptr);
    for (size_t i = 0; i < count; ++i) {
        const std::wstring name = big + L"\\file " + std::to_wstring(i) + L".txt";
        HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }
    const struct {
        const char* what;
        int after; // 0: nothing, 1: a name looked up, 2: another folder read
    } ways[] = {{"read, handle closed", 0},
                {"read, handle closed, one name looked up", 1},
                {"read, handle closed, another folder read", 2}};
    for (const auto& way : ways) {
        // What an earlier way left is let go first, as the last way lets it go.
        ReadWhole(other);
        const size_t before = Committed();
        const size_t entries = ReadWhole(big);
        if (way.after == 1) LookUp(big + L"\\file 0.txt");
        if (way.after == 2) ReadWhole(other);
        Sleep(500);
        const size_t after = Committed();
        std::printf("%s: %.0f bytes an entry stay\n", way.what,
                    entries && after > before ? double(after - before) / double(entries) : 0.0);
    }
    return 0;
}
