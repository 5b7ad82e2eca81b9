#include "commands/shell_context_menu.h"

#include "commands/file_transfer.h"
#include "core/file_system_path.h"
#include "core/shell_faults.h"
#include "core/shell_folder.h"
#include "dragdrop/shell_drag_drop.h"
#include "error.h"

#include <shellapi.h>

#include <algorithm>

using handles::com_ptr;

namespace {
const UINT kFirstCommand = 1;
const UINT kLastCommand = 0x7FFF;

void CheckFault(IShellFolder* folder, PCUITEMID_CHILD item) {
    if (!ShellFaultsSet()) return;
    std::wstring name = NameOf(folder, item, SHGDN_INFOLDER | SHGDN_FORPARSING);
    CheckHResult(ShellFault(ShellCall::ContextMenu, name), L"Opening the menu of", name);
}

// What a verb does, for a message about it.
std::wstring OperationOf(const std::wstring& verb) {
    if (verb == L"delete") return L"Deleting";
    if (verb == L"properties") return L"Showing the properties of";
    if (verb == L"copy") return L"Copying";
    if (verb == L"cut") return L"Cutting";
    if (verb.empty()) return L"Running the menu command on";
    return L"Running \"" + verb + L"\" on";
}

// Wine's shell runs a verb on a file-system item gone from the disk as if it were there and returns
// S_OK: a delete deletes nothing, Properties shows a page of nothing, and nobody is told. Told here.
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
        if (GetFileAttributesW(ExactPath(path).c_str()) == INVALID_FILE_ATTRIBUTES)
            throw EOSError(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), OperationOf(verb), path);
    }
}

com_ptr<IContextMenu> ItemsMenu(HWND owner, IShellFolder* folder, const std::vector<PCUITEMID_CHILD>& items) {
    com_ptr<IContextMenu> menu;
    if (!folder || items.empty()) return menu;
    CheckFault(folder, items[0]);
    HRESULT hr =
        folder->GetUIObjectOf(owner, UINT(items.size()), const_cast<PCUITEMID_CHILD_ARRAY>(items.data()),
                              IID_IContextMenu, nullptr, menu.put_void());
    if (FAILED(hr)) menu.reset();
    return menu;
}

com_ptr<IContextMenu> BackgroundMenu(HWND owner, IShellFolder* folder) {
    com_ptr<IContextMenu> menu;
    if (!folder) return menu;
    if (FAILED(folder->CreateViewObject(owner, IID_IContextMenu, menu.put_void()))) menu.reset();
    return menu;
}

std::wstring VerbOf(IContextMenu* menu, UINT command) {
    wchar_t verb[64] = L"";
    if (command < kFirstCommand || command > kLastCommand) return {};
    if (FAILED(menu->GetCommandString(command - kFirstCommand, GCS_VERBW, nullptr,
                                      reinterpret_cast<char*>(verb), UINT(std::size(verb)))))
        return {};
    verb[std::size(verb) - 1] = 0;
    return verb;
}

std::wstring PlainText(HMENU popup, UINT position) {
    wchar_t text[128] = L"";
    if (!GetMenuStringW(popup, position, text, int(std::size(text)), MF_BYPOSITION)) return {};
    std::wstring plain;
    for (const wchar_t* c = text; *c && *c != L'\t'; ++c)
        if (*c != L'&') plain += *c;
    return plain;
}

void Invoke(IContextMenu* menu, HWND owner, const char* verb, const wchar_t* verbW, bool shift,
            const POINT* at) {
    CMINVOKECOMMANDINFOEX invoke{sizeof(invoke)};
    invoke.fMask = CMIC_MASK_UNICODE;
    if (at) {
        invoke.fMask |= CMIC_MASK_PTINVOKE;
        invoke.ptInvoke = *at;
    }
    if (GetKeyState(VK_CONTROL) < 0) invoke.fMask |= CMIC_MASK_CONTROL_DOWN;
    if (shift || GetKeyState(VK_SHIFT) < 0) invoke.fMask |= CMIC_MASK_SHIFT_DOWN;
    invoke.hwnd = owner;
    invoke.lpVerb = verb;
    invoke.lpVerbW = verbW;
    invoke.nShow = SW_SHOWNORMAL;
    HRESULT hr = menu->InvokeCommand(reinterpret_cast<CMINVOKECOMMANDINFO*>(&invoke));
    if (FAILED(hr) && hr != HRESULT_FROM_WIN32(ERROR_CANCELLED))
        throw EOSError(hr, L"Running the menu command");
}

