// The location box given tens of thousands of texts nobody planned for (the fuzz test's generator and
// seed): how many, how many were refused, the slowest answer, and what the process held at the start,
// after the first thousand and at the end. An input that kills the process ends the run there; one
// that hangs is named and ends it too; panes left disagreeing are counted and the first few named.
// The memory is also printed after each thousand refused inputs up to 10,000, and then for one refused
// text entered 2,000 times more: growth that the second phase does not show is kept for what differed
// between the texts (the glyphs and scripts the edit shaped), not for the refusal itself.
// Usage: fuzz_bench [inputs] (20,000 by default).
#include "support/LocationFuzz.h"
#include "support/SoakDriver.h"

#include "application.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

int wmain(int argc, wchar_t** argv) {
    const long inputs = argc > 1 ? std::wcstol(argv[1], nullptr, 10) : 20000;
    if (inputs < 1) {
        std::fprintf(stderr, "usage: fuzz_bench [inputs]\n");
        return 2;
    }
    Application->Initialize();
    try {
        ExceptionLog errors;
        shell_fixture::TempTree files;
        shell_fixture::AddNamesThatSortHard(files);
        files.AddFolder(L"Alpha\\Inner");
        files.AddFolder(L"Alpha\\Inner\\Deeper");
        shell_fixture::MainWindow window;
        window.GoTo(files.Root());
        location_fuzz::Generator generator(20261217,
                                           {files.Root(), files.Path(L"Alpha\\Inner\\Deeper"),
                                            files.Path(L"Ünïcødé ñame"), L"C:\\users", L"C:\\windows"});
        location_fuzz::Watchdog watchdog(120);
        std::printf("fuzz_commit_kb_start=%ld\n", soak::Measure().commitKb);
        long refused = 0, disagreeing = 0;
        double slowest = 0;
        std::string slowestInput;
        for (long i = 1; i <= inputs; ++i) {
            const location_fuzz::Input input = generator.Next();
            watchdog.Arm(input.text);
            const location_fuzz::Outcome outcome = location_fuzz::Enter(window, errors, input.text);
            watchdog.Disarm();
            refused += outcome.refused;
            if (!outcome.problem.empty() && ++disagreeing <= 5)
                std::printf("# panes disagree after input %ld (%s: %s): %s\n", i, input.kind,
                            location_fuzz::Hex(input.text).c_str(), outcome.problem.c_str());
            if (outcome.ms > slowest) {
                slowest = outcome.ms;
                slowestInput = std::string(input.kind) + ": " + location_fuzz::Hex(input.text);
            }
            if (i == 1000) std::printf("fuzz_commit_kb_1000=%ld\n", soak::Measure().commitKb);
            if (outcome.refused && refused % 1000 == 0 && refused <= 10000)
                std::printf("fuzz_commit_kb_refused_%ld=%ld\n", refused, soak::Measure().commitKb);
            std::fflush(stdout);
        }
        std::printf(
            "fuzz_inputs=%ld\nfuzz_refused=%ld\nfuzz_crashes=0\nfuzz_hangs=0\nfuzz_panes_disagreeing=%ld\n",
            inputs, refused, disagreeing);
        std::printf("fuzz_slowest_ms=%.0f\n# slowest input: %s\n", slowest, slowestInput.c_str());
        std::printf("fuzz_commit_kb_end=%ld\n", soak::Measure().commitKb);
        // One text refused again and again: what a refusal itself costs, the text's glyphs shaped once.
        const std::wstring same = files.Path(L"no such folder\\deeper");
        for (int i = 0; i < 100; ++i) location_fuzz::Enter(window, errors, same);
        const long before = soak::Measure().commitKb;
        for (int i = 0; i < 2000; ++i) {
            watchdog.Arm(same);
            location_fuzz::Enter(window, errors, same);
            watchdog.Disarm();
        }
        const long after = soak::Measure().commitKb;
        std::printf(
            "fuzz_same_refused_inputs=2000\nfuzz_same_commit_kb_before=%ld\nfuzz_same_commit_kb_after=%ld\n"
            "fuzz_same_bytes_per_input=%.0f\n",
            before, after, double(after - before) * 1024.0 / 2000.0);
        return disagreeing ? 1 : 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz_bench: %s\n", e.what());
        return 1;
    }
}
