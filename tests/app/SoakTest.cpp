// The main window sent around its own small folder tree through all three panes: once it has settled
// (every folder seen, caches filled), more of the same moves must leave the process holding no more
// than it did, counted by the kernel, the window manager, our owning types and the heap.
#include "support/SoakDriver.h"

#include "application.h"
#include "error.h"

#include <gtest/gtest.h>

using namespace shell_fixture;

TEST(Soak, FiveHundredMoreMovesAfterTheFirstThousandHoldNothingMore) {
    ExceptionLog errors;
    MainWindow window;
    soak::Navigator navigator(window);
    // 90 moves pass every folder of the tree through every pane at least once, which fills the
    // caches; a thousand leave Wine's own caches time to settle too.
    while (navigator.Steps() < 1000) navigator.Step();
    const soak::Counts before = soak::Measure();
    const std::string ownedBefore = soak::OwnedBreakdown();
    while (navigator.Steps() < 1500) navigator.Step();
    const soak::Counts after = soak::Measure();
    EXPECT_TRUE(errors.messages.empty()) << ToUtf8(errors.messages.front());

    // The margins leave room for what the system itself keeps for a while (Wine's caches, a timer's
    // window, the heap's growth in steps), far below what one leaked object per move would add.
    struct Kind {
        const char* name;
        long before, after, margin;
    };
    const Kind kinds[] = {
        {"kernel handles", before.handles, after.handles, 8},
        {"windows", before.windows, after.windows, 2},
        {"owned objects", before.owned, after.owned, 16},
        {"committed KB", before.commitKb, after.commitKb, 2048},
    };
    for (const Kind& kind : kinds) {
        EXPECT_GT(kind.before, 0) << kind.name << " are not being counted";
        EXPECT_LE(kind.after, kind.before + kind.margin)
            << kind.name << " grew from " << kind.before << " to " << kind.after
            << "\nowned before: " << ownedBefore << "\nowned after:  " << soak::OwnedBreakdown();
    }
}
