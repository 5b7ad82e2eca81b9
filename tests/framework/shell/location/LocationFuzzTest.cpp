// Texts nobody planned for, typed into the location box: none may kill the program, leave it without
// an answer, or leave the panes disagreeing. A few hundred here (FOLVANE_FUZZ_INPUTS sets how many);
// the fuzz benchmark types tens of thousands and prints what the process holds meanwhile.
#include "support/LocationFuzz.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace shell_fixture;

namespace {

TEST(LocationFuzz, NoTypedTextKillsHangsOrSplitsThePanes) {
    const char* wanted = std::getenv("FOLVANE_FUZZ_INPUTS");
    const int inputs = wanted ? std::atoi(wanted) : 300;
    ExceptionLog errors;
    TempTree files;
    AddNamesThatSortHard(files);
    files.AddFolder(L"Alpha\\Inner");
    files.AddFolder(L"Alpha\\Inner\\Deeper");
    MainWindow window;
    window.GoTo(files.Root());
    location_fuzz::Generator generator(20261217, {files.Root(), files.Path(L"Alpha\\Inner\\Deeper"),
                                                  files.Path(L"Ünïcødé ñame"), L"C:\\users", L"C:\\windows"});
    location_fuzz::Watchdog watchdog(120);
    int refused = 0;
    double slowest = 0;
    for (int i = 0; i < inputs; ++i) {
        const location_fuzz::Input input = generator.Next();
        SCOPED_TRACE(std::to_string(i) + ", " + input.kind + ": " + location_fuzz::Hex(input.text));
        watchdog.Arm(input.text);
        const location_fuzz::Outcome outcome = location_fuzz::Enter(window, errors, input.text);
        watchdog.Disarm();
        EXPECT_EQ(outcome.problem, "");
        refused += outcome.refused;
        slowest = std::max(slowest, outcome.ms);
    }
    std::printf("inputs=%d refused=%d slowest_ms=%.0f\n", inputs, refused, slowest);
}

} // namespace
