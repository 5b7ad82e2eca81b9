// What a row of the progress window says, from the engine's figures, without a window: the title of
// each kind of operation, the counts while counting and while working, the speed and the time left,
// and how far the bar goes.
#include "commands/progress/progress_text.h"
#include "error.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono;

// Builds figures in the Working phase, with `now` exactly `running` after `started`; the tests
// give no other time.
TransferProgress Working(uint64_t itemsDone, uint64_t itemsTotal, uint64_t bytesDone, uint64_t bytesTotal,
                         seconds running) {
    TransferProgress progress;
    progress.phase = TransferProgress::Phase::Working;
    progress.itemsDone = itemsDone;
    progress.itemsTotal = itemsTotal;
    progress.bytesDone = bytesDone;
    progress.bytesTotal = bytesTotal;
    progress.started = steady_clock::time_point{} + hours(1);
    progress.now = progress.started + running;
    return progress;
}

// With one source the title names it, with several it counts them. A non-None undo kind replaces
// the whole title, even when the request is empty.
TEST(ProgressText, TitleSaysWhatIsDoneAndWhereTo) {
    const struct {
        const char* what;
        TransferRequest request;
        UndoRecord::Kind undoing;
        std::wstring expected;
    } cases[] = {
        {"a copy of several",
         {TransferKind::Copy, {L"C:\\a\\x.txt", L"C:\\a\\y", L"C:\\a\\z"}, L"D:\\x"},
         UndoRecord::Kind::None,
         L"Copying 3 items to \"D:\\x\""},
        {"a copy of one, named",
         {TransferKind::Copy, {L"C:\\a\\x.txt"}, L"D:\\"},
         UndoRecord::Kind::None,
         L"Copying \"x.txt\" to \"D:\\\""},
        {"a move",
         {TransferKind::Move, {L"C:\\a\\x.txt", L"C:\\a\\y"}, L"C:\\b"},
         UndoRecord::Kind::None,
         L"Moving 2 items to \"C:\\b\""},
        {"a delete",
         {TransferKind::Delete, {L"C:\\a\\x.txt"}, L""},
         UndoRecord::Kind::None,
         L"Deleting \"x.txt\""},
        {"to the Trash",
         {TransferKind::Trash, {L"C:\\a\\x", L"C:\\a\\y"}, L""},
         UndoRecord::Kind::None,
         L"Sending 2 items to the Trash"},
        {"an undo", {TransferKind::Move, {}, L""}, UndoRecord::Kind::Move, L"Undoing Move"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both sides go through ToUtf8, so a failing case prints readable text instead of wide
        // characters.
        EXPECT_EQ(ToUtf8(OperationTitle(c.request, c.undoing)), ToUtf8(c.expected));
    }
}

// Worked figures: 1 MB of 4 MB in 10 s is 104,857.6 B/s, which shows as "102 KB/s", and the 3 MB
// left take 30 s. 30 of 40 items in 300 s is 10 s an item, so the 10 left take 100 s, shown as
// "About 2 minutes". 1 of 100 in 60 s leaves 99 minutes, which is 1 hour 39 minutes.
TEST(ProgressText, CountsSpeedTimeLeftAndBarFollowTheFigures) {
    // Only the totals are set, and the counts text reads them as found so far.
    TransferProgress discovering;
    discovering.itemsTotal = 4000;
    discovering.bytesTotal = 5 * 1024 * 1024;
    // Paused at 1 of 2 still draws the bar at 500 permille, but the speed text says only "Paused".
    TransferProgress paused = Working(1, 2, 0, 0, seconds(3));
    paused.paused = true;
    TransferProgress finished = Working(2, 2, 0, 0, seconds(3));
    finished.phase = TransferProgress::Phase::Finished;
    const struct {
        const char* what;
        TransferProgress progress;
        std::wstring counts, speed;
        int permille;
    } cases[] = {
        {"still counting", discovering, L"Discovering items: 4,000 items, 5.00 MB so far", L"", 0},
        {"a quarter of the bytes in 10 s: 30 s to go",
         Working(1, 40, 1024 * 1024, 4 * 1024 * 1024, seconds(10)), L"1 of 40 items, 1.00 MB of 4.00 MB",
         L"102 KB/s, about 30 seconds left", 250},
        {"no bytes: by items", Working(30, 40, 0, 0, seconds(300)), L"30 of 40 items",
         L"About 2 minutes left", 750},
        {"nothing done yet", Working(0, 1, 0, 1, seconds(1)), L"0 of 1 item, 0 bytes of 1 byte",
         L"Working out the time left", 0},
        {"hours", Working(1, 100, 0, 0, seconds(60)), L"1 of 100 items", L"About 1 hour 39 minutes left", 10},
        {"paused", paused, L"1 of 2 items", L"Paused", 500},
        {"ended", finished, L"2 of 2 items", L"", 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ToUtf8(ItemsAndBytes(c.progress)), ToUtf8(c.counts));
        EXPECT_EQ(ToUtf8(SpeedAndTimeLeft(c.progress)), ToUtf8(c.speed));
        // Progress is given in thousandths, so 1000 is a full bar.
        EXPECT_EQ(ProgressPermille(c.progress), c.permille);
    }
}

TEST(ProgressText, TheItemInHandIsNamedBeforeItsFolder) {
    // A file at the root of a drive keeps the drive's backslash in its folder, and an empty path
    // gives empty text.
    EXPECT_EQ(ToUtf8(CurrentItem(L"C:\\a\\b\\file.txt")), ToUtf8(L"file.txt in \"C:\\a\\b\""));
    EXPECT_EQ(ToUtf8(CurrentItem(L"D:\\x")), ToUtf8(L"x in \"D:\\\""));
    EXPECT_EQ(ToUtf8(CurrentItem(L"")), "");
}

// From 1,024 bytes the size shows three significant figures. 1536 / 1024 gives "1.50 KB",
// 12,345,678 / 1,048,576 ≈ 11.77 gives "11.8 MB", and 1,024,000 bytes is 1000 KB, which goes to
// the next unit as "0.98 MB".
TEST(ProgressText, SizesKeepThreeFigures) {
    const struct {
        uint64_t bytes;
        std::wstring expected;
    } cases[] = {{0, L"0 bytes"},          {1, L"1 byte"},           {1023, L"1,023 bytes"},
                 {1536, L"1.50 KB"},       {12345678, L"11.8 MB"},   {1000 * 1024, L"0.98 MB"},
                 {1ull << 30, L"1.00 GB"}, {300ull << 30, L"300 GB"}};
    // Streaming the byte count names the failing case.
    for (const auto& c : cases) EXPECT_EQ(ToUtf8(ByteSize(c.bytes)), ToUtf8(c.expected)) << c.bytes;
}

} // namespace
