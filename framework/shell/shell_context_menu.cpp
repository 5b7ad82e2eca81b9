/*
 * Shows the shell's own context menu for one or more items of a folder, runs the command picked,
 * and keeps the menu's IContextMenu2 and IContextMenu3 interfaces while it is open. The owner's
 * window procedure passes menu messages to HandleMenuMessage during that time, so that owner-drawn
 * submenus get drawn and filled. Both interfaces are released when Show returns or throws.
 */
#include "shell_context_menu.h"

#include "error.h"
#include "shell_faults.h"
#include "shell_folder.h"

namespace {
// Command ids from 1 to 0x7FFF. Zero is left free because TrackPopupMenuEx with TPM_RETURNCMD
// returns 0 when nothing is picked.
const UINT kFirstCommand = 1;
const UINT kLastCommand = 0x7FFF;
} // namespace

bool ShellContextMenu::Show(HWND owner, IShellFolder* folder, const std::vector<PCUITEMID_CHILD>& items,
                            POINT screen) {
    if (!folder || items.empty()) return false;
    // When shell faults are set, the fault set for the first item's parsing name goes through
    // CheckHResult before the shell is asked.
    if (ShellFaultsSet()) {
        std::wstring name = NameOf(folder, items[0], SHGDN_INFOLDER | SHGDN_FORPARSING);
        CheckHResult(ShellFault(ShellCall::ContextMenu, name), L"Opening the menu of", name);
    }
    handles::com_ptr<IContextMenu> menu;
    HRESULT hr =
        folder->GetUIObjectOf(owner, UINT(items.size()), const_cast<PCUITEMID_CHILD_ARRAY>(items.data()),
                              IID_IContextMenu, nullptr, menu.put_void());
    if (FAILED(hr) || !menu) return false;
    handles::unique_hmenu popup(CreatePopupMenu());
    if (!popup) RaiseLastOSError(L"Making a context menu");
    UINT flags = CMF_NORMAL | CMF_CANRENAME;
    // GetKeyState is negative while the key is down. Holding Shift asks the handlers for their
    // extended verbs, as Explorer does.
    if (GetKeyState(VK_SHIFT) < 0) flags |= CMF_EXTENDEDVERBS;
    CheckHResult(menu->QueryContextMenu(popup.get(), 0, kFirstCommand, kLastCommand, flags),
                 L"Building the context menu");

    // These are set only for as long as the menu is tracked. IsOpen and HandleMenuMessage read
    // them, and Closer clears them on every way out of Show, including a throw.
    m_menu3 = menu.query<IContextMenu3>();
    m_menu2 = menu.query<IContextMenu2>();
    struct Closer {
        ShellContextMenu& self;
        ~Closer() {
            self.m_menu2.reset();
            self.m_menu3.reset();
        }
    } closer{*this};

    UINT command = UINT(
        TrackPopupMenuEx(popup.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, owner, nullptr));
    // A zero return means the menu was closed with nothing picked. That still counts as a menu
    // having been shown.
    if (command < kFirstCommand) return true;
    CMINVOKECOMMANDINFOEX invoke{sizeof(invoke)};
    invoke.fMask = CMIC_MASK_UNICODE | CMIC_MASK_PTINVOKE;
    if (GetKeyState(VK_CONTROL) < 0) invoke.fMask |= CMIC_MASK_CONTROL_DOWN;
    if (GetKeyState(VK_SHIFT) < 0) invoke.fMask |= CMIC_MASK_SHIFT_DOWN;
    invoke.hwnd = owner;
    // The verb is the command's offset from idCmdFirst, given as an integer resource: picking
    // command 5 runs verb 4.
    invoke.lpVerb = MAKEINTRESOURCEA(command - kFirstCommand);
    invoke.lpVerbW = MAKEINTRESOURCEW(command - kFirstCommand);
    invoke.nShow = SW_SHOWNORMAL;
    invoke.ptInvoke = screen;
    hr = menu->InvokeCommand(reinterpret_cast<CMINVOKECOMMANDINFO*>(&invoke));
    // ERROR_CANCELLED is taken as the user backing out of what the command opened, so it is not
    // raised.
    if (FAILED(hr) && hr != HRESULT_FROM_WIN32(ERROR_CANCELLED))
        throw EOSError(hr, L"Running the menu command");
    return true;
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
    // IContextMenu3 is tried first because only it hands back an LRESULT, which WM_MENUCHAR needs.
    // With IContextMenu2 alone, the result is 0.
    if (m_menu3) return SUCCEEDED(m_menu3->HandleMenuMsg2(message, wParam, lParam, &result));
    if (m_menu2) {
        result = 0;
        return SUCCEEDED(m_menu2->HandleMenuMsg(message, wParam, lParam));
    }
    return false;
}
