// The values the transfer engine hands out worked out without a file: the name "Keep both" gives a copy
// whose name is taken, as Explorer names it, and a progress's speed and time left.
#include "commands/transfer/transfer_names.h"
#include "commands/transfer/transfer_types.h"
#include "error.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Each case's taken set stands for names already in the target. The number starts at 2 and goes up
// past every taken name: "a.txt" with "a (2).txt" and "a (3).txt" taken gives "a (4).txt". It goes
// before the last dot only: a leading dot, as in ".profile", or a folder gets it at the end.
TEST(TransferNames, KeepBothNumbersTheNameBeforeItsExtension) {
    const struct {
        const char* what;
        std::wstring leaf;
        bool folder;
        std::set<std::wstring> taken;
        std::wstring expected;
    } cases[] = {
        {"a file", L"a.txt", false, {}, L"a (2).txt"},
        {"a file whose next name is taken too", L"a.txt", false, {L"a (2).txt", L"a (3).txt"}, L"a (4).txt"},
        {"two extensions: the last one counts", L"pack.tar.gz", false, {}, L"pack.tar (2).gz"},
        {"a name that starts with its only dot", L".profile", false, {}, L".profile (2)"},
        {"no extension", L"README", false, {}, L"README (2)"},
        {"a folder with a dot", L"Folder.v2", true, {L"Folder.v2 (2)"}, L"Folder.v2 (3)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ToUtf8(KeepBothName(c.leaf, c.folder,
                                      [&](const std::wstring& name) { return c.taken.count(name) > 0; })),
                  ToUtf8(c.expected));
    }
}

// Worked numbers: 250 of 1000 bytes in 10 s is 25 bytes a second, so the 750 left take 30 s. With
// no bytes, 2 of 10 items in 4 s is half an item a second, so the 8 left take 16 s. Nothing done,
// or still Discovering, gives no time.
TEST(TransferProgress, TimeLeftGoesByBytesWhereThereAreAnyAndIsUnknownBeforeAnythingIsDone) {
    using namespace std::chrono;
    const struct {
        const char* what;
        TransferProgress::Phase phase;
        uint64_t itemsDone, itemsTotal, bytesDone, bytesTotal;
        int elapsed; // seconds
        std::optional<seconds> left;
    } cases[] = {
        {"a quarter of the bytes in 10 s", TransferProgress::Phase::Working, 9, 10, 250, 1000, 10,
         seconds(30)},
        {"no bytes at all: by items", TransferProgress::Phase::Working, 2, 10, 0, 0, 4, seconds(16)},
        {"nothing done yet", TransferProgress::Phase::Working, 0, 10, 0, 1000, 5, std::nullopt},
        {"still counting", TransferProgress::Phase::Discovering, 0, 10, 0, 1000, 5, std::nullopt},
        {"all done", TransferProgress::Phase::Working, 10, 10, 1000, 1000, 5, seconds(0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TransferProgress progress;
        progress.phase = c.phase;
        progress.itemsDone = c.itemsDone;
        progress.itemsTotal = c.itemsTotal;
        progress.bytesDone = c.bytesDone;
        progress.bytesTotal = c.bytesTotal;
        // Setting now from started gives an exact elapsed time without waiting on a clock.
        progress.now = progress.started + seconds(c.elapsed);
        EXPECT_EQ(progress.TimeLeft(), c.left);
        // Speed is bytesDone over elapsed seconds, so it is 0 for the case with no bytes. No case
        // has 0 seconds elapsed.
        EXPECT_DOUBLE_EQ(progress.Speed(), double(c.bytesDone) / c.elapsed);
    }
}

} // namespace
