// The shell's own context menu for some items of one folder: built, tracked and invoked, with the
// messages that owner-drawn submenus ("Send to", "Open with") need passed on while it is open.
#pragma once

#include "handles.h"

#include <shlobj.h>

#include <vector>

class ShellContextMenu {
public:
    // Shows the menu at a screen point and runs the command picked. False when there was no menu.
    bool Show(HWND owner, IShellFolder* folder, const std::vector<PCUITEMID_CHILD>& items, POINT screen);
    // For the owner's window procedure: true when the open menu took the message.
    bool HandleMenuMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool IsOpen() const noexcept { return bool(m_menu2); }

private:
    handles::com_ptr<IContextMenu2> m_menu2;
    handles::com_ptr<IContextMenu3> m_menu3;
};
