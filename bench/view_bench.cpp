// A change of view on a big folder (100,000 and 1,000,000 items made by tools/bench.sh): each switch
// between the large icons, the small icons, the list and the details, both ways, on the listed folder,
// and one into the large icons while the folder is still being read. Another thread sends the window
// WM_NULL every 5 ms meanwhile and keeps the longest wait for an answer, from the switch until the list
// is painted and then a quiet 300 ms (a control that does its work in a later paint shows there).
// Prints name=value lines, for each size N:
//   view_switch_ms_A_to_B_N        the switch until the page is painted
//   max_answer_ms_A_to_B_N         the longest answer from the switch to the end of the quiet time
//   icons_asked_A_to_B_N           the rows whose icon the control asked for meanwhile
//   view_switch_longest_answer_ms_N   the longest of all these answers
//   answer_limit_ms_N              what the list keeps to: 1.25 x the platform's one-call read of the
//                                  directory (its first FindFirstFileExW), or 100 ms if that is more
//   reading_switch_ms_N, reading_max_answer_ms_N   first, the switch into the large icons a quarter
//                                  of the way into a listing of the folder (at most 3 s in), and the
//                                  longest answer from there until it is listed and painted
// Usage: view_bench <folder of the sizes' folders> <size>...
#include "answer_probe.h"
#include "application.h"
#include "form.h"
#include "list/shell_list_view.h"
#include "reading/sliced_sort.h"
#include "shell_floor.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

