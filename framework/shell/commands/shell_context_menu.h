// The shell's own context menus, for some items of one folder or for a folder's background: built,
// tracked and invoked, with the messages that owner-drawn submenus ("Send to", "Open with") need passed
// on while one is open. Its verbs ("delete", "copy", "paste", ...) can also be run without a menu, for
// the keys that stand for them.
#pragma once

#include "handles.h"

#include <shlobj.h>

#include <string>
#include <vector>

class ShellContextMenu {
public:
    // What came of a menu: none to show, nothing picked, a shell command run, the shell's Rename picked
    // (which the pane does itself, in place), its Delete picked on items of the file system (which the
    // pane's file operations do, in the background), or one of the pane's own items picked.
    enum class Outcome { NoMenu, Cancelled, Ran, Rename, Delete, Own };
    struct Choice {
        Outcome outcome = Outcome::NoMenu;
        UINT own = 0; // the pane's own item picked
    };
    // An item of the pane's own, shown first, or before the menu's last item (Properties); a shell item
    // of the same text, which would need a shell view that the panes do not have, is left out. An item
    // with items of its own is a submenu (its id unused); `checked` marks the current choice among a
    // submenu's items; id 0 is a separator there.
    struct OwnItem {
        enum Place { First, BeforeLast };
        UINT id;
        std::wstring text;
        std::vector<OwnItem> items;
        bool checked = false;
        Place place = First;
    };
    static const UINT kFirstOwnId = 0x8000;

    // Shows the menu of items of a folder at a screen point, with the pane's own items, and runs the
    // command picked.
    Choice Show(HWND owner, IShellFolder* folder, const std::vector<PCUITEMID_CHILD>& items, POINT screen,
                const std::vector<OwnItem>& own = {});
    // Shows the menu of the folder itself, as its empty background offers it (New, Paste, ...).
    Choice ShowBackground(HWND owner, IShellFolder* folder, const std::vector<OwnItem>& own, POINT screen);
    // Runs a verb on items (shift: as with Shift held, so "delete" deletes for good).
    static void InvokeVerb(HWND owner, IShellFolder* folder, const std::vector<PCUITEMID_CHILD>& items,
                           const char* verb, bool shift = false);
    // Runs a verb of the folder's background ("paste" pastes into the folder).
    static void InvokeBackgroundVerb(HWND owner, IShellFolder* folder, const char* verb);
    // For the owner's window procedure: true when the open menu took the message.
    bool HandleMenuMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool IsOpen() const noexcept { return bool(m_menu2); }

private:
    static void InsertOwnItem(HMENU menu, UINT position, const OwnItem& item);
    Choice Track(IContextMenu* menu, HWND owner, UINT flags, const std::vector<OwnItem>& own, POINT screen);

    // What the menu shown is for: the items of a folder, or the folder's background when there are none.
    IShellFolder* m_folder = nullptr;
    std::vector<PCUITEMID_CHILD> m_items;

    handles::com_ptr<IContextMenu2> m_menu2;
    handles::com_ptr<IContextMenu3> m_menu3;
};
