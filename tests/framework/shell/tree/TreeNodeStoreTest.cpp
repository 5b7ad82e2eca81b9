// The folder tree's nodes without a window: a re-read merged into them keeps the nodes of the folders
// still there (with what was read below them), adds nodes for new folders and lets those of folders gone
// leave with everything below them; a renamed node forgets what was read of its old self; a folder is
// found only through nodes whose folders were read.
#include "support/ShellFixture.h"

#include "core/shell_folder.h"
#include "error.h"
#include "tree/node_merge.h"
#include "tree/tree_node_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace shell_fixture;

namespace {

std::unique_ptr<TShellFolder> FolderAt(const std::wstring& path) {
    return TShellFolder::FromPidl(PidlOf(path));
}

std::vector<std::wstring> NamesOf(const std::vector<TTreeNode*>& nodes) {
    std::vector<std::wstring> names;
    for (TTreeNode* node : nodes) names.push_back(LeafOf(node->Data()->PathName()));
    return names;
}

// The folders now in `parent`, in the shell's order, merged into its nodes as the tree does on a re-read.
TreeNodeStore::Merged Reread(TreeNodeStore& store, TTreeNode* parent, const TempTree& disk,
                             const std::vector<std::wstring>& namesNow) {
    std::vector<std::unique_ptr<TShellFolder>> now;
    for (const std::wstring& name : namesNow) now.push_back(FolderAt(disk.Path(name)));
    std::vector<const TShellFolder*> shown, read;
    for (TTreeNode* child : parent->Children()) shown.push_back(child->Data());
    for (const auto& folder : now) read.push_back(folder.get());
    IShellFolder* shell = parent->Data()->ShellFolder();
    const NodeMerge merge = MergeNodes(
        shown, read,
        [shell](const TShellFolder* a, const TShellFolder* b) {
            return CompareItems(shell, a->RelativeID(), b->RelativeID());
        },
        [](const TShellFolder* a, const TShellFolder* b) { return a->AbsoluteID().Equals(b->AbsoluteID()); });
    return store.ApplyMerge(parent, merge, std::move(now));
}

struct Nodes {
    TempTree disk;
    TreeNodeStore store;
    TTreeNode *root = nullptr, *alpha = nullptr, *beta = nullptr, *gamma = nullptr, *inner = nullptr;

    Nodes() {
        for (const wchar_t* name : {L"alpha", L"beta", L"gamma", L"beta\\inner"}) disk.AddFolder(name);
        root = store.Reset(FolderAt(disk.Root()));
        alpha = store.Add(root, FolderAt(disk.Path(L"alpha")));
        beta = store.Add(root, FolderAt(disk.Path(L"beta")));
        gamma = store.Add(root, FolderAt(disk.Path(L"gamma")));
        inner = store.Add(beta, FolderAt(disk.Path(L"beta\\inner")));
        root->loaded = beta->loaded = true;
    }
};

} // namespace

TEST(TreeNodeStore, ARereadKeepsTheNodesStillThereAddsNewOnesAndTheGoneLeaveWithWhatIsBelowThem) {
    Nodes t;
    ASSERT_EQ(t.store.Count(), 5u);
    const AbsolutePidl gamma = PidlOf(t.disk.Path(L"gamma"));
    TempTree::RemoveAll(t.disk.Path(L"gamma"));
    t.disk.AddFolder(L"delta");

    const TreeNodeStore::Merged merged = Reread(t.store, t.root, t.disk, {L"alpha", L"beta", L"delta"});

    EXPECT_EQ(NamesOf(t.root->Children()), (std::vector<std::wstring>{L"alpha", L"beta", L"delta"}));
    EXPECT_EQ(merged.kept, (std::vector<TTreeNode*>{t.alpha, t.beta})) << "the very nodes, not copies";
    ASSERT_EQ(merged.added.size(), 1u);
    EXPECT_EQ(merged.added[0]->Parent(), t.root);
    EXPECT_EQ(merged.gone, (std::vector<TTreeNode*>{t.gamma}));
    EXPECT_EQ(t.beta->Children(), (std::vector<TTreeNode*>{t.inner}))
        << "a kept node keeps what was read below it";
    EXPECT_EQ(t.store.NodeOf(PidlOf(t.disk.Path(L"beta\\inner"))), t.inner);
    EXPECT_EQ(t.store.NodeOf(gamma), nullptr) << "the gone are no one's child";

    // The window lets go of a gone node first; then the store removes it.
    t.store.Remove(t.gamma);
    EXPECT_EQ(t.store.Count(), 5u) << "gamma gone, delta added";

    t.store.Remove(t.beta);
    EXPECT_EQ(t.store.Count(), 3u) << "beta leaves with the node below it";
    EXPECT_EQ(NamesOf(t.root->Children()), (std::vector<std::wstring>{L"alpha", L"delta"}));
    EXPECT_THROW(t.store.Remove(t.root), Exception) << "the top node stays";
}

TEST(TreeNodeStore, ARenamedNodeForgetsWhatWasReadOfItsOldSelf) {
    Nodes t;
    t.beta->image = t.beta->openImage = 3;
    t.beta->hasChildren = 1;
    ASSERT_EQ(t.beta->Text(), L"beta");
    ASSERT_TRUE(MoveFileW(t.disk.Path(L"beta").c_str(), t.disk.Path(L"bravo").c_str()));

    const AbsolutePidl renamed = PidlOf(t.disk.Path(L"bravo"));
    t.store.ShowInstead(t.beta, renamed.Last());

    EXPECT_EQ(t.beta->Data()->PathName(), t.disk.Path(L"bravo"));
    EXPECT_EQ(t.beta->Text(), L"bravo");
    EXPECT_TRUE(t.beta->Children().empty()) << "the nodes below named it by its old path";
    EXPECT_FALSE(t.beta->ChildrenLoaded());
    EXPECT_EQ(t.beta->image, -1);
    EXPECT_EQ(t.beta->hasChildren, -1);
    EXPECT_EQ(t.store.Count(), 4u);
    EXPECT_EQ(t.store.NodeOf(renamed), t.beta);
}

TEST(TreeNodeStore, AFolderIsFoundOnlyThroughNodesWhoseFoldersWereRead) {
    Nodes t;
    t.beta->loaded = false;
    EXPECT_EQ(t.store.NodeOf(PidlOf(t.disk.Path(L"beta"))), t.beta);
    EXPECT_EQ(t.store.NodeOf(PidlOf(t.disk.Path(L"beta\\inner"))), nullptr)
        << "nothing below a node not read is shown";
    // Items parsed anew, not the nodes' own: their bytes need not match the nodes' lists.
    const AbsolutePidl alpha = PidlOf(t.disk.Path(L"alpha")), gamma = PidlOf(t.disk.Path(L"gamma"));
    EXPECT_EQ(t.store.ChildShowing(t.root, alpha.Last()), t.alpha);
    EXPECT_EQ(t.store.ChildShowing(t.root, gamma.Last()), t.gamma);
    t.disk.AddFolder(L"delta");
    EXPECT_EQ(t.store.ChildShowing(t.root, PidlOf(t.disk.Path(L"delta")).Last()), nullptr)
        << "no node shows a folder made after the nodes were read";
}
