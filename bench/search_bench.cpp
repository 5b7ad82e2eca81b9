// The search below a folder against a bare walk of the same tree, in one run: the trees tools/bench.sh
// makes in the data folder (search200000: 200,000 files in 200 folders; search1000000: 1,000,000 files
// in 1,000 folders of 10 groups). The bare walk is FindFirstFileExW with large fetches, one directory
// after another, hidden entries and links left out, matching nothing. The search is FolderSearch as
// the window will run it: a worker walks, and this thread (the window's) takes each batch when told.
// Runs alternate walk and search, FOLVANE_SEARCH_RUNS times (3 by default); the best of each counts, as
// the machine's other work only ever adds to a time (the tests and builds of others run beside it).
//   search_walk_ms_<N>             the bare walk
//   search_ms_<N>, search_ratio_<N>                  every match taken, from the disk; over the walk
//   search_first_match_ms_<N>, search_first_match_share_<N>   the first batch in hand; over the search
//   search_second_ms_<N>, search_second_ratio_<N>    the same search again, from what was kept
//   search_cancel_latency_ms_<N>   the longest from Cancel to the search's end, cancelled at a few points
//   search_found_<N>, search_bytes_per_result_<N>   the results and what each costs the window
//   search_kept_mb_<N>             what the run keeps of the tree
//   search_flat_cancel_latency_ms_<N>, search_flat_let_go_ms_<N>   in one folder of N entries (the list's
//       100000 and 1000000, where they are): from Cancel to the end, which waits for the platform's
//       one call that reads the whole directory under Wine; and what letting the search go costs the
//       window's thread meanwhile
// FOLVANE_SEARCH_SIZES picks the trees (200000 1000000 by default), FOLVANE_SEARCH_TEXT the text ("42").
#include "bare_walk.h"
#include "core/file_system_path.h"
#include "search/folder_search.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

double NowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double Best(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

// What the window's thread does with a search: each batch taken when told, until it has ended.
struct Taken {
    double endMs = 0;
    double firstMs = -1;
    FoundItems items;
};

Taken RunSearch(const std::wstring& root, const std::wstring& text, KeptNames& kept, bool readDisk) {
    HANDLE told = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    Taken taken;
    const double start = NowMs();
    auto search = FolderSearch::Start({root, text, readDisk},
                                      {[=] { SetEvent(told); }, [=] { SetEvent(told); }}, &kept);
    for (;;) {
        WaitForSingleObject(told, INFINITE);
        const bool finished = search->Finished();
        const size_t before = taken.items.Count();
        search->TakeResults(taken.items);
        if (taken.firstMs < 0 && taken.items.Count() > before) taken.firstMs = NowMs() - start;
        if (finished) break;
    }
    search->TakeResults(taken.items);
    taken.endMs = NowMs() - start;
    CloseHandle(told);
    return taken;
}

// The longest time from Cancel to the end, for searches cancelled at a few points of their walk.
double CancelLatency(const std::wstring& root, const std::wstring& text, double walkMs) {
    double longest = 0;
    for (double share : {0.1, 0.4, 0.7}) {
        KeptNames kept;
        auto search = FolderSearch::Start({root, text, true}, {}, &kept);
        Sleep(DWORD(walkMs * share));
        const double cancelled = NowMs();
        search->Cancel();
        search->Wait();
        longest = std::max(longest, NowMs() - cancelled);
    }
    return longest;
}

std::vector<std::wstring> Words(const char* text) {
    std::vector<std::wstring> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.emplace_back(word.begin(), word.end());
    return words;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: search_bench DATA_FOLDER\n");
        return 2;
    }
    const std::wstring data = argv[1];
    const char* sizes = std::getenv("FOLVANE_SEARCH_SIZES");
    const char* textSet = std::getenv("FOLVANE_SEARCH_TEXT");
    const char* runsSet = std::getenv("FOLVANE_SEARCH_RUNS");
    const std::string text8 = textSet ? textSet : "42";
    const std::wstring text(text8.begin(), text8.end());
    const int runs = std::max(1, runsSet ? std::atoi(runsSet) : 3);
    for (const std::wstring& size : Words(sizes ? sizes : "200000 1000000")) {
        const std::wstring root = JoinPath(data, L"search" + size);
        const std::string name(size.begin(), size.end());
        if (GetFileAttributesW(root.c_str()) == INVALID_FILE_ATTRIBUTES) {
            std::fprintf(stderr, "no tree at %ls\n", root.c_str());
            continue;
        }
        BareWalk(root); // what the disk's cache holds is the same for both
        std::vector<double> walks, searches, firsts, seconds;
        size_t entries = 0, found = 0;
        double bytesPerResult = 0, keptMb = 0;
        for (int run = 0; run < runs; ++run) {
            double start = NowMs();
            entries = BareWalk(root);
            walks.push_back(NowMs() - start);

            KeptNames kept;
            Taken first = RunSearch(root, text, kept, false);
            searches.push_back(first.endMs);
            firsts.push_back(first.firstMs);
            found = first.items.Count();
            bytesPerResult = found ? double(first.items.BytesHeld()) / double(found) : 0;
            keptMb = double(kept.BytesHeld()) / (1024.0 * 1024.0);

            Taken second = RunSearch(root, text, kept, false);
            seconds.push_back(second.endMs);
            if (second.items.Count() != found)
                std::fprintf(stderr, "the second search found %zu, the first %zu\n", second.items.Count(),
                             found);
        }
        const double walk = Best(walks), search = Best(searches), first = Best(firsts),
                     second = Best(seconds);
        std::printf("search_entries_%s=%zu\n", name.c_str(), entries);
        std::printf("search_walk_ms_%s=%.0f\n", name.c_str(), walk);
        std::printf("search_ms_%s=%.0f\n", name.c_str(), search);
        std::printf("search_ratio_%s=%.2f\n", name.c_str(), search / walk);
        std::printf("search_first_match_ms_%s=%.1f\n", name.c_str(), first);
        std::printf("search_first_match_share_%s=%.3f\n", name.c_str(), first / search);
        std::printf("search_second_ms_%s=%.0f\n", name.c_str(), second);
        std::printf("search_second_ratio_%s=%.3f\n", name.c_str(), second / walk);
        std::printf("search_cancel_latency_ms_%s=%.1f\n", name.c_str(), CancelLatency(root, text, walk));
        std::printf("search_found_%s=%zu\n", name.c_str(), found);
        std::printf("search_bytes_per_result_%s=%.1f\n", name.c_str(), bytesPerResult);
        std::printf("search_kept_mb_%s=%.1f\n", name.c_str(), keptMb);
        std::fflush(stdout);
    }
    // One big folder: Cancel waits for the one long call; letting the search go does not.
    for (const wchar_t* size : {L"100000", L"1000000"}) {
        const std::wstring folder = JoinPath(data, size);
        if (GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
        const std::string name(size, size + wcslen(size));
        KeptNames kept;
        auto search = FolderSearch::Start({folder, text, true}, {}, &kept);
        Sleep(20); // into the first call
        double cancelled = NowMs();
        search->Cancel();
        search->Wait();
        std::printf("search_flat_cancel_latency_ms_%s=%.1f\n", name.c_str(), NowMs() - cancelled);
        search = FolderSearch::Start({folder, text, true}, {}, &kept);
        Sleep(20);
        cancelled = NowMs();
        search.reset();
        std::printf("search_flat_let_go_ms_%s=%.2f\n", name.c_str(), NowMs() - cancelled);
        Sleep(3000); // the search let go ends by itself before the next
    }
    return 0;
}
