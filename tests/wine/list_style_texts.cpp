// Wine's list view asks for every row's text when an owner-data list view with rows moves into the
// list or the small icons style, in a program of its own: nothing of Folvane's, a plain list view of
// `list_style_texts N` rows (100,000 by default) in the details style, moved into each other style with
// its rows, and once more with none (its count set to 0 first and back after). It prints how many texts
// each move asked for and how long it took. Under Wine 8 the move into the list asks for all N texts
// with the rows and a few hundred without, which is why the list empties itself for such a move
// (TCustomShellListView::SetViewStyle). It exits 1 when a move with the rows asked for every row's text.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cwchar>
#include <initializer_list>

namespace {
long g_requests = 0;

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == LVN_GETDISPINFOW) {
        LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(lParam)->item;
        if (item.mask & LVIF_TEXT) {
            ++g_requests;
            swprintf(item.pszText, size_t(item.cchTextMax), L"item %06d", item.iItem);
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

double NowMs() {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return double(now.QuadPart) * 1000.0 / double(frequency.QuadPart);
}
} // namespace

int wmain(int argc, wchar_t** argv) {
    const int rows = argc > 1 ? _wtoi(argv[1]) : 100000;
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSW host{};
    host.lpfnWndProc = HostProc;
    host.hInstance = GetModuleHandleW(nullptr);
    host.lpszClassName = L"ListStyleTextsHost";
    RegisterClassW(&host);
    HWND parent = CreateWindowW(L"ListStyleTextsHost", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 600,
                                nullptr, nullptr, host.hInstance, nullptr);
    HWND list = CreateWindowW(WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, 0, 0,
                              880, 560, parent, nullptr, host.hInstance, nullptr);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH | LVCF_TEXT;
    column.cx = 200;
    column.pszText = const_cast<wchar_t*>(L"Name");
    ListView_InsertColumn(list, 0, &column);
    ListView_SetItemCountEx(list, rows, 0);
    UpdateWindow(list);
    int status = 0;
    struct Move {
        const char* name;
        DWORD style;
    };
    const Move moves[] = {{"list", LVS_LIST}, {"small icons", LVS_SMALLICON}, {"large icons", LVS_ICON}};
    for (bool empty : {false, true}) {
        for (const Move& move : moves) {
            SetWindowLongW(list, GWL_STYLE, (GetWindowLongW(list, GWL_STYLE) & ~LVS_TYPEMASK) | LVS_REPORT);
            UpdateWindow(list);
            g_requests = 0;
            const double start = NowMs();
            if (empty) ListView_SetItemCountEx(list, 0, 0);
            SetWindowLongW(list, GWL_STYLE, (GetWindowLongW(list, GWL_STYLE) & ~LVS_TYPEMASK) | move.style);
            if (empty) ListView_SetItemCountEx(list, rows, LVSICF_NOSCROLL);
            UpdateWindow(list);
            std::printf("into %s %s: %ld texts asked, %.0f ms\n", move.name,
                        empty ? "emptied first" : "with its rows", g_requests, NowMs() - start);
            if (!empty && g_requests >= rows) status = 1;
        }
    }
    DestroyWindow(parent);
    return status;
}
