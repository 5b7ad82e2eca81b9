// Wine's tab control and its tooltips, in a program of its own: nothing of Folvane's. A tab control of
// style TCS_TOOLTIPS, child of a window, is given two tabs; the program prints how many tools its
// tooltip control holds, and what a tooltip asking for a tab's text (TTN_GETDISPINFO) reaches: the tab
// control's parent, or no one. Windows' tab control gives each tab a tool and passes the tooltip's
// question to its parent; under Wine 8 the tooltip holds no tool, so no tab ever shows a tooltip: why the
// strip of tabs gives each tab a tool of its own (ui/tab_strip.cpp). It also prints a tab's rectangle
// while the control is 0 pixels wide, and then 400: under Wine the call says FALSE at width 0 and gives
// the rectangle all the same. Exits 1 when the tooltip holds no tool, 0 otherwise.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>

namespace {
int g_asked = 0;

LRESULT CALLBACK Parent(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == TTN_GETDISPINFOW) ++g_asked;
    return DefWindowProcW(window, message, wParam, lParam);
}
} // namespace

int wmain() {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_TAB_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSW parentClass{};
    parentClass.lpfnWndProc = Parent;
    parentClass.hInstance = GetModuleHandleW(nullptr);
    parentClass.lpszClassName = L"TabTooltipsParent";
    RegisterClassW(&parentClass);
    HWND parent = CreateWindowExW(0, L"TabTooltipsParent", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500,
                                  300, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    HWND tabs = CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE | TCS_TOOLTIPS, 0, 0, 0, 0,
                                parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    for (const wchar_t* text : {L"first", L"second"}) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<wchar_t*>(text);
        TabCtrl_InsertItem(tabs, TabCtrl_GetItemCount(tabs), &item);
    }
    RECT narrow{};
    const BOOL gotNarrow = TabCtrl_GetItemRect(tabs, 1, &narrow);
    SetWindowPos(tabs, nullptr, 0, 0, 400, 40, SWP_NOZORDER);
    RECT wide{};
    const BOOL gotWide = TabCtrl_GetItemRect(tabs, 1, &wide);
    std::printf("second tab at width 0: %d (%ld,%ld)-(%ld,%ld); at width 400: %d (%ld,%ld)-(%ld,%ld)\n",
                gotNarrow, narrow.left, narrow.top, narrow.right, narrow.bottom, gotWide, wide.left, wide.top,
                wide.right, wide.bottom);

    HWND tip = TabCtrl_GetToolTips(tabs);
    const int tools = tip ? int(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0)) : -1;
    // What the tooltip does when it is to show the text of the second tab's tool.
    if (tools > 0) {
        TTTOOLINFOW tool{sizeof(tool)};
        if (SendMessageW(tip, TTM_ENUMTOOLSW, 1, LPARAM(&tool))) {
            NMTTDISPINFOW info{};
            info.hdr = {tip, tool.uId, TTN_GETDISPINFOW};
            SendMessageW(tool.hwnd, WM_NOTIFY, tool.uId, LPARAM(&info));
        }
    }
    std::printf("tooltip %p, tools %d, TTN_GETDISPINFO reaching the parent %d\n", static_cast<void*>(tip),
                tools, g_asked);
    DestroyWindow(parent);
    return tools > 0 ? 0 : 1;
}
