// How fast the list shows a big folder, and how well the window keeps answering meanwhile.
// Prints name=value lines for folders of 1,000, 10,000 and 100,000 items (made by tools/bench.sh), and
// for those and the bigger ones FOLVANE_BENCH_SIZES names that are there (200,000 and 1,000,000), the
// listing's own steps with no window:
//   listing_read_ms_N    binding, the directory's read and the items made (with their names' keys)
//   listing_sort_ms_N    the sliced sort of the folders and of the files
//   listing_by_keys_N    1 when the names were sorted by their keys, 0 by a CompareIDs call per pair
//   floor_sort_ms_N      for comparison, the floor's std::sort of the same items by CompareIDs
// and for 100,000 and 1,000,000 items, what a listed item costs the memory, part by part
// (bench/listing_memory.h: memory_*_bytes_per_item_N).
// One run on a busy machine (load about 3): read 1,200 / 2,902 / 13,506 ms and sort 31 / 124 / 539 ms
// by keys for 100,000 / 200,000 / 1,000,000 items, where the floor's CompareIDs sort of the same items
// took 2,898 / 5,951 / 31,060 ms. Of the read of a million, a throwaway probe found FindNextFileW alone
// 7.8 s (Wine fills each entry's attributes and times), the items made from the entries 1.0 s more
// and the names' keys 0.8 s: the time per item stays within 12 to 15 us from 1,000 to 1,000,000.
#include "answer_probe.h"
#include "application.h"
#include "listing_memory.h"
#include "form.h"
#include "list/shell_list_view.h"
#include "reading/folder_listing.h"
#include "reading/sliced_sort.h"
#include "shell_floor.h"

#include <psapi.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The clock the list's slices keep time by (QueryPerformanceCounter, in milliseconds).
double NowMs() { return SliceClockMs(); }

size_t CommittedBytes() {
    PROCESS_MEMORY_COUNTERS counters{sizeof(counters)};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters.PagefileUsage;
}

// The floor: a bare enumeration of the folder and a CompareIDs sort of what it gave (without the
// attributes, as this benchmark has always measured it; outside_bench adds them).
double FloorMs(const AbsolutePidl& pidl, size_t& count) {
    double result = ShellFloorMs(pidl, false, count);
    if (getenv("FOLVANE_BENCH_DEBUG")) {
        DirectoryRead read = ReadDirectoryOnce(TShellFolder::FromPidl(pidl)->PathName());
        std::printf("# find first=%.0f next=%.0f (%zu)\n", read.firstCallMs, read.restMs, read.entries);
    }
    return result;
}

