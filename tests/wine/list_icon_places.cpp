// Wine's owner-data list view gives rows no place of their own in the icon views unless it is told to
// arrange them, in a program of its own: nothing of Folvane's, a plain list view of `list_icon_places N`
// rows (100,000 by default) in the details style, moved into the small and the large icons in the ways a
// program may do it. For each way it prints how long the move took until painted, how many texts and
// images the control asked for, and whether rows 1 and N-1 have places other than row 0's.
//
// Under Wine 8 a count set in an icon view leaves every row the control had not placed before at the
// first place (0, 0), with no scroll bar: Windows places a virtual list's rows itself. Each paint then
// draws every such row, for it lies under the page, and asks for each one's image and text: with the
// shell's icon behind each image, minutes. A move with the rows places them, but the control then
// redraws each row's old and new place one by one. LVS_AUTOARRANGE changes nothing for a count set.
// LVM_ARRANGE with redraw off places every row in one pass that asks for no text or image. The list
// therefore sets its count in an icon view with the control emptied and arranges it quietly after
// (TCustomShellListView::SetViewStyle, PlaceIcons). It exits 1 when a count set left the rows stacked.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cwchar>

namespace {
long g_texts = 0, g_images = 0;

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == LVN_GETDISPINFOW) {
        LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(lParam)->item;
        if (item.mask & LVIF_TEXT) {
            ++g_texts;
            swprintf(item.pszText, size_t(item.cchTextMax), L"item %06d", item.iItem);
        }
        if (item.mask & LVIF_IMAGE) {
            ++g_images;
            item.iImage = 0;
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

POINT PlaceOf(HWND list, int row) {
    POINT place{-1, -1};
    ListView_GetItemPosition(list, row, &place);
    return place;
}

bool Same(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

void SetView(HWND list, DWORD view, DWORD extra = 0) {
    LONG style = GetWindowLongW(list, GWL_STYLE) & ~(LVS_TYPEMASK | LVS_AUTOARRANGE);
    SetWindowLongW(list, GWL_STYLE, style | view | extra);
}

void Arrange(HWND list) {
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    ListView_Arrange(list, LVA_DEFAULT);
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

enum Way { withRows, countAfter, countAfterAutoArrange, countAfterArranged, count };
const char* const kWays[] = {"with its rows", "emptied, its count set after",
                             "emptied, LVS_AUTOARRANGE, its count set after",
                             "emptied, its count set after, arranged with redraw off"};
} // namespace

int wmain(int argc, wchar_t** argv) {
    const int rows = argc > 1 ? _wtoi(argv[1]) : 100000;
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSW host{};
    host.lpfnWndProc = HostProc;
    host.hInstance = GetModuleHandleW(nullptr);
    host.lpszClassName = L"ListIconPlacesHost";
    RegisterClassW(&host);
    HWND parent = CreateWindowW(L"ListIconPlacesHost", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 600,
                                nullptr, nullptr, host.hInstance, nullptr);
    HWND list = CreateWindowW(WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, 0, 0,
                              880, 560, parent, nullptr, host.hInstance, nullptr);
    HIMAGELIST small = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
    HIMAGELIST large = ImageList_Create(32, 32, ILC_COLOR32 | ILC_MASK, 1, 1);
    HICON icon = LoadIconW(nullptr, IDI_APPLICATION);
    ImageList_AddIcon(small, icon);
    ImageList_AddIcon(large, icon);
    ListView_SetImageList(list, small, LVSIL_SMALL);
    ListView_SetImageList(list, large, LVSIL_NORMAL);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH | LVCF_TEXT;
    column.cx = 200;
    column.pszText = const_cast<wchar_t*>(L"Name");
    ListView_InsertColumn(list, 0, &column);
    ListView_SetItemCountEx(list, rows, 0);
    UpdateWindow(list);
    int status = 0;
    struct View {
        const char* name;
        DWORD style;
    };
    for (const View& view : {View{"small icons", LVS_SMALLICON}, View{"large icons", LVS_ICON}}) {
        for (int way = 0; way < count; ++way) {
            // Each way starts from the details view, the rows' places forgotten: a new control.
            DestroyWindow(list);
            list = CreateWindowW(WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, 0, 0,
                                 880, 560, parent, nullptr, host.hInstance, nullptr);
            ListView_SetImageList(list, small, LVSIL_SMALL);
            ListView_SetImageList(list, large, LVSIL_NORMAL);
            ListView_InsertColumn(list, 0, &column);
            ListView_SetItemCountEx(list, rows, 0);
            UpdateWindow(list);
            g_texts = g_images = 0;
            const double start = NowMs();
            if (way == withRows) {
                SetView(list, view.style);
            } else {
                ListView_SetItemCountEx(list, 0, 0);
                SetView(list, view.style, way == countAfterAutoArrange ? LVS_AUTOARRANGE : 0);
                ListView_SetItemCountEx(list, rows, LVSICF_NOSCROLL);
                if (way == countAfterArranged) Arrange(list);
            }
            UpdateWindow(list);
            const double ms = NowMs() - start;
            const POINT first = PlaceOf(list, 0), second = PlaceOf(list, 1), last = PlaceOf(list, rows - 1);
            const bool placed = !Same(first, second) && !Same(first, last);
            SCROLLINFO bar{sizeof(bar), SIF_RANGE | SIF_PAGE};
            const bool scrolls =
                GetScrollInfo(list, SB_VERT, &bar) && bar.nMax - bar.nMin + 1 > int(bar.nPage);
            std::printf("into %s %s: %.0f ms, %ld texts and %ld images asked; row 1 at (%ld, %ld), row %d at "
                        "(%ld, %ld)%s%s\n",
                        view.name, kWays[way], ms, g_texts, g_images, second.x, second.y, rows - 1, last.x,
                        last.y, placed ? "" : ", stacked on row 0",
                        scrolls ? ", a scroll bar" : ", no scroll bar");
            std::fflush(stdout);
            if (way == countAfter && !placed) status = 1;
        }
    }
    DestroyWindow(parent);
    return status;
}
