// The undo of what the transfer engine did, on the engine's thread: a copy's copies to the Trash, a
// move's items back, a rename back, an empty new folder removed; and what is refused, without
// overwriting anything, when an item changed or its old place is taken.
#include "commands/transfer/transfer_undo.h"
#include "TransferFixture.h"

namespace {

using namespace transfer_fixture;
using shell_fixture::TempTree;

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

TEST(TransferUndo, APermanentDeleteHasNoUndo) {
    TempTree tree;
    AddSources(tree);
    const TransferResult deleted = RunToEnd({TransferKind::Delete, {tree.Path(L"src\\loose.txt")}, L""});
    EXPECT_TRUE(deleted.Whole());
    EXPECT_TRUE(deleted.undo.Empty());
}

} // namespace
