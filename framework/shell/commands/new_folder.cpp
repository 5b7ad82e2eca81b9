#include "commands/new_folder.h"

#include "commands/name_fit.h"
#include "core/file_system_path.h"
#include "core/shell_faults.h"
#include "error.h"
#include "message_text.h"
#include "under_wine.h"

#include <shlobj.h>

namespace {
bool Taken(const std::wstring& folderPath, const std::wstring& name) {
    return GetFileAttributesW(ExactPath(JoinPath(folderPath, name)).c_str()) != INVALID_FILE_ATTRIBUTES;
}
} // namespace

std::wstring NewFolderName(const std::wstring& folderPath) {
    std::wstring name = L"New Folder";
    for (int n = 2; Taken(folderPath, name); ++n) name = L"New Folder (" + std::to_wstring(n) + L")";
    return name;
}

std::wstring MakeNewFolder(HWND owner, const std::wstring& folderPath) {
    // The shell's call makes every folder missing on the way: a folder gone meanwhile would come back
    // as an empty one, so it is refused first.
    CheckStillThere(folderPath, L"Making a new folder in");
    const std::wstring name = NewFolderName(folderPath);
    const std::wstring path = JoinPath(folderPath, name);
    // Refused before anything is made when the folder's path cannot take the name.
    CheckNameFits(L"Making the folder " + Quoted(name), folderPath, name);
    CheckHResult(ShellFault(ShellCall::MakeFolder, path), L"Making the folder", path);
    int result = SHCreateDirectoryExW(owner, path.c_str(), nullptr);
    // Given a window, Wine's call answers ERROR_CANCELLED for every failure but a name taken, and shows
    // nothing (tests/wine/create_directory_owner.cpp): asked again without one, it says why.
    if (result == ERROR_CANCELLED && RunningUnderWine())
        result = SHCreateDirectoryExW(nullptr, path.c_str(), nullptr);
    if (result == ERROR_CANCELLED) return {}; // the shell has told the user
    if (result == ERROR_ALREADY_EXISTS || result == ERROR_FILE_EXISTS)
        throw Exception(L"Making the folder \"" + name + L"\" in \"" + folderPath +
                        L"\" failed: an item of that name came meanwhile. Nothing was made.");
    if (result != ERROR_SUCCESS) throw EOSError(HRESULT_FROM_WIN32(result), L"Making the folder", path);
    return name;
}
