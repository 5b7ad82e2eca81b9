#include "core/file_system_path.h"

#include "error.h"

#include <windows.h>

std::wstring ExactPath(const std::wstring& path) {
    if (path.rfind(L"\\\\?\\", 0) == 0) return path;
    if (path.size() > 2 && path[1] == L':') return L"\\\\?\\" + path;
    if (path.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + path.substr(2);
    return path;
}

bool IsFileSystemPath(const std::wstring& path) {
    return path.size() >= 3 &&
           ((path[1] == L':' && path[2] == L'\\') || (path[0] == L'\\' && path[1] == L'\\'));
}

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
    if (folder.empty() || folder.back() == L'\\') return folder + name;
    return folder + L'\\' + name;
}

bool PathPastLimit(const std::wstring& folder, const std::wstring& name) {
    return folder.size() + 1 + name.size() >= MAX_PATH - 1;
}

void CheckStillThere(const std::wstring& path, const std::wstring& operation) {
    if (GetFileAttributesW(ExactPath(path).c_str()) == INVALID_FILE_ATTRIBUTES)
        RaiseLastOSError(operation, path);
}
