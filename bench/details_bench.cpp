// The details view against the list view on big folders (100,000 and 1,000,000 items made by
// tools/bench.sh), in one run: how long each lists the folder, how long a sort by the size and by the
// date column takes to put the rows in their new order and how long the window then keeps from
// answering, how long a page of the details view takes to scroll, what an item costs in memory, and how
// many row texts the list view asks for when its item count is set in each style and when the view
// changes (the question of whether Wine's list view asks for every row's, as it was seen to in the list
// style). Prints name=value lines.
#include "answer_probe.h"
#include "application.h"
#include "form.h"
#include "list/shell_list_view.h"
#include "reading/sliced_sort.h"

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

size_t CommittedBytes() {
    PROCESS_MEMORY_COUNTERS counters{sizeof(counters)};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters.PagefileUsage;
}

// The list as the program has it, counting the row texts its window asks for.
class CountingListView : public TShellListView {
public:
    using TShellListView::TShellListView;
    long textRequests = 0;

protected:
    bool Notify(NMHDR& header, LRESULT& result) override {
        if (header.code == LVN_GETDISPINFOW &&
            (reinterpret_cast<NMLVDISPINFOW&>(header).item.mask & LVIF_TEXT))
            ++textRequests;
        return TShellListView::Notify(header, result);
    }
};

