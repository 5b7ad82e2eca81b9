// The main window sent around a small folder tree many times, through the tree, the list and the
// location box in turn: what the process holds at the start, after 1,000 moves and at the end.
// Usage: soak_bench [moves] (10,000 by default).
#include "support/SoakDriver.h"

#include "application.h"
#include "error.h"
#include "reading/sliced_sort.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

// The clock the list's slices keep time by (QueryPerformanceCounter, in milliseconds).
double NowMs() { return SliceClockMs(); }

void Print(const char* when, const soak::Counts& counts) {
    std::printf("soak_handles_%s=%ld\n", when, counts.handles);
    std::printf("soak_windows_%s=%ld\n", when, counts.windows);
    std::printf("soak_owned_%s=%ld\n", when, counts.owned);
    std::printf("soak_commit_kb_%s=%ld\n", when, counts.commitKb);
    std::printf("soak_pidls_%s=%ld\n", when, counts.pidls);
    std::printf("# owned at %s: %s\n", when, soak::OwnedBreakdown().c_str());
    std::fflush(stdout);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    long moves = argc > 1 ? std::wcstol(argv[1], nullptr, 10) : 10000;
    if (moves < 1) {
        std::fprintf(stderr, "usage: soak_bench [moves]\n");
        return 2;
    }
    Application->Initialize();
    std::string failure;
    Application->OnException = [&](TObject*, const std::wstring& message) {
        if (failure.empty()) failure = ToUtf8(message);
    };
    try {
        shell_fixture::MainWindow window;
        soak::Navigator navigator(window);
        Print("start", soak::Measure());
        double start = NowMs();
        // Which pane's moves the time goes to: the tree's, the list's, the location box's.
        double paneMs[3] = {};
        while (navigator.Steps() < moves) {
            const long pane = navigator.Steps() % 3;
            const double moveStart = NowMs();
            navigator.Step();
            paneMs[pane] += NowMs() - moveStart;
            if (!failure.empty()) throw std::runtime_error("reported: " + failure);
            if (navigator.Steps() == 1000) {
                std::printf("soak_ms_1000=%.0f\n", NowMs() - start);
                Print("1000", soak::Measure());
            }
        }
        std::printf("soak_moves=%ld\n", moves);
        std::printf("soak_ms=%.0f\n", NowMs() - start);
        const char* panes[] = {"tree", "list", "combo"};
        for (int pane = 0; pane < 3; ++pane)
            std::printf("soak_ms_per_move_%s=%.1f\n", panes[pane],
                        paneMs[pane] / double((moves + 2 - pane) / 3));
        Print("end", soak::Measure());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "soak_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