// A verb is looked up in the menu first: the shell's menus answer for their items' verbs more
// reliably than they take a verb's name.
void InvokeNamed(IContextMenu* menu, HWND owner, const char* verb, bool shift) {
    handles::unique_hmenu popup(CreatePopupMenu());
    if (!popup) RaiseLastOSError(L"Making a context menu");
    UINT flags = CMF_NORMAL | CMF_CANRENAME | (shift ? CMF_EXTENDEDVERBS : 0);
    if (SUCCEEDED(menu->QueryContextMenu(popup.get(), 0, kFirstCommand, kLastCommand, flags))) {
        std::wstring wanted(verb, verb + strlen(verb));
        for (int i = 0, count = GetMenuItemCount(popup.get()); i < count; ++i) {
            UINT id = GetMenuItemID(popup.get(), i);
            if (id != UINT(-1) && VerbOf(menu, id) == wanted) {
                UINT offset = id - kFirstCommand;
                Invoke(menu, owner, MAKEINTRESOURCEA(offset), MAKEINTRESOURCEW(offset), shift, nullptr);
                return;
            }
        }
    }
    std::wstring verbW(verb, verb + strlen(verb));
    Invoke(menu, owner, verb, verbW.c_str(), shift, nullptr);
}
} // namespace

ShellContextMenu::Choice ShellContextMenu::Show(HWND owner, IShellFolder* folder,
                                                const std::vector<PCUITEMID_CHILD>& items, POINT screen) {
    com_ptr<IContextMenu> menu = ItemsMenu(owner, folder, items);
    if (!menu) return {};
    m_folder = folder;
    m_items = items;
    UINT flags = CMF_NORMAL | CMF_CANRENAME;
    if (GetKeyState(VK_SHIFT) < 0) flags |= CMF_EXTENDEDVERBS;
    return Track(menu.get(), owner, flags, {}, screen);
}

ShellContextMenu::Choice ShellContextMenu::ShowBackground(HWND owner, IShellFolder* folder,
                                                          const std::vector<OwnItem>& own, POINT screen) {
    com_ptr<IContextMenu> menu = BackgroundMenu(owner, folder);
    if (!menu) return {};
    m_folder = folder;
    m_items.clear();
    return Track(menu.get(), owner, CMF_NORMAL, own, screen);
}

ShellContextMenu::Choice ShellContextMenu::Track(IContextMenu* menu, HWND owner, UINT flags,
                                                 const std::vector<OwnItem>& own, POINT screen) {
    handles::unique_hmenu popup(CreatePopupMenu());
    if (!popup) RaiseLastOSError(L"Making a context menu");
    CheckHResult(menu->QueryContextMenu(popup.get(), 0, kFirstCommand, kLastCommand, flags),
                 L"Building the context menu");
    if (!own.empty()) {
        // Under Wine the background menu has a Refresh of its own, which only a shell view answers.
        for (int i = GetMenuItemCount(popup.get()) - 1; i >= 0; --i) {
            UINT id = GetMenuItemID(popup.get(), i);
            if (id == UINT(-1) || !VerbOf(menu, id).empty()) continue;
            std::wstring text = PlainText(popup.get(), UINT(i));
            if (std::any_of(own.begin(), own.end(), [&](const OwnItem& item) { return item.text == text; }))
                DeleteMenu(popup.get(), UINT(i), MF_BYPOSITION);
        }
        InsertMenuW(popup.get(), 0, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
        for (auto item = own.rbegin(); item != own.rend(); ++item)
            InsertMenuW(popup.get(), 0, MF_BYPOSITION | MF_STRING, item->id, item->text.c_str());
        // No separator twice in a row, where the one left out stood.
        for (int i = GetMenuItemCount(popup.get()) - 1; i > 0; --i) {
            if ((GetMenuState(popup.get(), UINT(i), MF_BYPOSITION) & MF_SEPARATOR) &&
                (GetMenuState(popup.get(), UINT(i - 1), MF_BYPOSITION) & MF_SEPARATOR))
                DeleteMenu(popup.get(), UINT(i), MF_BYPOSITION);
        }
    }

    com_ptr<IContextMenu> held = com_ptr<IContextMenu>::share(menu);
    m_menu3 = held.query<IContextMenu3>();
    m_menu2 = held.query<IContextMenu2>();
    struct Closer {
        ShellContextMenu& self;
        ~Closer() {
            self.m_menu2.reset();
            self.m_menu3.reset();
        }
    } closer{*this};

    UINT command = UINT(
        TrackPopupMenuEx(popup.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, owner, nullptr));
    if (command == 0) return {Outcome::Cancelled};
    if (command >= kFirstOwnId) return {Outcome::Own, command};
    // The shell renames only inside a shell view; the pane edits the name in place instead.
    const std::wstring verb = VerbOf(menu, command);
    if (verb == L"rename") return {Outcome::Rename};
    // Wine's shell pastes nothing from a shell item list, and cannot mark what it cuts as to be moved:
    // the clipboard and the drop target do both, as they do for the keys.
    if (verb == L"cut" && !m_items.empty()) {
        PutOnClipboard(owner, m_folder, m_items, true);
        return {Outcome::Ran};
    }
    if (verb == L"paste" && m_items.empty()) {
        PasteInto(owner, m_folder);
        return {Outcome::Ran};
    }
    if (!m_items.empty()) CheckItemsThere(m_folder, m_items, verb);
    UINT offset = command - kFirstCommand;
    Invoke(menu, owner, MAKEINTRESOURCEA(offset), MAKEINTRESOURCEW(offset), false, &screen);
    return {Outcome::Ran};
}

void ShellContextMenu::InvokeVerb(HWND owner, IShellFolder* folder, const std::vector<PCUITEMID_CHILD>& items,
                                  const char* verb, bool shift) {
    com_ptr<IContextMenu> menu = ItemsMenu(owner, folder, items);
    if (!menu) return;
    CheckItemsThere(folder, items, std::wstring(verb, verb + strlen(verb)));
    InvokeNamed(menu.get(), owner, verb, shift);
}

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

// What this program last cut: a paste of it moves.
com_ptr<IDataObject> g_cut;

CLIPFORMAT PreferredEffectFormat() { return CLIPFORMAT(RegisterClipboardFormatW(CFSTR_PREFERREDDROPEFFECT)); }
} // namespace

