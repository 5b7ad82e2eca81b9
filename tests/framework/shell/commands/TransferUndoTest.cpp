// The undo of what the transfer engine did, on the engine's thread: a copy's copies to the Trash, a
// move's items back, a delete to the Trash brought back from it, a rename back, an empty new folder
// removed; and what is refused, without overwriting anything, when an item changed, is gone, or its old
// place is taken.
#include "commands/transfer/transfer_undo.h"
#include "TransferFixture.h"

namespace {

using namespace transfer_fixture;
using shell_fixture::TempTree;
using shell_fixture::WriteTimeOf;

void AddSources(const TempTree& tree) {
    tree.AddFolder(L"src");
    tree.AddFolder(L"src\\Folder");
    tree.AddFolder(L"src\\Folder\\Inner");
    tree.AddFile(L"src\\Folder\\a.txt", "alpha");
    tree.AddFile(L"src\\Folder\\Inner\\b.txt", "beta");
    tree.AddFile(L"src\\loose.txt", "loose");
    tree.AddFolder(L"dst");
}

TEST(TransferUndo, ACopysCopiesGoAndItsSourcesStay) {
    TempTree tree;
    TrashLeftovers leftovers(tree.Root()); // the copies the undo sent there
    AddSources(tree);
    tree.AddFile(L"dst\\there.txt", "was there");
    const auto sources = TreeOf(tree.Path(L"src"));
    const TransferResult copy = RunToEnd(
        {TransferKind::Copy, {tree.Path(L"src\\Folder"), tree.Path(L"src\\loose.txt")}, tree.Path(L"dst")});
    ASSERT_TRUE(copy.Whole());
    EXPECT_EQ(UndoName(copy.undo.kind), L"Copy");
    const TransferResult undone = UndoToEnd(copy.undo);
    EXPECT_TRUE(undone.Whole()) << Names(undone.failed);
    EXPECT_EQ(undone.itemsDone, 2u);
    const auto left = TreeOf(tree.Path(L"dst"));
    ASSERT_EQ(left.size(), 1u) << "only what was there before";
    EXPECT_EQ(left.begin()->second, "was there");
    EXPECT_EQ(TreeOf(tree.Path(L"src")), sources);
}

TEST(TransferUndo, ACopyIntoAFolderItMergedWithTakesBackOnlyItsOwnFiles) {
    TempTree tree;
    TrashLeftovers leftovers(tree.Root()); // the copies the undo sent there
    AddSources(tree);
    tree.AddFolder(L"dst\\Folder");
    tree.AddFile(L"dst\\Folder\\mine.txt", "mine");
    const TransferResult copy =
        RunToEnd({TransferKind::Copy, {tree.Path(L"src\\Folder")}, tree.Path(L"dst")});
    ASSERT_TRUE(copy.Whole());
    const TransferResult undone = UndoToEnd(copy.undo);
    EXPECT_TRUE(undone.Whole()) << Names(undone.failed);
    const auto left = TreeOf(tree.Path(L"dst"));
    EXPECT_EQ(left.size(), 2u) << "Folder and mine.txt";
    EXPECT_EQ(ContentsOf(tree.Path(L"dst\\Folder\\mine.txt")), "mine");
}

TEST(TransferUndo, AMovesItemsGoBackWithinAVolumeAndAcrossOne) {
    for (bool across : {false, true}) {
        SCOPED_TRACE(across ? "across volumes" : "within a volume");
        TempTree tree;
        AddSources(tree);
        // A folder of the same name in the target: the moved folder's items merge into it, and the
        // source's folders go; the undo makes them again.
        tree.AddFolder(L"dst\\Folder");
        tree.AddFile(L"dst\\Folder\\mine.txt", "mine");
        const auto sources = TreeOf(tree.Path(L"src"));
        TransferResult move;
        {
            TransferFaultScope fault([&](TransferCall call, const std::wstring&) -> DWORD {
                return across && call == TransferCall::MoveItem ? ERROR_NOT_SAME_DEVICE : 0;
            });
            move = RunToEnd({TransferKind::Move,
                             {tree.Path(L"src\\Folder"), tree.Path(L"src\\loose.txt")},
                             tree.Path(L"dst")});
        }
        ASSERT_TRUE(move.Whole()) << Names(move.failed);
        ASSERT_FALSE(There(tree.Path(L"src\\Folder")));
        EXPECT_EQ(UndoName(move.undo.kind), L"Move");
        const TransferResult undone = UndoToEnd(move.undo);
        EXPECT_TRUE(undone.Whole()) << Names(undone.failed);
        EXPECT_EQ(TreeOf(tree.Path(L"src")), sources);
        const auto left = TreeOf(tree.Path(L"dst"));
        EXPECT_EQ(left.size(), 2u) << "Folder and mine.txt, as before";
    }
}

TEST(TransferUndo, ARenameAndANewFolderAreUndone) {
    TempTree tree;
    tree.AddFile(L"old.txt", "text");
    MoveFileW(tree.Path(L"old.txt").c_str(), tree.Path(L"new.txt").c_str());
    const UndoRecord rename = RenameUndo(tree.Path(L"old.txt"), tree.Path(L"new.txt"));
    EXPECT_EQ(UndoName(rename.kind), L"Rename");
    EXPECT_TRUE(UndoToEnd(rename).Whole());
    EXPECT_EQ(ContentsOf(tree.Path(L"old.txt")), "text");
    EXPECT_FALSE(There(tree.Path(L"new.txt")));

    tree.AddFolder(L"New Folder");
    const UndoRecord made = NewFolderUndo(tree.Path(L"New Folder"));
    EXPECT_EQ(UndoName(made.kind), L"New Folder");
    EXPECT_TRUE(UndoToEnd(made).Whole());
    EXPECT_FALSE(There(tree.Path(L"New Folder")));

    tree.AddFolder(L"Used Folder");
    const UndoRecord used = NewFolderUndo(tree.Path(L"Used Folder"));
    tree.AddFile(L"Used Folder\\put in.txt", "later");
    const TransferResult refused = UndoToEnd(used);
    ASSERT_EQ(refused.failed.size(), 1u);
    EXPECT_NE(U8(refused.failed[0].reason).find("not empty"), std::string::npos);
    EXPECT_EQ(ContentsOf(tree.Path(L"Used Folder\\put in.txt")), "later");
}

TEST(TransferUndo, WhatChangedSinceOrWhoseOldPlaceIsTakenIsRefusedAndTheRestIsUndone) {
    TempTree tree;
    TrashLeftovers leftovers(tree.Root()); // the copies the undo sent there
    AddSources(tree);
    tree.AddFile(L"src\\other.txt", "other");
    const TransferResult copy = RunToEnd({TransferKind::Copy,
                                          {tree.Path(L"src\\loose.txt"), tree.Path(L"src\\other.txt")},
                                          tree.Path(L"dst")});
    ASSERT_TRUE(copy.Whole());
    // One copy written to since: it is no longer only the copy.
    {
        HANDLE file = CreateFileW(tree.Path(L"dst\\loose.txt").c_str(), FILE_APPEND_DATA, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, " and more", 9, &written, nullptr);
        CloseHandle(file);
    }
    TransferResult undone = UndoToEnd(copy.undo);
    ASSERT_EQ(undone.failed.size(), 1u);
    EXPECT_EQ(undone.failed[0].path, tree.Path(L"dst\\loose.txt"));
    EXPECT_NE(U8(undone.failed[0].reason).find("changed"), std::string::npos);
    EXPECT_EQ(ContentsOf(tree.Path(L"dst\\loose.txt")), "loose and more");
    EXPECT_FALSE(There(tree.Path(L"dst\\other.txt")));

    // A move whose source's place has been taken since: nothing is overwritten.
    const TransferResult move = RunToEnd(
        {TransferKind::Move, {tree.Path(L"src\\Folder"), tree.Path(L"src\\other.txt")}, tree.Path(L"dst")});
    ASSERT_TRUE(move.Whole()) << Names(move.failed);
    tree.AddFile(L"src\\other.txt", "a new one");
    undone = UndoToEnd(move.undo);
    ASSERT_EQ(undone.failed.size(), 1u) << Names(undone.failed);
    EXPECT_NE(U8(undone.failed[0].reason).find("taken"), std::string::npos);
    EXPECT_EQ(ContentsOf(tree.Path(L"src\\other.txt")), "a new one");
    EXPECT_EQ(ContentsOf(tree.Path(L"dst\\other.txt")), "other");
    EXPECT_EQ(ContentsOf(tree.Path(L"src\\Folder\\Inner\\b.txt")), "beta") << "the rest went back";

    // And one gone since.
    const TransferResult again =
        RunToEnd({TransferKind::Copy, {tree.Path(L"src\\Folder")}, tree.Path(L"dst")});
    ASSERT_TRUE(again.Whole());
    shell_fixture::TempTree::RemoveAll(tree.Path(L"dst\\Folder"));
    undone = UndoToEnd(again.undo);
    ASSERT_EQ(undone.failed.size(), 1u);
    EXPECT_NE(U8(undone.failed[0].reason).find("not there"), std::string::npos);
}

// What was sent to the Trash, by the engine, from the tree's src folder: its facts on the disk before.
TransferResult SendToTheTrash(const TempTree& tree, const std::vector<std::wstring>& relative) {
    std::vector<std::wstring> sources;
    for (const std::wstring& path : relative) sources.push_back(tree.Path(path));
    TransferResult sent = RunToEnd({TransferKind::Trash, sources, L""});
    EXPECT_TRUE(sent.Whole()) << Names(sent.failed);
    for (const std::wstring& source : sources) EXPECT_FALSE(There(source)) << U8(source) << " stayed";
    return sent;
}

// Each item comes back through the Trash's own restore; where that leaves it in the Trash (Wine's
// shell may), from Wine's trash folder itself.
TEST(TransferUndo, WhatWentToTheTrashComesBackWholeToItsPlace) {
    for (bool shellFails : {false, true}) {
        SCOPED_TRACE(shellFails ? "the shell's restore fails" : "through the shell");
        TempTree tree;
        TrashLeftovers leftovers(tree.Root());
        AddSources(tree);
        tree.AddFolder(L"src\\Folder\\Empty");
        const auto before = TreeOf(tree.Path(L"src"));
        const FILETIME written = WriteTimeOf(tree.Path(L"src\\loose.txt"));
        const TransferResult sent = SendToTheTrash(tree, {L"src\\Folder", L"src\\loose.txt"});
        EXPECT_EQ(UndoName(sent.undo.kind), L"Delete");
        ASSERT_EQ(sent.undo.steps.size(), 2u);
        EXPECT_EQ(sent.undo.steps[0].from, tree.Path(L"src\\Folder"));
        EXPECT_TRUE(sent.undo.steps[0].made.folder);
        EXPECT_EQ(sent.undo.steps[1].from, tree.Path(L"src\\loose.txt"));
        EXPECT_EQ(sent.undo.steps[1].made.size, 5u);
        ASSERT_EQ(TrashRecordsOf(shell_fixture::LeafOf(tree.Root())).size(), 2u) << "not in the Trash";

        TransferFaultScope fault([&](TransferCall call, const std::wstring&) -> DWORD {
            return shellFails && call == TransferCall::RestoreFromTrash ? ERROR_NOT_SUPPORTED : 0;
        });
        const TransferResult undone = UndoToEnd(sent.undo);
        EXPECT_TRUE(undone.Whole()) << Names(undone.failed);
        EXPECT_EQ(undone.itemsDone, 2u);
        EXPECT_EQ(TreeOf(tree.Path(L"src")), before);
        const FILETIME back = WriteTimeOf(tree.Path(L"src\\loose.txt"));
        EXPECT_EQ(CompareFileTime(&written, &back), 0) << "not the file that went";
        EXPECT_TRUE(TrashRecordsOf(shell_fixture::LeafOf(tree.Root())).empty()) << "left in the Trash too";
    }
}

// An older item sent from the same place is another item: it stays in the Trash when the one that went
// is gone from it, and comes back with the undo of its own delete, into its folder made again.
TEST(TransferUndo, TheItemThatComesBackIsTheOneThatWentAndItsFolderIsMadeAgain) {
    TempTree tree;
    TrashLeftovers leftovers(tree.Root());
    tree.AddFolder(L"src");
    tree.AddFolder(L"src\\Sub");
    tree.AddFile(L"src\\Sub\\same.txt", "older");
    TransferResult first = SendToTheTrash(tree, {L"src\\Sub\\same.txt"});
    ASSERT_EQ(first.undo.steps.size(), 1u);
    // The first went an hour ago, as its record says: the Trash keeps the time to the minute.
    std::vector<TrashRecord> records = TrashRecordsOf(shell_fixture::LeafOf(tree.Root()));
    ASSERT_EQ(records.size(), 1u);
    {
        FILE* out = _wfopen(records[0].info.c_str(), L"wb");
        ASSERT_NE(out, nullptr);
        const FILETIME utc = shell_fixture::HourAgo();
        FILETIME local{};
        SYSTEMTIME then{};
        FileTimeToLocalFileTime(&utc, &local);
        FileTimeToSystemTime(&local, &then);
        std::fprintf(out, "[Trash Info]\n%s\nDeletionDate=%04d-%02d-%02dT%02d:%02d:%02d\n",
                     records[0].path.c_str(), then.wYear, then.wMonth, then.wDay, then.wHour, then.wMinute,
                     then.wSecond);
        std::fclose(out);
        first.undo.steps[0].sent = utc;
    }
    tree.AddFile(L"src\\Sub\\same.txt", "newer");
    const TransferResult second = SendToTheTrash(tree, {L"src\\Sub\\same.txt"});
    ASSERT_TRUE(RemoveDirectoryW(tree.Path(L"src\\Sub").c_str()));
    for (const TrashRecord& record : TrashRecordsOf(shell_fixture::LeafOf(tree.Root())))
        if (record.info != records[0].info) EraseFromTrash(record);

    const TransferResult refused = UndoToEnd(second.undo);
    ASSERT_EQ(refused.failed.size(), 1u);
    EXPECT_NE(U8(refused.failed[0].reason).find("not in the Trash"), std::string::npos);
    EXPECT_FALSE(There(tree.Path(L"src\\Sub\\same.txt"))) << "the older one came back in its stead";
    const TransferResult older = UndoToEnd(first.undo);
    EXPECT_TRUE(older.Whole()) << Names(older.failed);
    EXPECT_EQ(ContentsOf(tree.Path(L"src\\Sub\\same.txt")), "older");
}

// Nothing is overwritten: an item whose place is taken since stays in the Trash, one emptied from it is
// named, and the rest comes back.
TEST(TransferUndo, AnItemWhosePlaceIsTakenOrThatIsNoLongerInTheTrashStaysAndIsNamed) {
    TempTree tree;
    TrashLeftovers leftovers(tree.Root());
    AddSources(tree);
    tree.AddFile(L"src\\emptied.txt", "emptied");
    const auto folder = TreeOf(tree.Path(L"src\\Folder"));
    const TransferResult sent =
        SendToTheTrash(tree, {L"src\\loose.txt", L"src\\Folder", L"src\\emptied.txt"});
    tree.AddFile(L"src\\loose.txt", "a new one");
    std::vector<TrashRecord> records = TrashRecordsOf(shell_fixture::LeafOf(tree.Root()));
    const auto emptied = std::find_if(records.begin(), records.end(), [](const TrashRecord& record) {
        return record.path.size() > 12 && record.path.rfind("/emptied.txt") == record.path.size() - 12;
    });
    ASSERT_NE(emptied, records.end());
    EraseFromTrash(*emptied);

    const TransferResult undone = UndoToEnd(sent.undo);
    ASSERT_EQ(undone.failed.size(), 2u) << Names(undone.failed);
    EXPECT_EQ(undone.itemsDone, 1u);
    std::map<std::wstring, std::string> reasons;
    for (const ItemProblem& problem : undone.failed) reasons[problem.path] = U8(problem.reason);
    EXPECT_NE(reasons[tree.Path(L"src\\loose.txt")].find("taken"), std::string::npos) << Names(undone.failed);
    EXPECT_NE(reasons[tree.Path(L"src\\emptied.txt")].find("not in the Trash"), std::string::npos)
        << Names(undone.failed);
    EXPECT_EQ(ContentsOf(tree.Path(L"src\\loose.txt")), "a new one");
    EXPECT_FALSE(There(tree.Path(L"src\\emptied.txt")));
    EXPECT_EQ(TreeOf(tree.Path(L"src\\Folder")), folder);
    records = TrashRecordsOf(shell_fixture::LeafOf(tree.Root()));
    ASSERT_EQ(records.size(), 1u) << "the one whose place is taken stays in the Trash";
    EXPECT_EQ(ContentsOf(records[0].item), "loose");
}

TEST(TransferUndo, APermanentDeleteHasNoUndo) {
    TempTree tree;
    AddSources(tree);
    const TransferResult deleted = RunToEnd({TransferKind::Delete, {tree.Path(L"src\\loose.txt")}, L""});
    EXPECT_TRUE(deleted.Whole());
    EXPECT_TRUE(deleted.undo.Empty());
}

} // namespace
