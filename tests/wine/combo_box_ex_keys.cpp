// Wine's extended combo box and the keys of its edit, in a program of its own: nothing of Folvane's,
// one WC_COMBOBOXEX with an edit (CBS_DROPDOWN) in a window. On Windows F4 and Alt+Down in the edit drop
// the list down, and the focus stays in the edit. Under Wine 8 neither key drops it, and dropping it
// down (CB_SHOWDROPDOWN, as the box's button does) moves the focus from the edit to the inner combo
// box. Here it comes back as the list closes; in the location box, whose list is filled again as it
// drops down, it stayed on the inner combo box. The location box
// (framework/shell/location/shell_combo_box.cpp) answers both keys itself and gives the focus back to
// its edit on close-up. Prints one line for each, and exits 0. Under Wine 8:
//   F4 in the edit: the list is closed
//   Alt+Down in the edit: the list is closed
//   dropped down: the focus is on the inner combo box
//   closed again: the focus is on the edit
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <initializer_list>

namespace {
void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void Key(HWND to, UINT key, bool alt) {
    PostMessageW(to, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, alt ? (1 | (1 << 29)) : 1);
    PostMessageW(to, alt ? WM_SYSKEYUP : WM_KEYUP, key, alt ? (0xC0000001 | (1 << 29)) : 0xC0000001);
    Pump();
}

const char* FocusName(HWND edit, HWND combo) {
    HWND focus = GetFocus();
    return focus == edit ? "the edit" : focus == combo ? "the inner combo box" : "another window";
}
} // namespace

int wmain() {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_USEREX_CLASSES};
    InitCommonControlsEx(&controls);
    HWND window = CreateWindowExW(0, L"STATIC", L"combo box ex keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                  300, 200, nullptr, nullptr, nullptr, nullptr);
    HWND box = CreateWindowExW(0, WC_COMBOBOXEXW, L"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, 10, 10, 200, 150,
                               window, nullptr, nullptr, nullptr);
    if (!window || !box) return 2;
    for (const wchar_t* text : {L"one", L"two"}) {
        COMBOBOXEXITEMW item{};
        item.mask = CBEIF_TEXT;
        item.iItem = -1;
        item.pszText = const_cast<wchar_t*>(text);
        SendMessageW(box, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    HWND edit = reinterpret_cast<HWND>(SendMessageW(box, CBEM_GETEDITCONTROL, 0, 0));
    HWND combo = reinterpret_cast<HWND>(SendMessageW(box, CBEM_GETCOMBOCONTROL, 0, 0));
    SetForegroundWindow(window);
    SetFocus(edit);
    Pump();
    auto dropped = [&] { return SendMessageW(box, CB_GETDROPPEDSTATE, 0, 0) ? "dropped down" : "closed"; };

    Key(edit, VK_F4, false);
    std::printf("F4 in the edit: the list is %s\n", dropped());
    SendMessageW(box, CB_SHOWDROPDOWN, FALSE, 0);
    SetFocus(edit);
    Key(edit, VK_DOWN, true);
    std::printf("Alt+Down in the edit: the list is %s\n", dropped());
    SendMessageW(box, CB_SHOWDROPDOWN, FALSE, 0);
    SetFocus(edit);
    Pump();

    SendMessageW(box, CB_SHOWDROPDOWN, TRUE, 0);
    Pump();
    std::printf("dropped down: the focus is on %s\n", FocusName(edit, combo));
    SendMessageW(box, CB_SHOWDROPDOWN, FALSE, 0);
    Pump();
    std::printf("closed again: the focus is on %s\n", FocusName(edit, combo));
    DestroyWindow(window);
    return 0;
}
