// What searches keep of the folders they read: a second walk answers a folder from what was kept while
// its last-write time is the one kept, reads it again once that time changed (a file made in it, one
// removed from it), and F5's walk reads everything; the oldest folders go first when the budget is
// passed. It rests on the platform setting a directory's time when its entries change, checked first.
#include "SearchTreeFixture.h"

#include "search/kept_names.h"
#include "search/tree_walker.h"
#include "support/ShellFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>

using namespace shell_fixture;
using namespace search_fixture;

namespace {

std::set<std::wstring> Walked(const TempTree& tree, KeptNames& kept, bool readDisk,
                              WalkCounts* counts = nullptr) {
    Met met(tree.Root());
    WalkOptions options;
    options.kept = &kept;
    options.readDisk = readDisk;
    const WalkCounts done = WalkBelow(tree.Root(), met, options);
    if (counts) *counts = done;
    return {met.entries.begin(), met.entries.end()};
}

// Under Wine as on Windows, a directory's last-write time is set by every change of its entries.
TEST(KeptNames, ADirectorysWriteTimeChangesWithItsEntries) {
    TempTree tree;
    tree.AddFile(L"stays.txt");
    tree.AddFile(L"renamed.txt");
    tree.AddFile(L"removed.txt");
    struct Change {
        const char* what;
        std::function<bool()> make;
    };
    const Change changes[] = {
        {"a file made",
         [&] {
             tree.AddFile(L"made.txt");
             return true;
         }},
        {"a folder made", [&] { return CreateDirectoryW(tree.Path(L"made").c_str(), nullptr) != 0; }},
        {"a file renamed",
         [&] { return MoveFileW(tree.Path(L"renamed.txt").c_str(), tree.Path(L"other.txt").c_str()) != 0; }},
        {"a file removed", [&] { return DeleteFileW(tree.Path(L"removed.txt").c_str()) != 0; }},
    };
    for (const Change& change : changes) {
        const FILETIME old = HourAgo();
        ASSERT_TRUE(SetWriteTime(tree.Root(), old));
        ASSERT_TRUE(change.make()) << change.what;
        EXPECT_NE(WriteTicks(WriteTimeOf(tree.Root())), WriteTicks(old)) << change.what;
    }
}

TEST(KeptNames, ASecondWalkReadsOnlyWhatChanged) {
    TempTree tree;
    for (const wchar_t* folder : {L"made in", L"removed from", L"unchanged"}) tree.AddFolder(folder);
    tree.AddFile(L"made in\\old.txt");
    tree.AddFile(L"removed from\\gone.txt");
    tree.AddFile(L"removed from\\stays.txt");
    tree.AddFile(L"unchanged\\u.txt");
    const FILETIME old = HourAgo();
    for (const wchar_t* folder : {L"", L"made in", L"removed from", L"unchanged"})
        ASSERT_TRUE(SetWriteTime(tree.Path(folder), old));

    KeptNames kept;
    WalkCounts counts;
    const std::set<std::wstring> first = Walked(tree, kept, false, &counts);
    EXPECT_EQ(counts.foldersRead, 4u);
    EXPECT_EQ(kept.FoldersHeld(), 4u);

    // A file made in one folder, another removed from a second; in the third, one made behind the
    // walk's back with the folder's time put back, which only a reading of the disk finds.
    tree.AddFile(L"made in\\new.txt");
    ASSERT_TRUE(DeleteFileW(tree.Path(L"removed from\\gone.txt").c_str()));
    tree.AddFile(L"unchanged\\unseen.txt");
    ASSERT_TRUE(SetWriteTime(tree.Path(L"unchanged"), old));

    std::set<std::wstring> expected = first;
    expected.insert(L"made in\\new.txt");
    expected.erase(L"removed from\\gone.txt");
    EXPECT_EQ(Walked(tree, kept, false, &counts), expected);
    EXPECT_EQ(counts.foldersRead, 2u);
    EXPECT_EQ(counts.foldersKept, 2u); // the root and "unchanged"

    // F5 reads the disk, and keeps what it read (each folder's time put back, so that it may be kept).
    for (const wchar_t* folder : {L"", L"made in", L"removed from", L"unchanged"})
        ASSERT_TRUE(SetWriteTime(tree.Path(folder), old));
    expected.insert(L"unchanged\\unseen.txt");
    EXPECT_EQ(Walked(tree, kept, true, &counts), expected);
    EXPECT_EQ(counts.foldersRead, 4u);
    EXPECT_EQ(Walked(tree, kept, false, &counts), expected);
    EXPECT_EQ(counts.foldersKept, 4u);
}

std::shared_ptr<FolderEntries> EntriesOf(size_t count) {
    auto entries = std::make_shared<FolderEntries>();
    for (size_t i = 0; i < count; ++i) entries->Add(L"entry" + std::to_wstring(i) + L".txt", 0, i, HourAgo());
    entries->Fit();
    return entries;
}

TEST(KeptNames, DropsTheOldestPastTheBudgetAndKeepsNothingJustWritten) {
    const FILETIME written = HourAgo();
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const size_t one = EntriesOf(100)->BytesHeld();
    KeptNames kept(one * 3); // room for two folders with what each costs besides its entries

    kept.Keep(L"C:\\a", written, now, EntriesOf(100));
    kept.Keep(L"C:\\b", written, now, EntriesOf(100));
    EXPECT_NE(kept.Take(L"C:\\a", written), nullptr); // a is now the newest
    kept.Keep(L"C:\\c", written, now, EntriesOf(100));
    EXPECT_EQ(kept.Take(L"C:\\b", written), nullptr) << "the oldest goes first";
    EXPECT_NE(kept.Take(L"C:\\a", written), nullptr);
    EXPECT_NE(kept.Take(L"C:\\c", written), nullptr);
    EXPECT_LE(kept.BytesHeld(), one * 3);

    // Out of date: dropped when asked.
    FILETIME later = now;
    EXPECT_EQ(kept.Take(L"C:\\a", later), nullptr);
    EXPECT_EQ(kept.Take(L"C:\\a", written), nullptr);

    // Alone past the budget, or written in the same step of a coarse clock as its reading: not kept.
    kept.Keep(L"C:\\big", written, now, EntriesOf(1000));
    EXPECT_EQ(kept.Take(L"C:\\big", written), nullptr);
    kept.Keep(L"C:\\new", now, now, EntriesOf(10));
    EXPECT_EQ(kept.Take(L"C:\\new", now), nullptr);
    EXPECT_NE(kept.Take(L"C:\\c", written), nullptr) << "a folder not kept drops no other";
}

} // namespace
