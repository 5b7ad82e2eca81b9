#include "core/file_system_path.h"

#include "error.h"

#include <windows.h>

#include <initializer_list>

std::wstring ExactPath(const std::wstring& path) {
    if (path.rfind(L"\\\\?\\", 0) == 0) return path;
    if (path.size() > 2 && path[1] == L':') return L"\\\\?\\" + path;
    // A share: \\server\share\x becomes \\?\UNC\server\share\x, its two leading backslashes
    // dropped.
    if (path.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + path.substr(2);
    return path;
}

bool IsFileSystemPath(const std::wstring& path) {
    return path.size() >= 3 &&
           ((path[1] == L':' && path[2] == L'\\') || (path[0] == L'\\' && path[1] == L'\\'));
}

bool IsDeviceName(const std::wstring& name) {
    // Only the part before the first dot counts, with its trailing spaces trimmed: "nul .txt"
    // gives the stem "nul", which matches NUL without regard to case.
    std::wstring stem = name.substr(0, name.find(L'.'));
    while (!stem.empty() && stem.back() == L' ') stem.pop_back();
    for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL"})
        if (lstrcmpiW(stem.c_str(), device) == 0) return true;
    return stem.size() == 4 &&
           (_wcsnicmp(stem.c_str(), L"COM", 3) == 0 || _wcsnicmp(stem.c_str(), L"LPT", 3) == 0) &&
           stem[3] >= L'1' && stem[3] <= L'9';
}

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
    if (folder.empty() || folder.back() == L'\\') return folder + name;
    return folder + L'\\' + name;
}

bool PathPastLimit(const std::wstring& folder, const std::wstring& name) {
    // The 1 is the joining backslash. A 250-character folder and an 8-character name give 259,
    // which reaches MAX_PATH - 1 and so counts as past the limit.
    return folder.size() + 1 + name.size() >= MAX_PATH - 1;
}

void CheckStillThere(const std::wstring& path, const std::wstring& operation) {
    if (GetFileAttributesW(ExactPath(path).c_str()) == INVALID_FILE_ATTRIBUTES)
        RaiseLastOSError(operation, path);
}
