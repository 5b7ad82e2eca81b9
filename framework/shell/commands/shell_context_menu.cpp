/*
 * Builds the shell's context menu for some items of a folder, or for the folder's background,
 * merges the pane's own items into it, tracks it and turns the pick into a Choice. Show and
 * ShowBackground record the folder and items in m_folder and m_items, which Track reads to decide
 * whether the pane, the clipboard or the shell runs the verb picked. While TrackPopupMenuEx runs
 * its modal loop, m_menu2 and m_menu3 hold the menu so HandleMenuMessage can pass owner-draw
 * messages on. InvokeVerb and InvokeBackgroundVerb run a verb without showing anything.
 */
#include "commands/shell_context_menu.h"

#include "commands/clipboard.h"
#include "commands/item_checks.h"
#include "core/shell_folder.h"
#include "error.h"

#include <shellapi.h>

#include <algorithm>

using handles::com_ptr;

namespace {
// GetAttributesOf narrows the asked-for flags to those every item shares, so SFGAO_FILESYSTEM
// stays only when each item has it; a failed call counts as false.
bool AllInFileSystem(IShellFolder* folder, const std::vector<PCUITEMID_CHILD>& items) {
    SFGAOF attributes = SFGAO_FILESYSTEM;
    return SUCCEEDED(folder->GetAttributesOf(UINT(items.size()),
                                             const_cast<PCUITEMID_CHILD_ARRAY>(items.data()), &attributes)) &&
           (attributes & SFGAO_FILESYSTEM);
}
} // namespace

