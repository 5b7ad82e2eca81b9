#include "commands/shell_rename.h"

#include "commands/name_fit.h"
#include "core/file_system_path.h"
#include "core/shell_folder.h"
#include "error.h"
#include "message_text.h"

#include <algorithm>

namespace {
HRESULT SetName(HWND owner, IShellFolder* folder, PCUITEMID_CHILD item, const std::wstring& name,
                bool fileSystem, ChildPidl& renamed) {
    PITEMID_CHILD raw = nullptr;
    HRESULT hr = folder->SetNameOf(owner, item, name.c_str(),
                                   SHGDN_INFOLDER | (fileSystem ? SHGDN_FORPARSING : 0), &raw);
    renamed = ChildPidl::Adopt(raw);
    return hr;
}

// The name as the file system spells it.
std::wstring NameOnDisk(const std::wstring& path) {
    WIN32_FIND_DATAW found;
    handles::unique_hfind search = handles::adopt_find(FindFirstFileW(path.c_str(), &found));
    return search ? std::wstring(found.cFileName) : std::wstring();
}
} // namespace

void CheckNewName(IShellFolder* folder, PCUITEMID_CHILD item, const std::wstring& newName,
                  const std::wstring& folderPath) {
    const bool fileSystem = !folderPath.empty();
    const std::wstring old = NameOf(folder, item, SHGDN_INFOLDER | (fileSystem ? SHGDN_FORPARSING : 0));
    const std::wstring what = L"Renaming " + Quoted(old);
    if (std::all_of(newName.begin(), newName.end(), [](wchar_t c) { return c == L' '; }))
        throw Exception(what + L" failed: a name cannot be empty.");
    if (fileSystem) {
        bool control = std::any_of(newName.begin(), newName.end(), [](wchar_t c) { return c < L' '; });
        if (control || newName.find_first_of(L"\\/:*?\"<>|") != std::wstring::npos)
            throw Exception(what + L" to " + Quoted(newName) +
                            L" failed: a name cannot contain any of these characters: \\ / : * ? \" < > |");
        // A device's name (CON, NUL, COM1, ...) names the device in every folder, with or without an
        // extension: the file system would take it for a name already taken.
        if (IsDeviceName(newName))
            throw Exception(what + L" to " + Quoted(newName) + L" failed: " +
                            Quoted(newName.substr(0, newName.find(L'.'))) + L" is the name of a device.");
        const std::wstring path = JoinPath(folderPath, old);
        CheckStillThere(path, L"Renaming");
        // A folder's items move with it: the longest path inside it grows as its name does.
        const DWORD attributes = GetFileAttributesW(ExactPath(path).c_str());
        const bool isFolder =
            attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
        CheckNameFits(what + L" to " + Quoted(newName), folderPath, newName,
                      isFolder ? DeepestBelow(path) : 0);
        const std::wstring target = JoinPath(folderPath, newName);
        // A change of case alone renames the item itself.
        if (lstrcmpiW(newName.c_str(), old.c_str()) != 0 &&
            GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES)
            throw Exception(what + L" failed: there is already an item named " + Quoted(newName) + L" in " +
                            QuotedPath(folderPath) + L".");
    }
}

ChildPidl RenameItem(HWND owner, IShellFolder* folder, PCUITEMID_CHILD item, const std::wstring& newName,
                     const std::wstring& folderPath) {
    CheckNewName(folder, item, newName, folderPath);
    const bool fileSystem = !folderPath.empty();
    const std::wstring old = NameOf(folder, item, SHGDN_INFOLDER | (fileSystem ? SHGDN_FORPARSING : 0));
    const std::wstring what = L"Renaming " + Quoted(old);
    ChildPidl result;
    HRESULT hr = SetName(owner, folder, item, newName, fileSystem, result);
    if (hr == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return ChildPidl(); // the shell has told the user
    // Wine's shell says only "Call failed" for whatever its file system refused: what is known is told.
    if (hr == E_FAIL && fileSystem) {
        CheckStillThere(JoinPath(folderPath, old), L"Renaming");
        throw Exception(what + L" to " + Quoted(newName) +
                        L" failed: the system refused it without a reason. The item may be open in another "
                        L"program, or read-only.");
    }
    CheckHResult(hr, L"Renaming", old);
    // Wine's file system takes a change of case alone for no change at all, and says it succeeded: the
    // name goes by a name of its own on the way.
    if (fileSystem && result && newName != old && lstrcmpiW(newName.c_str(), old.c_str()) == 0 &&
        NameOnDisk(JoinPath(folderPath, newName)) != newName) {
        std::wstring between = newName + L".renaming";
        for (int n = 2; GetFileAttributesW(JoinPath(folderPath, between).c_str()) != INVALID_FILE_ATTRIBUTES;
             ++n)
            between = newName + L".renaming-" + std::to_wstring(n);
        ChildPidl halfway;
        CheckHResult(SetName(owner, folder, result.get(), between, true, halfway), L"Renaming", old);
        ChildPidl done;
        hr = SetName(owner, folder, halfway.get(), newName, true, done);
        if (FAILED(hr)) {
            ChildPidl back;
            SetName(owner, folder, halfway.get(), old, true, back);
            throw EOSError(hr, L"Renaming", old);
        }
        result = std::move(done);
    }
    return result;
}