void PumpOne() {
    MSG message;
    if (!GetMessageW(&message, nullptr, 0, 0)) return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

// Lists the folder, one message at a time as the program's loop takes them, until it is listed.
double ListMs(CountingListView* list, const std::wstring& path, double& maxAnswer) {
    list->ShowFolder(AbsolutePidl::FromParsingName(L"C:\\"));
    while (list->Listing()) Application->ProcessMessages(), Sleep(1);
    bool done = false;
    list->OnListed = [&](TObject*) { done = true; };
    AnswerProbe probe(list->Handle(), 5000);
    while (!probe.Ready()) Application->ProcessMessages(), Sleep(1);
    const double start = SliceClockMs();
    list->ShowFolder(AbsolutePidl::FromParsingName(path));
    while (!done) PumpOne();
    UpdateWindow(list->Handle());
    const double listed = SliceClockMs() - start;
    Sleep(20);
    maxAnswer = probe.MaxMs();
    list->OnListed = nullptr;
    return listed;
}

size_t ColumnTitled(CountingListView* list, const wchar_t* title) {
    for (size_t i = 0; i < list->Columns().size(); ++i)
        if (list->Columns()[i].title == title) return i;
    return 0;
}

// A click on a header, as the list takes it: from the sort's start until the rows are in their new
// order and painted.
void SortMs(CountingListView* list, const wchar_t* title, const char* label, const char* size) {
    const size_t column = ColumnTitled(list, title);
    AnswerProbe probe(list->Handle(), 5000);
    while (!probe.Ready()) Application->ProcessMessages(), Sleep(1);
    const double start = SliceClockMs();
    list->SortBy(column, false);
    while (list->Listing()) PumpOne();
    UpdateWindow(list->Handle());
    const double sorted = SliceClockMs() - start;
    Sleep(20);
    std::printf("sort_%s_ms_%s=%.0f\n", label, size, sorted);
    std::printf("max_answer_ms_sort_%s_%s=%.0f\n", label, size, probe.MaxMs());
    const double reversedStart = SliceClockMs();
    list->SortBy(column, true);
    while (list->Listing()) PumpOne();
    UpdateWindow(list->Handle());
    std::printf("sort_%s_reversed_ms_%s=%.0f\n", label, size, SliceClockMs() - reversedStart);
    std::fflush(stdout);
}

// A page down at a time through the first thousand pages of the details view, each painted.
void ScrollDetails(CountingListView* list, const char* size) {
    HWND window = list->Handle();
    ListView_EnsureVisible(window, 0, FALSE);
    UpdateWindow(window);
    RECT client{}, row{};
    GetClientRect(window, &client);
    ListView_GetItemRect(window, 0, &row, LVIR_BOUNDS);
    const int page = std::max(1, ListView_GetCountPerPage(window)) * int(row.bottom - row.top);
    AnswerProbe probe(window, 5000);
    while (!probe.Ready()) Application->ProcessMessages(), Sleep(1);
    double slowest = 0;
    const double start = SliceClockMs();
    int pages = 0;
    for (; pages < 1000; ++pages) {
        const int top = ListView_GetTopIndex(window);
        const double pageStart = SliceClockMs();
        PostMessageW(window, LVM_SCROLL, 0, LPARAM(page));
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        UpdateWindow(window);
        slowest = std::max(slowest, SliceClockMs() - pageStart);
        if (ListView_GetTopIndex(window) == top) break;
    }
    const double total = SliceClockMs() - start;
    Sleep(20);
    std::printf("scroll_details_pages_%s=%d\n", size, pages);
    std::printf("scroll_details_ms_per_page_%s=%.1f\n", size, pages ? total / pages : 0.0);
    std::printf("scroll_details_slowest_page_ms_%s=%.0f\n", size, slowest);
    std::printf("max_answer_ms_scroll_details_%s=%.0f\n", size, probe.MaxMs());
    std::fflush(stdout);
}

// How many texts the window asks for, and how long it takes, when the count is set again in a style.
void TextRequests(CountingListView* list, TViewStyle style, const char* label, const char* size) {
    list->SetViewStyle(style);
    UpdateWindow(list->Handle());
    const int count = list->ItemCount();
    ListView_SetItemCountEx(list->Handle(), 0, 0);
    list->textRequests = 0;
    const double start = SliceClockMs();
    ListView_SetItemCountEx(list->Handle(), count, 0);
    UpdateWindow(list->Handle());
    std::printf("text_requests_on_count_%s_%s=%ld\n", label, size, list->textRequests);
    std::printf("set_count_ms_%s_%s=%.0f\n", label, size, SliceClockMs() - start);
    std::fflush(stdout);
}

// A change of view on a listed folder: how long until it is painted, and how many row texts it asks for.
void ViewSwitch(CountingListView* list, TViewStyle from, TViewStyle to, const char* label, const char* size) {
    list->SetViewStyle(from);
    UpdateWindow(list->Handle());
    Application->ProcessMessages();
    list->textRequests = 0;
    const double start = SliceClockMs();
    list->SetViewStyle(to);
    UpdateWindow(list->Handle());
    std::printf("view_switch_ms_%s_%s=%.0f\n", label, size, SliceClockMs() - start);
    std::printf("view_switch_text_requests_%s_%s=%ld\n", label, size, list->textRequests);
    std::fflush(stdout);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: details_bench <folder of the sizes' folders> <size>...\n");
        return 2;
    }
    Application->Initialize();
    std::unique_ptr<TForm> form(new TForm(nullptr));
    form->SetClientWidth(900);
    form->SetClientHeight(600);
    auto* list = new CountingListView(form.get());
    list->SetParent(form.get());
    list->SetAlign(alClient);
    list->SetViewStyle(vsList);
    form->Show();
    Application->ProcessMessages();
    for (int i = 2; i < argc; ++i) {
        const std::wstring sizeText = argv[i];
        const std::string size(sizeText.begin(), sizeText.end());
        const std::wstring path = std::wstring(argv[1]) + L"\\" + sizeText;
        double answerList = 0, answerDetails = 0;
        list->SetViewStyle(vsList);
        const double inList = ListMs(list, path, answerList);
        list->SetViewStyle(vsReport);
        const size_t before = CommittedBytes();
        list->ShowFolder(AbsolutePidl::FromParsingName(L"C:\\"));
        while (list->Listing()) Application->ProcessMessages(), Sleep(1);
        const size_t empty = CommittedBytes();
        const double inDetails = ListMs(list, path, answerDetails);
        const size_t after = CommittedBytes();
        (void)before;
        std::printf("list_view_ms_%s=%.0f\n", size.c_str(), inList);
        std::printf("details_view_ms_%s=%.0f\n", size.c_str(), inDetails);
        std::printf("details_ratio_%s=%.2f\n", size.c_str(), inDetails / inList);
        std::printf("max_answer_ms_list_view_%s=%.0f\n", size.c_str(), answerList);
        std::printf("max_answer_ms_details_view_%s=%.0f\n", size.c_str(), answerDetails);
        std::fflush(stdout);
        ScrollDetails(list, size.c_str());
        SortMs(list, L"Size", "size", size.c_str());
        SortMs(list, L"Modified", "date", size.c_str());
        const size_t sorted = CommittedBytes();
        const double items = std::max(1, list->ItemCount());
        // The identifiers themselves, which the figures below include (and the heap's own few bytes each).
        double pidlBytes = 0;
        for (int row = 0; row < list->ItemCount(); ++row) pidlBytes += ILGetSize(list->ItemID(row));
        std::printf("pidl_bytes_per_item_%s=%.0f\n", size.c_str(), pidlBytes / items);
        std::printf("bytes_per_item_details_%s=%.0f\n", size.c_str(),
                    double(after > empty ? after - empty : 0) / items);
        std::printf("bytes_per_item_details_sorted_%s=%.0f\n", size.c_str(),
                    double(sorted > empty ? sorted - empty : 0) / items);
        TextRequests(list, vsList, "list", size.c_str());
        TextRequests(list, vsReport, "details", size.c_str());
        ViewSwitch(list, vsReport, vsList, "details_to_list", size.c_str());
        ViewSwitch(list, vsList, vsReport, "list_to_details", size.c_str());
        ViewSwitch(list, vsReport, vsIcon, "details_to_large_icons", size.c_str());
        ViewSwitch(list, vsIcon, vsSmallIcon, "large_to_small_icons", size.c_str());
        ViewSwitch(list, vsSmallIcon, vsList, "small_icons_to_list", size.c_str());
        list->SortBy(0, false);
        while (list->Listing()) PumpOne();
    }
    return 0;
}
