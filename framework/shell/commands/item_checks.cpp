#include "commands/item_checks.h"

#include "core/file_system_path.h"
#include "core/shell_faults.h"
#include "core/shell_folder.h"
#include "error.h"
#include "message_text.h"

void CheckMenuFault(IShellFolder* folder, PCUITEMID_CHILD item) {
    if (!ShellFaultsSet()) return;
    std::wstring name = NameOf(folder, item, SHGDN_INFOLDER | SHGDN_FORPARSING);
    CheckHResult(ShellFault(ShellCall::ContextMenu, name), L"Opening the menu of", name);
}

std::wstring OperationOf(const std::wstring& verb) {
    if (verb == L"delete") return L"Deleting";
    if (verb == L"properties") return L"Showing the properties of";
    if (verb == L"copy") return L"Copying";
    if (verb == L"cut") return L"Cutting";
    if (verb.empty()) return L"Running the menu command on";
    return L"Running " + Quoted(verb) + L" on";
}

namespace {
bool IsFullPath(const std::wstring& path) {
    const bool drive = path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
    return drive || path.rfind(L"\\\\", 0) == 0;
}
} // namespace

void CheckItemsThere(IShellFolder* folder, const std::vector<PCUITEMID_CHILD>& items,
                     const std::wstring& verb) {
    for (PCUITEMID_CHILD item : items) {
        SFGAOF attributes = SFGAO_FILESYSTEM;
        if (FAILED(folder->GetAttributesOf(1, &item, &attributes)) || !(attributes & SFGAO_FILESYSTEM))
            continue;
        std::wstring path;
        try {
            path = NameOf(folder, item, SHGDN_FORPARSING);
        } catch (const Exception&) {
            continue;
        }
        // The Trash's items call themselves file-system items, yet their parsing name is the bare name
        // they had: there is no place on the disk to look for, and the shell's own verbs (Restore)
        // find them by their IDs.
        if (!IsFullPath(path)) continue;
        if (GetFileAttributesW(ExactPath(path).c_str()) == INVALID_FILE_ATTRIBUTES)
            throw EOSError(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), OperationOf(verb), path);
    }
}
