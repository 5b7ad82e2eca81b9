// Wine's tree control and Shift+F10, in a program of its own: nothing of Folvane's. A tree view and a list
// view, each subclassed to count the WM_CONTEXTMENU it is sent, are each sent Shift+F10 as the keyboard
// sends it (WM_SYSKEYDOWN VK_F10 with Shift down). The default window procedure makes that a
// WM_CONTEXTMENU; under Wine 8 the list view passes the key on to it and the tree view does not, so the
// tree gets no WM_CONTEXTMENU: why the tree makes one itself (tree/shell_tree_view.cpp). It prints both
// counts and exits 1 when the tree got none, 0 when it got one.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>

namespace {
int g_menus = 0;

LRESULT CALLBACK Counting(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message == WM_CONTEXTMENU) ++g_menus;
    return DefSubclassProc(window, message, wParam, lParam);
}

int MenusFromShiftF10(const wchar_t* windowClass) {
    HWND control = CreateWindowExW(0, windowClass, L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200,
                                   nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!control) return -1;
    SetWindowSubclass(control, Counting, 1, 0);
    SetFocus(control);
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
    g_menus = 0;
    SendMessageW(control, WM_SYSKEYDOWN, VK_F10, 1);
    SendMessageW(control, WM_SYSKEYUP, VK_F10, LPARAM(0xC0000001));
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
    const int menus = g_menus;
    DestroyWindow(control);
    return menus;
}
} // namespace

int wmain() {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    const int tree = MenusFromShiftF10(WC_TREEVIEWW), list = MenusFromShiftF10(WC_LISTVIEWW);
    std::printf("WM_CONTEXTMENU from Shift+F10: tree view %d, list view %d\n", tree, list);
    return tree > 0 ? 0 : 1;
}
