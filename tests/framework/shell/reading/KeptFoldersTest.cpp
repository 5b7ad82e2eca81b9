// The folders that a whole listing of a directory found, taken by a node of that folder instead of
// reading the directory again while the directory is unchanged: proved by a folder made behind the
// listing's back with the directory's write time put back, which a node that takes the kept folders
// does not show. Anything else reads the disk: a directory written since, one written just before it
// was listed, another choice of hidden folders, a reading that does not take them (F5's), a second node.
#include "support/ShellFixture.h"

#include "core/shell_folder.h"
#include "form.h"
#include "list/shell_list_view.h"
#include "reading/child_folder_reader.h"
#include "reading/folder_listing.h"
#include "reading/kept_folders.h"
#include "tree/shell_tree_view.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace shell_fixture;

namespace {

const double kNoDeadline = std::numeric_limits<double>::infinity();

// The list's whole listing of the folder, its folders kept as the list keeps them.
void ListAndKeep(KeptFolders& kept, const std::wstring& path, bool withHidden) {
    std::unique_ptr<TShellFolder> folder = TShellFolder::FromPidl(PidlOf(path));
    FolderListing::Options options;
    options.types = otFolders | otNonFolders | (withHidden ? otHidden : 0);
    FolderListing listing(*folder, nullptr, options);
    while (!listing.Step(kNoDeadline)) {} // binding is a step of its own
    listing.KeepFolders(kept);
}

// The folders a node's reading gives, by name.
std::vector<std::wstring> NodeFolders(KeptFolders& kept, const std::wstring& path, bool withHidden,
                                      bool takesKept) {
    std::unique_ptr<TShellFolder> folder = TShellFolder::FromPidl(PidlOf(path));
    ChildFolderReader reader(*folder, nullptr, withHidden, takesKept ? &kept : nullptr);
    EXPECT_TRUE(reader.Step(kNoDeadline));
    reader.TakeFolders();
    return reader.TakePlainNames();
}

using Names = std::vector<std::wstring>;

TEST(KeptFolders, ANodeTakesWhatTheListingFoundOnlyWhileTheDirectoryIsUnchanged) {
    TempTree tree;
    tree.AddFolder(L"a");
    tree.AddFolder(L"b");
    tree.AddFolder(L"hidden", true);
    tree.AddFile(L"file.txt", "x");
    const std::wstring root = tree.Root();
    const FILETIME old = HourAgo();
    KeptFolders kept;
    ASSERT_TRUE(SetWriteTime(root, old));

    // Unchanged: the node takes the kept folders (the one made behind the listing's back, with the
    // write time put back, is not among them), once; the next node reads the disk.
    ListAndKeep(kept, root, false);
    tree.AddFolder(L"c");
    ASSERT_TRUE(SetWriteTime(root, old));
    EXPECT_EQ(NodeFolders(kept, root, false, true), (Names{L"a", L"b"}));
    EXPECT_EQ(NodeFolders(kept, root, false, true), (Names{L"a", L"b", L"c"}));

    // A reading that does not take them (F5's) reads the disk; a node still takes them after it.
    ListAndKeep(kept, root, false);
    tree.AddFolder(L"d");
    ASSERT_TRUE(SetWriteTime(root, old));
    EXPECT_EQ(NodeFolders(kept, root, false, false), (Names{L"a", L"b", L"c", L"d"}));
    EXPECT_EQ(NodeFolders(kept, root, false, true), (Names{L"a", L"b", L"c"}));

    // Written since (a folder made, the time left as it is): the disk is read.
    ListAndKeep(kept, root, false);
    tree.AddFolder(L"e");
    EXPECT_EQ(NodeFolders(kept, root, false, true), (Names{L"a", L"b", L"c", L"d", L"e"}));

    // Kept without the hidden folders, asked with them: the disk is read.
    ASSERT_TRUE(SetWriteTime(root, old));
    ListAndKeep(kept, root, false);
    tree.AddFolder(L"f");
    ASSERT_TRUE(SetWriteTime(root, old));
    EXPECT_EQ(NodeFolders(kept, root, true, true), (Names{L"a", L"b", L"c", L"d", L"e", L"f", L"hidden"}));

    // Written just before the listing began: nothing is kept, since a change within the same step of a
    // coarse clock would leave the write time as it was.
    tree.AddFolder(L"g");
    const FILETIME justBefore = WriteTimeOf(root);
    ListAndKeep(kept, root, false);
    tree.AddFolder(L"h");
    ASSERT_TRUE(SetWriteTime(root, justBefore));
    EXPECT_EQ(NodeFolders(kept, root, false, true), (Names{L"a", L"b", L"c", L"d", L"e", L"f", L"g", L"h"}));
}

// The list that follows a tree leaves what it read with that tree, whose node of the folder then opens
// without reading the directory; another tree, which the list does not follow, reads the disk.
TEST(KeptFolders, TheListLeavesWhatItReadWithTheTreeItFollows) {
    TempTree files;
    files.AddFolder(L"a");
    files.AddFolder(L"b");
    files.AddFile(L"file.txt", "x");
    const FILETIME old = HourAgo();
    ASSERT_TRUE(SetWriteTime(files.Root(), old));

    auto form = std::make_unique<TForm>(nullptr);
    auto* tree = new TShellTreeView(form.get());
    auto* list = new TShellListView(form.get());
    for (TWinControl* pane : std::initializer_list<TWinControl*>{tree, list}) pane->SetParent(form.get());
    tree->SetAlign(alLeft);
    list->SetAlign(alClient);
    tree->SelectWithinMs = tree->OpenNodeWithinMs = std::numeric_limits<double>::infinity();
    form->HandleNeeded();
    list->SetShellTreeView(tree);
    LonePane<TShellTreeView> other;
    other.pane->SelectWithinMs = other.pane->OpenNodeWithinMs = std::numeric_limits<double>::infinity();

    ASSERT_TRUE(tree->SelectFolder(PidlOf(files.Root())));
    ASSERT_TRUE(PumpUntil([&] { return !list->Listing() && list->ItemCount() == 3; }));
    files.AddFolder(L"c");
    ASSERT_TRUE(SetWriteTime(files.Root(), old));
    // The folders of the node selected, once opened.
    auto opened = [](TShellTreeView* pane) {
        Names names;
        TTreeNode* node = pane->Selected();
        if (!node) {
            ADD_FAILURE() << "no node selected";
            return names;
        }
        TreeView_Expand(pane->Handle(), pane->ItemOf(node), TVE_EXPAND);
        for (TTreeNode* child : node->Children()) names.push_back(child->Text());
        return names;
    };
    ASSERT_TRUE(other.pane->SelectFolder(PidlOf(files.Root())));
    EXPECT_EQ(opened(other.pane), (Names{L"a", L"b", L"c"}));
    EXPECT_EQ(opened(tree), (Names{L"a", L"b"}));
    list->SetShellTreeView(nullptr);
    form.reset();
}

} // namespace