namespace {
// Ids start at 1 because TrackPopupMenuEx returns 0 for a dismissed menu; the shell's range ends
// below kFirstOwnId (0x8000), so the pane's own ids never collide with the shell's.
const UINT kFirstCommand = 1;
const UINT kLastCommand = 0x7FFF;

// Returns an empty pointer for no folder, no items or a failed GetUIObjectOf; callers treat that
// as "no menu".
com_ptr<IContextMenu> ItemsMenu(HWND owner, IShellFolder* folder, const std::vector<PCUITEMID_CHILD>& items) {
    com_ptr<IContextMenu> menu;
    if (!folder || items.empty()) return menu;
    CheckMenuFault(folder, items[0]);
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

// Ids outside the shell's range, such as the pane's own, give an empty verb. The shell takes the
// offset from kFirstCommand, not the id; the buffer is cast because GCS_VERBW writes wide
// characters, and the last one is forced to 0 in case a handler fills it without ending it.
std::wstring VerbOf(IContextMenu* menu, UINT command) {
    wchar_t verb[64] = L"";
    if (command < kFirstCommand || command > kLastCommand) return {};
    if (FAILED(menu->GetCommandString(command - kFirstCommand, GCS_VERBW, nullptr,
                                      reinterpret_cast<char*>(verb), UINT(std::size(verb)))))
        return {};
    verb[std::size(verb) - 1] = 0;
    return verb;
}

// GetMenuState of a submenu gives its item count in the high byte, which reads as MF_SEPARATOR from 8 on.
bool IsSeparator(HMENU popup, UINT position) {
    MENUITEMINFOW item{sizeof(item)};
    item.fMask = MIIM_FTYPE;
    return GetMenuItemInfoW(popup, position, TRUE, &item) && (item.fType & MFT_SEPARATOR);
}

// Drops mnemonic ampersands and any accelerator text after a tab: "&Refresh\tF5" gives "Refresh".
// Text past 127 characters is cut.
std::wstring PlainText(HMENU popup, UINT position) {
    wchar_t text[128] = L"";
    if (!GetMenuStringW(popup, position, text, int(std::size(text)), MF_BYPOSITION)) return {};
    std::wstring plain;
    for (const wchar_t* c = text; *c && *c != L'\t'; ++c)
        if (*c != L'&') plain += *c;
    return plain;
}

// CMIC_MASK_UNICODE makes the shell read lpVerbW; the ANSI verb is set too. Ctrl and Shift are
// read live, so a key held while picking still counts. A cancel reported by the shell is not an
// error: the user dismissed its dialog.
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

// Wine's Trash names no verb of its menu and takes none by name: its "delete" is the item that erases.
bool IsTrashDelete(IShellFolder* folder, const std::wstring& verb, const std::wstring& text) {
    return verb == L"delete" && (text == L"Erase" || text == L"Delete") && IsRecycleBin(folder);
}

// A verb is looked up in the menu first: the shell's menus answer for their items' verbs more
// reliably than they take a verb's name.
void InvokeNamed(IContextMenu* menu, HWND owner, const char* verb, bool shift,
                 IShellFolder* folder = nullptr) {
    // Builds the menu into a popup that is never shown, only to find the verb's id. Only top-level
    // items are scanned: GetMenuItemID gives -1 for a submenu. When nothing matches, or the menu
    // cannot be built, the verb is invoked by name.
    handles::unique_hmenu popup(CreatePopupMenu());
    if (!popup) RaiseLastOSError(L"Making a context menu");
    // With shift the extended verbs are asked for, so an item shown only with Shift can still be
    // found.
    UINT flags = CMF_NORMAL | CMF_CANRENAME | (shift ? CMF_EXTENDEDVERBS : 0);
    if (SUCCEEDED(menu->QueryContextMenu(popup.get(), 0, kFirstCommand, kLastCommand, flags))) {
        std::wstring wanted(verb, verb + strlen(verb));
        for (int i = 0, count = GetMenuItemCount(popup.get()); i < count; ++i) {
            UINT id = GetMenuItemID(popup.get(), i);
            if (id != UINT(-1) && (VerbOf(menu, id) == wanted ||
                                   IsTrashDelete(folder, wanted, PlainText(popup.get(), UINT(i))))) {
                // The first match wins and is invoked by its offset, as Track does for a picked
                // command.
                UINT offset = id - kFirstCommand;
                Invoke(menu, owner, MAKEINTRESOURCEA(offset), MAKEINTRESOURCEW(offset), shift, nullptr);
                return;
            }
        }
    }
    std::wstring verbW(verb, verb + strlen(verb));
    Invoke(menu, owner, verb, verbW.c_str(), shift, nullptr);
}

// A submenu is owned by the menu it goes into, once inserted.
void InsertOwnItem(HMENU menu, int position, const ShellContextMenu::OwnItem& item) {
    if (item.items.empty()) {
        InsertMenuW(menu, UINT(position), MF_BYPOSITION | MF_STRING, item.id, item.text.c_str());
        return;
    }
    handles::unique_hmenu submenu(CreatePopupMenu());
    if (!submenu) RaiseLastOSError(L"Making a context menu");
    for (size_t i = 0; i < item.items.size(); ++i) InsertOwnItem(submenu.get(), int(i), item.items[i]);
    if (InsertMenuW(menu, UINT(position), MF_BYPOSITION | MF_POPUP | MF_STRING,
                    reinterpret_cast<UINT_PTR>(submenu.get()), item.text.c_str()))
        submenu.release();
}
} // namespace

// Shift held at the moment of showing adds the extended verbs. The folder and items are kept for
// Track to map the pick.
ShellContextMenu::Choice ShellContextMenu::Show(HWND owner, IShellFolder* folder,
                                                const std::vector<PCUITEMID_CHILD>& items, POINT screen,
                                                const std::vector<OwnItem>& own) {
    com_ptr<IContextMenu> menu = ItemsMenu(owner, folder, items);
    if (!menu) return {};
    m_folder = folder;
    m_items = items;
    UINT flags = CMF_NORMAL | CMF_CANRENAME;
    if (GetKeyState(VK_SHIFT) < 0) flags |= CMF_EXTENDEDVERBS;
    return Track(menu.get(), owner, flags, own, screen);
}

// Clearing m_items marks the menu as the background's, which decides how Track treats "paste",
// "cut" and "delete".
ShellContextMenu::Choice ShellContextMenu::ShowBackground(HWND owner, IShellFolder* folder,
                                                          const std::vector<OwnItem>& own, POINT screen) {
    com_ptr<IContextMenu> menu = BackgroundMenu(owner, folder);
    if (!menu) return {};
    m_folder = folder;
    m_items.clear();
    return Track(menu.get(), owner, CMF_NORMAL, own, screen);
}

// A submenu is made here and owned by the menu it is put in, which destroys it with itself.
void ShellContextMenu::InsertOwnItem(HMENU menu, UINT position, const OwnItem& item) {
    // Position UINT(-1) with MF_BYPOSITION appends, so a submenu's items keep their order. When
    // the insert fails, the submenu is destroyed with its handle.
    if (item.items.empty()) {
        UINT flags = MF_BYPOSITION | (item.id ? MF_STRING : MF_SEPARATOR) | (item.checked ? MF_CHECKED : 0);
        InsertMenuW(menu, position, flags, item.id, item.id ? item.text.c_str() : nullptr);
        return;
    }
    handles::unique_hmenu submenu(CreatePopupMenu());
    if (!submenu) RaiseLastOSError(L"Making a context menu");
    for (const OwnItem& inner : item.items) InsertOwnItem(submenu.get(), UINT(-1), inner);
    if (InsertMenuW(menu, position, MF_BYPOSITION | MF_POPUP | MF_STRING, UINT_PTR(submenu.get()),
                    item.text.c_str()))
        submenu.release();
}

ShellContextMenu::Choice ShellContextMenu::Track(IContextMenu* menu, HWND owner, UINT flags,
                                                 const std::vector<OwnItem>& own, POINT screen) {
    handles::unique_hmenu popup(CreatePopupMenu());
    if (!popup) RaiseLastOSError(L"Making a context menu");
    // Fails with an exception, unlike ItemsMenu and BackgroundMenu, which only return no menu.
    CheckHResult(menu->QueryContextMenu(popup.get(), 0, kFirstCommand, kLastCommand, flags),
                 L"Building the context menu");
    if (!own.empty()) {
        // Under Wine the background menu has a Refresh of its own, which only a shell view answers.
        for (int i = GetMenuItemCount(popup.get()) - 1; i >= 0; --i) {
            UINT id = GetMenuItemID(popup.get(), i);
            const bool submenu = GetSubMenu(popup.get(), i) != nullptr;
            if (!submenu && (id == UINT(-1) || !VerbOf(menu, id).empty())) continue;
            std::wstring text = PlainText(popup.get(), UINT(i));
            if (std::any_of(own.begin(), own.end(), [&](const OwnItem& item) { return item.text == text; }))
                DeleteMenu(popup.get(), UINT(i), MF_BYPOSITION);
        }
        // First items go at the top in the given order, followed by one separator.
        int first = 0;
        for (const OwnItem& item : own) {
            if (item.place == OwnItem::First) InsertOwnItem(popup.get(), first++, item);
        }
        if (first > 0) InsertMenuW(popup.get(), UINT(first++), MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
        for (const OwnItem& item : own) {
            if (item.place != OwnItem::BeforeLast) continue;
            // Each BeforeLast item goes above the current last item but never into the First
            // block. With first = 3 and 8 items, it goes at 7 and a separator at 8, pushing the
            // last item to 9.
            const int last = std::max(first, GetMenuItemCount(popup.get()) - 1);
            InsertOwnItem(popup.get(), last, item);
            InsertMenuW(popup.get(), UINT(last + 1), MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
        }
        // No separator twice in a row, where the one left out stood.
        for (int i = GetMenuItemCount(popup.get()) - 1; i > 0; --i) {
            if (IsSeparator(popup.get(), UINT(i)) && IsSeparator(popup.get(), UINT(i - 1)))
                DeleteMenu(popup.get(), UINT(i), MF_BYPOSITION);
        }
    }

    // The Closer resets both pointers on every return or exception, so IsOpen is true only while
    // the menu is tracked.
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

    // TPM_RETURNCMD returns the id picked instead of posting WM_COMMAND; 0 means dismissed.
    UINT command = UINT(
        TrackPopupMenuEx(popup.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, owner, nullptr));
    if (command == 0) return {Outcome::Cancelled};
    if (command >= kFirstOwnId) return {Outcome::Own, command};
    // The shell renames only inside a shell view; the pane edits the name in place instead.
    const std::wstring verb = VerbOf(menu, command);
    if (verb == L"rename") return {Outcome::Rename};
    // The pane takes over Delete only when every item is in the file system; others go to the
    // shell.
    if (verb == L"delete" && !m_items.empty() && AllInFileSystem(m_folder, m_items)) return {Outcome::Delete};
    // Wine's shell pastes nothing from a shell item list, and cannot mark what it cuts as to be moved:
    // the clipboard and the drop target do both, as they do for the keys.
    if (verb == L"cut" && !m_items.empty()) {
        PutOnClipboard(owner, m_folder, m_items, true);
        return {Outcome::Ran};
    }
    // A paste in the background changes nothing yet: the panes hear of it once it ends.
    if (verb == L"paste" && m_items.empty())
        return {PasteInto(owner, m_folder) ? Outcome::Ran : Outcome::Cancelled};
    if (!m_items.empty()) CheckItemsThere(m_folder, m_items, verb);
    UINT offset = command - kFirstCommand;
    // Shift is passed as false, but Invoke still reads the keys, and the screen point tells the
    // shell where the menu was.
    Invoke(menu, owner, MAKEINTRESOURCEA(offset), MAKEINTRESOURCEW(offset), false, &screen);
    return {Outcome::Ran};
}

void ShellContextMenu::InvokeVerb(HWND owner, IShellFolder* folder, const std::vector<PCUITEMID_CHILD>& items,
                                  const char* verb, bool shift) {
    // Does nothing when the folder gives no menu for these items.
    com_ptr<IContextMenu> menu = ItemsMenu(owner, folder, items);
    if (!menu) return;
    CheckItemsThere(folder, items, std::wstring(verb, verb + strlen(verb)));
    InvokeNamed(menu.get(), owner, verb, shift, folder);
}

void ShellContextMenu::InvokeBackgroundVerb(HWND owner, IShellFolder* folder, const char* verb) {
    com_ptr<IContextMenu> menu = BackgroundMenu(owner, folder);
    if (menu) InvokeNamed(menu.get(), owner, verb, false);
}

bool ShellContextMenu::HandleMenuMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    // Only the messages owner-drawn submenus need are passed on; any other message is left to the
    // owner.
    switch (message) {
    case WM_INITMENUPOPUP:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_MENUCHAR:
        break;
    default:
        return false;
    }
    // IContextMenu3 is preferred because it returns a result, which WM_MENUCHAR needs;
    // IContextMenu2 gives none, so 0 is reported.
    if (m_menu3) return SUCCEEDED(m_menu3->HandleMenuMsg2(message, wParam, lParam, &result));
    if (m_menu2) {
        result = 0;
        return SUCCEEDED(m_menu2->HandleMenuMsg(message, wParam, lParam));
    }
    return false;
}