namespace {

double NowMs() { return SliceClockMs(); }

// The list as the program has it, counting the icons its window asks for.
class CountingListView : public TShellListView {
public:
    using TShellListView::TShellListView;
    long iconRequests = 0;

protected:
    bool Notify(NMHDR& header, LRESULT& result) override {
        if (header.code == LVN_GETDISPINFOW &&
            (reinterpret_cast<NMLVDISPINFOW&>(header).item.mask & LVIF_IMAGE))
            ++iconRequests;
        return TShellListView::Notify(header, result);
    }
};

// One message, if there is one: a listing posts its next slice as it ends one, and a loop that takes
// every message there is ends only with the listing.
void PumpOne() {
    MSG message;
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

void PumpWaiting() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Whatever the window has left to do, for a while: its paints, its slices, the probe's messages.
void PumpFor(double ms) {
    const double until = NowMs() + ms;
    while (NowMs() < until) PumpWaiting(), Sleep(1);
}

double ListMs(CountingListView* list, const std::wstring& path) {
    list->ShowFolder(AbsolutePidl::FromParsingName(L"C:\\"));
    while (list->Listing()) Application->ProcessMessages(), Sleep(1);
    bool done = false;
    list->OnListed = [&](TObject*) { done = true; };
    const double start = NowMs();
    list->ShowFolder(AbsolutePidl::FromParsingName(path));
    while (!done) PumpWaiting(), Sleep(0);
    UpdateWindow(list->Handle());
    list->OnListed = nullptr;
    return NowMs() - start;
}

const char* const kViewNames[] = {"large_icons", "small_icons", "list", "details"};

double Switch(CountingListView* list, TViewStyle from, TViewStyle to, const char* size) {
    list->SetViewStyle(from);
    UpdateWindow(list->Handle());
    PumpFor(100);
    list->iconRequests = 0;
    double ms = 0, answer = 0;
    {
        AnswerProbe probe(list->Handle(), 600000);
        while (!probe.Ready()) PumpWaiting(), Sleep(1);
        const double start = NowMs();
        list->SetViewStyle(to);
        UpdateWindow(list->Handle());
        ms = NowMs() - start;
        PumpFor(300);
        probe.StopPumping();
        answer = probe.MaxMs();
    }
    const std::string name = std::string(kViewNames[from]) + "_to_" + kViewNames[to] + "_" + size;
    std::printf("view_switch_ms_%s=%.0f\n", name.c_str(), ms);
    std::printf("max_answer_ms_%s=%.0f\n", name.c_str(), answer);
    std::printf("icons_asked_%s=%ld\n", name.c_str(), list->iconRequests);
    std::fflush(stdout);
    return answer;
}

// Into the large icons while a folder is read, and on until it is listed and painted.
void SwitchWhileReading(CountingListView* list, const std::wstring& path, double listMs, const char* size) {
    list->SetViewStyle(vsList);
    list->ShowFolder(AbsolutePidl::FromParsingName(L"C:\\"));
    while (list->Listing()) Application->ProcessMessages(), Sleep(1);
    // The directory written behind the list's back, so that it is read anew, not taken from what the
    // last listing kept.
    const std::wstring made = path + L"\\zz made and removed";
    CreateDirectoryW(made.c_str(), nullptr);
    RemoveDirectoryW(made.c_str());
    Sleep(300);
    bool done = false;
    list->OnListed = [&](TObject*) { done = true; };
    const double shown = NowMs();
    list->ShowFolder(AbsolutePidl::FromParsingName(path));
    // A quarter of the way into the listing, as long as the first one took, and at most 3 s in.
    while (!done && NowMs() - shown < std::min(3000.0, listMs / 4)) PumpOne(), Sleep(0);
    double ms = 0, answer = 0;
    bool reading = false;
    {
        AnswerProbe probe(list->Handle(), 600000);
        while (!probe.Ready()) PumpOne(), Sleep(1);
        const double start = NowMs();
        reading = !done;
        list->SetViewStyle(vsIcon);
        UpdateWindow(list->Handle());
        ms = NowMs() - start;
        while (!done) PumpWaiting(), Sleep(0);
        UpdateWindow(list->Handle());
        PumpFor(300);
        probe.StopPumping();
        answer = probe.MaxMs();
    }
    list->OnListed = nullptr;
    std::printf("reading_switch_ms_%s=%.0f\n", size, ms);
    std::printf("reading_max_answer_ms_%s=%.0f\n", size, answer);
    std::printf("reading_items_%s=%d\n", size, list->ItemCount());
    if (!reading) std::printf("# warning: the folder of %s was listed before the switch\n", size);
    std::fflush(stdout);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: view_bench <folder of the sizes' folders> <size>...\n");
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
        if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
            std::printf("# no folder %s\n", size.c_str());
            continue;
        }
        ReadDirectoryOnce(path); // the caches warmed as the list finds them
        const double firstRead = ReadDirectoryOnce(path).firstCallMs;
        list->SetViewStyle(vsList);
        const double listed = ListMs(list, path);
        std::printf("list_ms_%s=%.0f\n", size.c_str(), listed);
        std::printf("answer_limit_ms_%s=%.0f\n", size.c_str(), std::max(100.0, 1.25 * firstRead));
        std::fflush(stdout);
        // First, while the control has placed no rows of this size in an icon view.
        SwitchWhileReading(list, path, listed, size.c_str());
        // From the list, where the program starts, into each view and back first: a control that has
        // never placed its rows in an icon view is where a user meets one first.
        const std::pair<TViewStyle, TViewStyle> switches[] = {
            {vsList, vsSmallIcon}, {vsSmallIcon, vsList}, {vsList, vsIcon},        {vsIcon, vsList},
            {vsList, vsReport},    {vsReport, vsList},    {vsIcon, vsSmallIcon},   {vsSmallIcon, vsIcon},
            {vsReport, vsIcon},    {vsIcon, vsReport},    {vsReport, vsSmallIcon}, {vsSmallIcon, vsReport}};
        double longest = 0;
        for (auto [from, to] : switches) longest = std::max(longest, Switch(list, from, to, size.c_str()));
        std::printf("view_switch_longest_answer_ms_%s=%.0f\n", size.c_str(), longest);
        std::fflush(stdout);
    }
    return 0;
}
