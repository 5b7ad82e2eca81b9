#include "commands/clipboard.h"

#include "commands/file_operations.h"
#include "commands/file_transfer.h"
#include "commands/item_checks.h"
#include "core/platform.h"
#include "core/shell_folder.h"
#include "error.h"
#include "handles.h"

using handles::com_ptr;

namespace {
std::wstring FolderPath(IShellFolder* folder) {
    com_ptr<IPersistFolder2> persist;
    if (FAILED(folder->QueryInterface(IID_IPersistFolder2, persist.put_void()))) return {};
    handles::unique_cotaskmem pidl;
    PIDLIST_ABSOLUTE raw = nullptr;
    if (FAILED(persist->GetCurFolder(&raw))) return {};
    pidl.reset(raw);
    wchar_t path[MAX_PATH] = L"";
    return SHGetPathFromIDListW(raw, path) ? std::wstring(path) : std::wstring();
}

// An empty clipboard still hands out a data object, one of no formats.
bool HoldsAnything(IDataObject* data) {
    com_ptr<IEnumFORMATETC> formats;
    if (FAILED(data->EnumFormatEtc(DATADIR_GET, formats.put())) || !formats) return true;
    FORMATETC format{};
    ULONG got = 0;
    if (formats->Next(1, &format, &got) != S_OK || !got) return false;
    handles::unique_cotaskmem device(format.ptd);
    return true;
}

// A copy or a cut of at most this many items checks first that they are all still there.
const size_t kItemsCheckedOnCopy = 1000;

CLIPFORMAT PreferredEffectFormat() { return CLIPFORMAT(RegisterClipboardFormatW(CFSTR_PREFERREDDROPEFFECT)); }

void DropOn(HWND owner, IDataObject* data, IShellFolder* folder, bool move) {
    com_ptr<IDropTarget> target;
    CheckHResult(folder->CreateViewObject(owner, IID_IDropTarget, target.put_void()), L"Pasting");
    const DWORD keys = MK_LBUTTON | (move ? MK_SHIFT : MK_CONTROL);
    DWORD effect = move ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
    POINTL at{0, 0};
    CheckHResult(target->DragEnter(data, keys, at, &effect), L"Pasting");
    if (effect == DROPEFFECT_NONE) {
        target->DragLeave();
        throw Exception(L"What the clipboard holds cannot be pasted here.");
    }
    effect = move ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
    CheckHResult(target->Drop(data, keys, at, &effect), L"Pasting");
}
} // namespace

void PutOnClipboard(HWND owner, IShellFolder* folder, const std::vector<PCUITEMID_CHILD>& items, bool cut) {
    if (!folder || items.empty()) return;
    CheckMenuFault(folder, items[0]);
    // Nothing on disk changes until the paste, and the paste tells of an item gone by then (the copy
    // engine meets it). Told here already while that is cheap: each item is a look-up on the disk,
    // 13 us under Wine, and 100,000 of them kept the window from answering for 1.3 s.
    if (items.size() <= kItemsCheckedOnCopy) CheckItemsThere(folder, items, cut ? L"cut" : L"copy");
    com_ptr<IDataObject> data;
    CheckHResult(folder->GetUIObjectOf(owner, UINT(items.size()),
                                       const_cast<PCUITEMID_CHILD_ARRAY>(items.data()), IID_IDataObject,
                                       nullptr, data.put_void()),
                 cut ? L"Cutting" : L"Copying", NameOf(folder, items[0], SHGDN_INFOLDER | SHGDN_FORPARSING));
    // Windows' data objects take the mark; Wine's refuse it, and the paste asks the window's own note.
    FORMATETC format{PreferredEffectFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = GlobalAlloc(GMEM_MOVEABLE, sizeof(DWORD));
    if (medium.hGlobal) {
        if (auto* effect = static_cast<DWORD*>(GlobalLock(medium.hGlobal))) {
            *effect = cut ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
            GlobalUnlock(medium.hGlobal);
        }
        if (FAILED(data->SetData(&format, &medium, TRUE))) GlobalFree(medium.hGlobal);
    }
    CheckHResult(OleSetClipboard(data.get()), L"Putting on the clipboard",
                 NameOf(folder, items[0], SHGDN_INFOLDER | SHGDN_FORPARSING));
    TFileOperations::Of(owner).SetCut(cut ? data : com_ptr<IDataObject>());
}

// A paste is a drop on the folder's own drop target, as the shell's paste is.
bool PasteInto(HWND owner, IShellFolder* folder) {
    if (!folder) return false;
    com_ptr<IDataObject> data;
    if (FAILED(OleGetClipboard(data.put())) || !data || !HoldsAnything(data.get()))
        throw Exception(L"The clipboard holds nothing to paste.");
    TFileOperations& operations = TFileOperations::Of(owner);
    const bool move = operations.Cut() && OleIsCurrentClipboard(operations.Cut().get()) == S_OK;
    bool moved = move, changed = false;
    // Files into a folder of the file system go to our own engine, on Windows as under Wine (where a
    // file-system folder's drop target only traces what it would copy); anything else to the folder's
    // own drop target.
    const std::wstring to = FolderPath(folder);
    const std::vector<std::wstring> paths = FilePathsOf(data.get());
    if (!to.empty() && !paths.empty()) {
        // A cut pasted into its own folder moves nothing, and may still be pasted elsewhere.
        moved = TransferFiles(owner, paths, to, move) && move;
    } else if (ShellDropsIntoFileSystem()) {
        DropOn(owner, data.get(), folder, move);
        changed = true;
    } else {
        throw Exception(
            L"What the clipboard holds cannot be pasted here: only files and folders can be pasted, "
            L"and only into a folder of the file system.");
    }
    // What was cut is gone from where it was: a second paste has nothing to move.
    if (moved) {
        operations.SetCut({});
        OleSetClipboard(nullptr);
    }
    return changed;
}