void ShellContextMenu::PutOnClipboard(HWND owner, IShellFolder* folder,
                                      const std::vector<PCUITEMID_CHILD>& items, bool cut) {
    if (!folder || items.empty()) return;
    CheckFault(folder, items[0]);
    CheckItemsThere(folder, items, cut ? L"cut" : L"copy");
    com_ptr<IDataObject> data;
    CheckHResult(folder->GetUIObjectOf(owner, UINT(items.size()),
                                       const_cast<PCUITEMID_CHILD_ARRAY>(items.data()), IID_IDataObject,
                                       nullptr, data.put_void()),
                 cut ? L"Cutting" : L"Copying", NameOf(folder, items[0], SHGDN_INFOLDER | SHGDN_FORPARSING));
    // Windows' data objects take the mark; Wine's refuse it, and the paste asks g_cut instead.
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
    g_cut = cut ? data : com_ptr<IDataObject>();
}

// A paste is a drop on the folder's own drop target, as the shell's paste is.
void ShellContextMenu::PasteInto(HWND owner, IShellFolder* folder) {
    if (!folder) return;
    com_ptr<IDataObject> data;
    if (FAILED(OleGetClipboard(data.put())) || !data || !HoldsAnything(data.get()))
        throw Exception(L"The clipboard holds nothing to paste.");
    const bool move = g_cut && OleIsCurrentClipboard(g_cut.get()) == S_OK;
    bool moved = move;
    if (!ShellDropsIntoFileSystem()) {
        std::wstring to = FolderPath(folder);
        std::vector<std::wstring> paths = FilePathsOf(data.get());
        if (to.empty() || paths.empty())
            throw Exception(
                L"What the clipboard holds cannot be pasted here: only files and folders can be pasted, "
                L"and only into a folder of the file system.");
        // A cut pasted into its own folder moves nothing, and may still be pasted elsewhere.
        moved = TransferFiles(owner, paths, to, move) && move;
    } else {
        DropOn(owner, data.get(), folder, move);
    }
    // What was cut is gone from where it was: a second paste has nothing to move.
    if (moved) {
        g_cut.reset();
        OleSetClipboard(nullptr);
    }
}

void ShellContextMenu::DropOn(HWND owner, IDataObject* data, IShellFolder* folder, bool move) {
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

void ShellContextMenu::InvokeBackgroundVerb(HWND owner, IShellFolder* folder, const char* verb) {
    com_ptr<IContextMenu> menu = BackgroundMenu(owner, folder);
    if (menu) InvokeNamed(menu.get(), owner, verb, false);
}

bool ShellContextMenu::HandleMenuMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
    case WM_INITMENUPOPUP:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_MENUCHAR:
        break;
    default:
        return false;
    }
    if (m_menu3) return SUCCEEDED(m_menu3->HandleMenuMsg2(message, wParam, lParam, &result));
    if (m_menu2) {
        result = 0;
        return SUCCEEDED(m_menu2->HandleMenuMsg(message, wParam, lParam));
    }
    return false;
}
