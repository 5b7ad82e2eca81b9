// What one message costs a window subclassed with comctl32's SetWindowSubclass under Wine, in a program
// of its own: nothing of Folvane's. Wine keeps the chain of subclass procedures in a window property and
// looks it up three times for every message (COMCTL32_SubclassProc, then DefSubclassProc to reach the
// subclass procedure, then DefSubclassProc again to reach the control's own procedure), and each GetPropW
// is a round trip to the wineserver. So every TVM_INSERTITEM to such a tree view waits on the server three
// times, while the control's own work is a few microseconds. Our control layer (framework/ui/control.cpp)
// subclasses system controls by replacing their window procedure instead. Prints the microseconds per
// insert of 10,000 nodes under a closed node, in turn: a bare tree view, one subclassed through
// SetWindowSubclass, one through SetWindowLongPtrW. Under Wine 8 on a shared two-core machine about:
//   bare: 3 us per insert
//   SetWindowSubclass: 120 us per insert
//   SetWindowLongPtrW: 3 us per insert
#include <windows.h>

#include <commctrl.h>

#include <cstdio>

namespace {

WNDPROC g_treeProc = nullptr;

LRESULT CALLBACK PassOnSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                DWORD_PTR) {
    return DefSubclassProc(window, message, wParam, lParam);
}

LRESULT CALLBACK PassOnReplaced(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcW(g_treeProc, window, message, wParam, lParam);
}

double NowUs() {
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return double(now.QuadPart) * 1e6 / double(frequency.QuadPart);
}

enum class Subclass { none, setWindowSubclass, replacedProc };

double MicrosecondsPerInsert(HWND host, Subclass how, int nodes) {
    HWND tree = CreateWindowExW(0, WC_TREEVIEWW, L"", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES,
                                0, 0, 300, 400, host, nullptr, nullptr, nullptr);
    if (how == Subclass::setWindowSubclass) SetWindowSubclass(tree, PassOnSubclass, 1, 0);
    if (how == Subclass::replacedProc)
        g_treeProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(tree, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PassOnReplaced)));
    TVINSERTSTRUCTW insert{};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_CHILDREN;
    insert.item.pszText = const_cast<wchar_t*>(L"parent");
    insert.item.cChildren = 1;
    insert.hParent = TreeView_InsertItem(tree, &insert);
    insert.item.pszText = const_cast<wchar_t*>(L"child");
    insert.item.cChildren = 0;
    const double start = NowUs();
    for (int i = 0; i < nodes; ++i) TreeView_InsertItem(tree, &insert);
    const double took = NowUs() - start;
    if (how == Subclass::setWindowSubclass) RemoveWindowSubclass(tree, PassOnSubclass, 1);
    if (how == Subclass::replacedProc)
        SetWindowLongPtrW(tree, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_treeProc));
    DestroyWindow(tree);
    return took / nodes;
}

} // namespace

int wmain() {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    HWND host = CreateWindowExW(0, L"STATIC", L"subclass message cost", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                                0, 320, 440, nullptr, nullptr, nullptr, nullptr);
    const int nodes = 10000;
    std::printf("bare: %.0f us per insert\n", MicrosecondsPerInsert(host, Subclass::none, nodes));
    std::printf("SetWindowSubclass: %.0f us per insert\n",
                MicrosecondsPerInsert(host, Subclass::setWindowSubclass, nodes));
    std::printf("SetWindowLongPtrW: %.0f us per insert\n",
                MicrosecondsPerInsert(host, Subclass::replacedProc, nodes));
    DestroyWindow(host);
    return 0;
}