void Measure(TShellListView* list, const std::wstring& path, const char* label) {
    AbsolutePidl pidl = AbsolutePidl::FromParsingName(path);
    size_t floorCount = 0;
    // Warm the file system's caches the same way for both.
    FloorMs(pidl, floorCount);
    double floor = FloorMs(pidl, floorCount);

    list->ShowFolder(AbsolutePidl::FromParsingName(L"C:\\"));
    while (list->Listing()) Application->ProcessMessages(), Sleep(1);
    size_t before = CommittedBytes();

    bool done = false;
    double listed = 0, firstScreen = 0, maxAnswer = 0;
    list->OnListed = [&](TObject*) { done = true; };
    {
        AnswerProbe probe(list->Handle(), 5000);
        while (!probe.Ready()) Application->ProcessMessages(), Sleep(1);
        double start = NowMs();
        list->ShowFolder(pidl);
        // One message at a time, as the program's own loop takes them.
        while (!done) {
            MSG message;
            if (!GetMessageW(&message, nullptr, 0, 0)) break;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        listed = NowMs() - start;
        UpdateWindow(list->Handle());
        firstScreen = NowMs() - start;
        Sleep(20);
        maxAnswer = probe.MaxMs();
    }
    list->OnListed = nullptr;
    if (getenv("FOLVANE_BENCH_DEBUG")) {
        int n = list->ItemCount();
        double t0 = NowMs();
        ListView_SetItemCountEx(list->Handle(), 0, 0);
        double t1 = NowMs();
        ListView_SetItemCountEx(list->Handle(), n, 0);
        double t2 = NowMs();
        UpdateWindow(list->Handle());
        double t3 = NowMs();
        std::printf("# setcount0=%.0f setcount=%.0f paint=%.0f\n", t1 - t0, t2 - t1, t3 - t2);
    }
    size_t after = CommittedBytes();
    int count = list->ItemCount();
    if (size_t(count) != floorCount)
        std::printf("# warning: the list holds %d items, the folder %zu\n", count, floorCount);
    std::printf("list_ms_%s=%.0f\n", label, listed);
    std::printf("floor_ms_%s=%.0f\n", label, floor);
    std::printf("list_ratio_%s=%.2f\n", label, listed / floor);
    std::printf("first_screen_ms_%s=%.0f\n", label, firstScreen);
    std::printf("max_answer_ms_%s=%.0f\n", label, maxAnswer);
    std::printf("bytes_per_item_%s=%.0f\n", label,
                count ? double(after > before ? after - before : 0) / count : 0.0);
    std::fflush(stdout);
}

// The list's listing alone, a slice at a time as the list runs it: how long reading and sorting take.
void MeasureListing(const std::wstring& path, const char* label) {
    AbsolutePidl pidl = AbsolutePidl::FromParsingName(path);
    size_t count = 0;
    FloorParts floor;
    ShellFloorMs(pidl, false, count, &floor);
    std::unique_ptr<TShellFolder> folder = TShellFolder::FromPidl(pidl);
    FolderListing listing(*folder, nullptr, FolderListing::Options{});
    const double start = NowMs();
    double sortStart = 0;
    while (!listing.Step(NowMs() + 10))
        if (!sortStart && listing.Sorting()) sortStart = NowMs();
    const double end = NowMs();
    if (!sortStart) sortStart = end;
    std::printf("listing_read_ms_%s=%.0f\n", label, sortStart - start);
    std::printf("listing_sort_ms_%s=%.0f\n", label, end - sortStart);
    std::printf("listing_by_keys_%s=%d\n", label, listing.SortsByKeys() ? 1 : 0);
    std::printf("floor_sort_ms_%s=%.0f\n", label, floor.sortMs);
    std::fflush(stdout);
}

// Page by page through the whole of a listed folder, each page painted before the next, while the
// probe keeps asking the window for an answer.
void Scroll(TShellListView* list, const char* label) {
    HWND window = list->Handle();
    const int count = list->ItemCount();
    ListView_EnsureVisible(window, 0, FALSE);
    UpdateWindow(window);
    int pages = 0;
    double scrolled = 0, maxAnswer = 0;
    bool reachedEnd = false;
    {
        AnswerProbe probe(window, 5000);
        while (!probe.Ready()) Application->ProcessMessages(), Sleep(1);
        double start = NowMs();
        RECT client{};
        GetClientRect(window, &client);
        const int columnWidth = ListView_GetColumnWidth(window, 0);
        const int columns = std::max(1, columnWidth > 0 ? int(client.right - client.left) / columnWidth : 1);
        int top = ListView_GetTopIndex(window);
        for (;;) {
            // In the list style LVM_SCROLL counts columns, not pixels. Posted, so that the page
            // arrives through the loop as a user's key would.
            PostMessageW(window, LVM_SCROLL, WPARAM(columns), 0);
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            UpdateWindow(window);
            ++pages;
            int next = ListView_GetTopIndex(window);
            if (next == top) break;
            top = next;
        }
        scrolled = NowMs() - start;
        reachedEnd = top + ListView_GetCountPerPage(window) >= count - 1;
        Sleep(20);
        maxAnswer = probe.MaxMs();
    }
    if (!reachedEnd)
        std::printf("# warning: the scroll stopped at item %d of %d\n", ListView_GetTopIndex(window), count);
    std::printf("scroll_pages_%s=%d\n", label, pages);
    std::printf("scroll_ms=%.0f\n", scrolled);
    std::printf("max_answer_ms_scroll=%.0f\n", maxAnswer);
    std::fflush(stdout);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: list_bench <folder holding 1000/, 10000/ and 100000/>\n");
        return 2;
    }
    Application->Initialize();
    std::unique_ptr<TForm> form(new TForm(nullptr));
    form->SetClientWidth(900);
    form->SetClientHeight(600);
    auto* list = new TShellListView(form.get());
    list->SetParent(form.get());
    list->SetAlign(alClient);
    list->SetViewStyle(vsList);
    form->Show();
    Application->ProcessMessages();
    std::wstring root = argv[1];
    for (const char* size : {"1000", "10000", "100000"}) {
        std::wstring path = root + L"\\" + std::wstring(size, size + std::strlen(size));
        Measure(list, path, size);
    }
    // The list still shows the biggest folder.
    Scroll(list, "100000");
    std::vector<std::string> sizes = {"1000", "10000", "100000"};
    const char* more = std::getenv("FOLVANE_BENCH_SIZES");
    std::istringstream words(more ? more : "200000 1000000");
    for (std::string word; words >> word;)
        if (word.find_first_not_of("0123456789") == std::string::npos &&
            std::find(sizes.begin(), sizes.end(), word) == sizes.end())
            sizes.push_back(word);
    for (const std::string& size : sizes) {
        std::wstring path = root + L"\\" + std::wstring(size.begin(), size.end());
        if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
        MeasureListing(path, size.c_str());
        if (size == "100000" || size == "1000000")
            PrintListingMemory(path, size.c_str(), form->Handle(), size == "100000");
    }
    return 0;
}
