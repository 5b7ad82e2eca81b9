// The folder tree alone on a hidden form, with no other pane: its root is the desktop, a node's folders
// are read when it is first opened (and only its folders, in the folder's own order, nothing hidden),
// SelectFolder opens the way to a folder and selects it or, for a folder it has no node for, clears the
// selection; the panes that follow it are told where it goes before OnChange runs.
#include "support/ShellFixture.h"

#include "tree/shell_tree_view.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <windows.h>

#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace shell_fixture;

namespace {

// A pane that follows the tree, as the location box and the list do: what it is told, in order, into a
// log that OnChange writes to as well.
class RecordingListener : public ShellFolderListener {
public:
    RecordingListener(std::vector<std::wstring>& log, std::wstring name)
        : m_log(log), m_name(std::move(name)) {}
    void FolderSelected(const TShellFolder& folder) override {
        m_log.push_back(m_name + L" told " + folder.PathName());
    }
    void NavigatorLinked(ShellNavigator*) override { m_log.push_back(m_name + L" linked"); }
    void NavigatorUnlinked() override { m_log.push_back(m_name + L" unlinked"); }

private:
    std::vector<std::wstring>& m_log;
    std::wstring m_name;
};

std::vector<std::string> Printable(const std::vector<std::wstring>& log) {
    std::vector<std::string> out;
    for (const std::wstring& line : log) out.push_back(U8(line));
    return out;
}

class ShellTreeView : public ::testing::Test {
protected:
    ShellTreeView() {
        // The way to a folder is read within the call, however long this machine takes: the tests of
        // the way read in slices ask for them.
        tree->SelectWithinMs = std::numeric_limits<double>::infinity();
        tree->OnChange = [this](TObject*, TTreeNode* node) {
            log.push_back(L"changed to " + (node ? node->Data()->PathName() : std::wstring(L"no node")));
        };
    }

    // What the tree window shows for a node: its text and whether it has a button, as the window asks.
    std::wstring ShownText(TTreeNode* node) const {
        return shell_fixture::ShownText(tree->Handle(), tree->ItemOf(node));
    }
    int ShownChildren(TTreeNode* node) const {
        TVITEMW item{};
        item.mask = TVIF_CHILDREN | TVIF_HANDLE;
        item.hItem = tree->ItemOf(node);
        TreeView_GetItem(tree->Handle(), &item);
        return item.cChildren;
    }
    bool Expanded(TTreeNode* node) const {
        return (TreeView_GetItemState(tree->Handle(), tree->ItemOf(node), TVIS_EXPANDED) & TVIS_EXPANDED) !=
               0;
    }
    TTreeNode* Child(TTreeNode* node, const std::wstring& name) const {
        for (TTreeNode* child : node->Children())
            if (child->Text() == name) return child;
        return nullptr;
    }
    // The node's children as the window orders them.
    std::vector<std::wstring> ShownNames(TTreeNode* node) const {
        std::vector<std::wstring> names;
        for (HTREEITEM item = TreeView_GetChild(tree->Handle(), tree->ItemOf(node)); item;
             item = TreeView_GetNextSibling(tree->Handle(), item))
            names.push_back(shell_fixture::ShownText(tree->Handle(), item));
        return names;
    }
    std::vector<std::wstring> Names(TTreeNode* node) const {
        std::vector<std::wstring> names;
        for (TTreeNode* child : node->Children()) names.push_back(child->Text());
        return names;
    }

    // The children of node are in the order the folder itself gives, asked of it for each neighbouring
    // pair (equal names, as Wine calls the two CJK ones, may come either way).
    void ExpectInTheFoldersOrder(TTreeNode* node) const {
        IShellFolder* folder = node->Data()->ShellFolder();
        const std::vector<TTreeNode*>& children = node->Children();
        for (size_t i = 0; i + 1 < children.size(); ++i)
            EXPECT_LE(CompareItems(folder, children[i]->Data()->RelativeID(),
                                   children[i + 1]->Data()->RelativeID()),
                      0)
                << U8(children[i]->Text()) << " / " << U8(children[i + 1]->Text());
    }

    ExceptionLog errors;
    TempTree files;
    // Before the tree, which tells its followers when it goes.
    std::vector<std::wstring> log;
    RecordingListener follower{log, L"follower"};
    LonePane<TShellTreeView> host;
    TShellTreeView* tree = host.pane;
};

TEST_F(ShellTreeView, RootIsTheDesktopOpenAndSelectedWithTheDesktopsFolders) {
    TTreeNode* root = tree->RootNode();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->Data()->AbsoluteID().IsDesktop());
    EXPECT_EQ(tree->Selected(), root);
    EXPECT_EQ(root->Parent(), nullptr);
    EXPECT_EQ(TreeView_GetRoot(tree->Handle()), tree->ItemOf(root)) << "the desktop is the one top node";
    EXPECT_EQ(TreeView_GetNextSibling(tree->Handle(), tree->ItemOf(root)), nullptr);
    EXPECT_EQ(U8(ShownText(root)), U8(TShellFolder::Desktop()->DisplayName()));
    EXPECT_TRUE(Expanded(root));
    ASSERT_TRUE(root->ChildrenLoaded());

    // The desktop's folders as the shell itself lists them, each once.
    std::unique_ptr<TShellFolder> desktop = TShellFolder::Desktop();
    HRESULT hr = S_OK;
    std::set<std::wstring> expected;
    for (const ChildPidl& child : EnumerateSorted(desktop->ShellFolder(), nullptr, SHCONTF_FOLDERS, hr))
        expected.insert(desktop->Child(child.get())->DisplayName());
    ASSERT_FALSE(expected.empty());
    const std::vector<std::wstring> names = Names(root);
    EXPECT_EQ(std::set<std::wstring>(names.begin(), names.end()), expected);
    EXPECT_EQ(names.size(), expected.size());
    ExpectInTheFoldersOrder(root);
    for (TTreeNode* child : root->Children()) {
        EXPECT_EQ(child->Parent(), root);
        EXPECT_EQ(U8(ShownText(child)), U8(child->Text()));
        EXPECT_FALSE(child->ChildrenLoaded()) << U8(child->Text()) << " was read before it was opened";
    }
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

TEST_F(ShellTreeView, ANodesFoldersAreReadWhenItIsFirstOpenedInTheFoldersOrderWithoutHiddenOnes) {
    AddNamesThatSortHard(files);
    files.AddFolder(L"Alpha\\Inner");
    std::set<std::wstring> visibleFolders, hidden;
    for (const DiskEntry& entry : EntriesOnDisk(files.Root())) {
        if (entry.hidden) hidden.insert(entry.name);
        else if (entry.folder) visibleFolders.insert(entry.name);
    }
    ASSERT_TRUE(hidden.count(L"Hidden Folder"));

    // Selecting the folder reads the folders on the way to it, not the folder's own.
    ASSERT_TRUE(tree->SelectFolder(PidlOf(files.Root())));
    TTreeNode* node = tree->Selected();
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(node->ChildrenLoaded());
    EXPECT_TRUE(node->Children().empty());
    EXPECT_EQ(ShownChildren(node), 1) << "a folder with folders in it shows a button before it is opened";

    // Opened through the window, as a click on the button does. Read whole in that message however busy
    // the machine is: the time it may take is for a folder of thousands (the next test), and one of a
    // few dozen took more than its 40 ms while other tests ran beside this one.
    tree->OpenNodeWithinMs = 60000;
    TreeView_Expand(tree->Handle(), tree->ItemOf(node), TVE_EXPAND);
    ASSERT_TRUE(node->ChildrenLoaded());
    EXPECT_TRUE(Expanded(node));
    const std::vector<std::wstring> names = Names(node);
    EXPECT_EQ(std::set<std::wstring>(names.begin(), names.end()), visibleFolders)
        << "folders only, none hidden";
    EXPECT_EQ(names.size(), visibleFolders.size());
    ExpectInTheFoldersOrder(node);
    for (TTreeNode* child : node->Children()) {
        EXPECT_FALSE(child->ChildrenLoaded()) << U8(child->Text()) << " was read before it was opened";
        EXPECT_EQ(U8(ShownText(child)), U8(child->Text()));
    }

    // A folder with none: opened, it loses its button.
    TTreeNode* beta = Child(node, L"beta");
    ASSERT_NE(beta, nullptr);
    TreeView_Expand(tree->Handle(), tree->ItemOf(beta), TVE_EXPAND);
    EXPECT_TRUE(beta->ChildrenLoaded());
    EXPECT_TRUE(beta->Children().empty());
    EXPECT_EQ(ShownChildren(beta), 0);
    TTreeNode* alpha = Child(node, L"Alpha");
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(ShownChildren(alpha), 1);

    // Read once: a folder made since does not appear (the tree does not watch the disk).
    files.AddFolder(L"Made later");
    TreeView_Expand(tree->Handle(), tree->ItemOf(node), TVE_COLLAPSE);
    TreeView_Expand(tree->Handle(), tree->ItemOf(node), TVE_EXPAND);
    EXPECT_EQ(Child(node, L"Made later"), nullptr);
    EXPECT_EQ(node->Children().size(), visibleFolders.size());
    ASSERT_TRUE(PumpUntilQuiet()) << "the tree keeps asking to be painted";
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

TEST_F(ShellTreeView, SelectFolderOpensTheWayToItAndTellsTheFollowersBeforeOnChange) {
    AddNamesThatSortHard(files);
    files.AddFolder(L"Alpha\\Inner");
    files.AddFolder(L"Alpha\\Inner\\Deepest");
    tree->AddListener(&follower);
    ASSERT_EQ(Printable(log),
              (std::vector<std::string>{"follower linked",
                                        "follower told " + U8(TShellFolder::Desktop()->PathName())}))
        << "a new follower is told where the tree is";

    std::unique_ptr<TShellFolder> desktop = TShellFolder::Desktop();
    // The two CJK names read the same in the ANSI code page: the tree must tell them apart by their IDs.
    const std::wstring paths[] = {files.Root(),
                                  files.Path(L"Alpha\\Inner\\Deepest"),
                                  files.Path(L"日本語フォルダ"),
                                  files.Path(L"中文文件夹测试"),
                                  files.Path(L"Alpha"),
                                  desktop->PathName()};
    for (const std::wstring& path : paths) {
        SCOPED_TRACE(U8(path));
        log.clear();
        AbsolutePidl pidl = path == desktop->PathName() ? AbsolutePidl::Desktop() : PidlOf(path);
        ASSERT_TRUE(tree->SelectFolder(pidl));
        TTreeNode* node = tree->Selected();
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(node->Data()->AbsoluteID().Equals(pidl));
        EXPECT_EQ(U8(PathOf(tree->SelectedFolder())), U8(path));
        EXPECT_EQ(Printable(log),
                  (std::vector<std::string>{"follower told " + U8(path), "changed to " + U8(path)}));
        for (TTreeNode* up = node->Parent(); up; up = up->Parent())
            EXPECT_TRUE(Expanded(up)) << U8(up->Text()) << " on the way is not open";
        RECT shown{};
        EXPECT_TRUE(TreeView_GetItemRect(tree->Handle(), tree->ItemOf(node), &shown, TRUE))
            << "not scrolled into view";
    }

    // The folder selected already is told again (a follower whose listing failed tries anew), though
    // the selection does not change.
    log.clear();
    ASSERT_TRUE(tree->SelectFolder(AbsolutePidl::Desktop()));
    EXPECT_EQ(Printable(log), (std::vector<std::string>{"follower told " + U8(desktop->PathName())}));

    tree->RemoveListener(&follower);
    EXPECT_EQ(Printable(log).back(), "follower unlinked");
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

TEST_F(ShellTreeView, SelectFolderOfAFolderWithoutANodeClearsTheSelectionAndStillTellsTheFollowers) {
    AddNamesThatSortHard(files);
    ASSERT_TRUE(tree->SelectFolder(PidlOf(files.Root())));
    tree->ExpandNode(tree->Selected());
    const std::vector<FolderWithoutANode> cases = AddFoldersWithoutANode(files);
    tree->AddListener(&follower);

    // In a row: the first clears a selection, the ones after it find none to clear.
    for (const FolderWithoutANode& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        EXPECT_FALSE(tree->SelectFolder(PidlOf(c.path)));
        EXPECT_EQ(tree->Selected(), nullptr);
        EXPECT_EQ(tree->SelectedFolder(), nullptr);
        EXPECT_EQ(Printable(log),
                  (std::vector<std::string>{"follower told " + U8(c.path), "changed to no node"}));
    }

    // A folder with a node is selected again.
    log.clear();
    ASSERT_TRUE(tree->SelectFolder(PidlOf(files.Path(L"beta"))));
    EXPECT_EQ(U8(PathOf(tree->SelectedFolder())), U8(files.Path(L"beta")));
    EXPECT_EQ(Printable(log), (std::vector<std::string>{"follower told " + U8(files.Path(L"beta")),
                                                        "changed to " + U8(files.Path(L"beta"))}));
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

// The location box is told first, whenever it was linked: a user reads the box, then the list. Every
// follower is let go when it is unlinked or the tree goes.
TEST_F(ShellTreeView, TellsTheLocationBoxFirstAndLetsEveryFollowerGo) {
    const std::string desktop = U8(TShellFolder::Desktop()->PathName()), root = U8(files.Root());
    RecordingListener list(log, L"list"), combo(log, L"combo");
    tree->AddListener(&list);
    tree->SetShellComboBox(&combo);
    EXPECT_EQ(tree->ShellComboBox(), &combo);
    log.clear();
    ASSERT_TRUE(tree->SelectFolder(PidlOf(files.Root())));
    EXPECT_EQ(Printable(log),
              (std::vector<std::string>{"combo told " + root, "list told " + root, "changed to " + root}));

    log.clear();
    tree->SetShellComboBox(nullptr);
    tree->RemoveListener(&list);
    EXPECT_EQ(tree->ShellComboBox(), nullptr);
    ASSERT_TRUE(tree->SelectFolder(AbsolutePidl::Desktop()));
    EXPECT_EQ(Printable(log),
              (std::vector<std::string>{"combo unlinked", "list unlinked", "changed to " + desktop}));

    log.clear();
    {
        LonePane<TShellTreeView> other;
        other.pane->AddListener(&list);
        other.pane->SetShellComboBox(&combo);
    }
    EXPECT_EQ(Printable(log),
              (std::vector<std::string>{"list linked", "list told " + desktop, "combo linked",
                                        "combo told " + desktop, "combo unlinked", "list unlinked"}));
}

} // namespace

// A folder that takes longer to read than the message that opens its node may take (every folder, with
// no time allowed) is read a slice at a time: the node opens once all its folders are in, shown by their
// names, in the folder's order, and the window answers meanwhile.
TEST_F(ShellTreeView, ABigFolderIsReadASliceAtATimeAndItsNodeOpensWhenAllAreIn) {
    AddNamesThatSortHard(files);
    for (int i = 0; i < 2000; ++i) {
        files.AddFolder(L"Folder " + std::to_wstring(i));
        files.AddFile(L"File " + std::to_wstring(i) + L".txt");
    }
    std::set<std::wstring> visibleFolders;
    for (const DiskEntry& entry : EntriesOnDisk(files.Root()))
        if (entry.folder && !entry.hidden) visibleFolders.insert(entry.name);
    tree->OpenNodeWithinMs = 0;
    ASSERT_TRUE(tree->SelectFolder(PidlOf(files.Root())));
    TTreeNode* node = tree->Selected();
    ASSERT_NE(node, nullptr);

    TreeView_Expand(tree->Handle(), tree->ItemOf(node), TVE_EXPAND);
    EXPECT_FALSE(node->ChildrenLoaded());
    EXPECT_FALSE(Expanded(node)) << "opened before its folders were read";
    // A message posted after the opening comes before the reading is done.
    const UINT marker = WM_APP + 99;
    PostThreadMessageW(GetCurrentThreadId(), marker, 0, 0);
    bool markerWhileReading = false;
    const ULONGLONG giveUp = GetTickCount64() + 60000;
    while (!(node->ChildrenLoaded() && Expanded(node)) && GetTickCount64() < giveUp) {
        MSG message;
        if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            continue;
        }
        if (message.message == marker && !message.hwnd) markerWhileReading = !node->ChildrenLoaded();
        DispatchMessageW(&message);
    }
    ASSERT_TRUE(node->ChildrenLoaded() && Expanded(node));
    EXPECT_TRUE(markerWhileReading);
    const std::vector<std::wstring> names = Names(node);
    EXPECT_EQ(std::set<std::wstring>(names.begin(), names.end()), visibleFolders)
        << "folders only, none hidden";
    EXPECT_EQ(names.size(), visibleFolders.size());
    ExpectInTheFoldersOrder(node);
    for (TTreeNode* child : node->Children())
        EXPECT_EQ(U8(ShownText(child)), U8(child->Data()->DisplayName())) << "a name read with its entry";
    ASSERT_TRUE(PumpUntilQuiet());
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

// While a node is read a slice at a time, a folder selected inside it waits for its slices, and the tree
// read again meanwhile adds none of its folders twice.
// Opened late, after the user went to another node, it leaves the tree scrolled where the user is.
TEST_F(ShellTreeView, ANodeBeingReadIsWaitedForWhenSelectedInsideAndReadOnceWhenTheTreeIsReadAgain) {
    enum class Meanwhile { SelectInside, ReadTreeAgain, SelectParent };
    struct Case {
        const char* what;
        Meanwhile meanwhile;
    };
    const Case cases[] = {{"a folder inside it selected", Meanwhile::SelectInside},
                          {"the tree read again", Meanwhile::ReadTreeAgain},
                          {"the folder above it selected", Meanwhile::SelectParent}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempTree big;
        big.AddFolder(L"Big");
        for (int i = 0; i < 300; ++i) big.AddFolder(L"Big\\Folder " + std::to_wstring(i));
        tree->OpenNodeWithinMs = 0;
        ASSERT_TRUE(tree->SelectFolder(PidlOf(big.Path(L"Big"))));
        TTreeNode* node = tree->Selected();
        ASSERT_NE(node, nullptr);
        TreeView_Expand(tree->Handle(), tree->ItemOf(node), TVE_EXPAND);
        ASSERT_FALSE(node->ChildrenLoaded());
        if (c.meanwhile == Meanwhile::SelectInside) {
            ASSERT_TRUE(tree->SelectFolder(PidlOf(big.Path(L"Big\\Folder 250"))));
            EXPECT_TRUE(tree->Selecting()) << "the selection waits for the node's slices";
            ASSERT_TRUE(PumpUntil([&] { return !tree->Selecting(); }));
            EXPECT_TRUE(node->ChildrenLoaded());
            ASSERT_NE(tree->Selected(), nullptr);
            EXPECT_EQ(U8(tree->Selected()->Data()->PathName()), U8(big.Path(L"Big\\Folder 250")));
        } else if (c.meanwhile == Meanwhile::ReadTreeAgain) {
            tree->RereadAll();
            ASSERT_TRUE(PumpUntil([&] { return node->ChildrenLoaded() && Expanded(node); }));
        } else {
            TreeView_SelectItem(tree->Handle(), tree->ItemOf(node->Parent()));
            TreeView_EnsureVisible(tree->Handle(), tree->ItemOf(node->Parent()));
            HTREEITEM top = TreeView_GetFirstVisible(tree->Handle());
            ASSERT_TRUE(PumpUntil([&] { return node->ChildrenLoaded() && Expanded(node); }));
            EXPECT_EQ(TreeView_GetFirstVisible(tree->Handle()), top);
        }
        EXPECT_EQ(node->Children().size(), 300u);
        ExpectInTheFoldersOrder(node);
        ASSERT_TRUE(PumpUntilQuiet());
        EXPECT_EQ(node->Children().size(), 300u);
        EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
        tree->SelectFolder(AbsolutePidl::Desktop());
    }
}

// F5 reads the open nodes after the key's message, a slice at a time, from the root down: the nodes of
// folders made meanwhile go in at their places in the window, those of folders gone go, and an open
// node's own open children are read too.
TEST_F(ShellTreeView, F5ReadsTheOpenNodesAfterTheKeyAndPutsNewNodesInTheirPlaces) {
    for (const wchar_t* name : {L"b", L"d", L"d\\x", L"f"}) files.AddFolder(name);
    ASSERT_TRUE(tree->SelectFolder(PidlOf(files.Path(L"d"))));
    TTreeNode* d = tree->Selected();
    ASSERT_NE(d, nullptr);
    tree->ExpandNode(d);
    TTreeNode* root = d->Parent();
    ASSERT_EQ(ShownNames(root), (std::vector<std::wstring>{L"b", L"d", L"f"}));
    for (const wchar_t* name : {L"a", L"c", L"g", L"d\\y"}) files.AddFolder(name);
    TempTree::RemoveAll(files.Path(L"f"));

    tree->RereadAll();
    EXPECT_TRUE(tree->Rereading());
    EXPECT_EQ(Names(root), (std::vector<std::wstring>{L"b", L"d", L"f"}))
        << "nothing read in the key's message";
    ASSERT_TRUE(PumpUntil([&] { return !tree->Rereading(); }));
    const std::vector<std::wstring> now{L"a", L"b", L"c", L"d", L"g"};
    EXPECT_EQ(Names(root), now);
    EXPECT_EQ(ShownNames(root), now);
    EXPECT_EQ(ShownNames(d), (std::vector<std::wstring>{L"x", L"y"}));
    EXPECT_EQ(tree->Selected(), d);
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

// A folder selected through nodes not read yet, each read a slice at a time as a big folder's is:
// SelectFolder returns at once, and the selection lands when the last node on the way is in, told once.
// Another selection meanwhile ends the wait.
TEST_F(ShellTreeView, AFolderSelectedThroughNodesReadInSlicesIsSelectedWhenTheyAreIn) {
    for (const wchar_t* name : {L"One", L"One\\Two", L"One\\Two\\Three", L"Four", L"Four\\Five"})
        files.AddFolder(name);
    tree->SelectWithinMs = 0;
    const std::wstring target = files.Path(L"One\\Two\\Three");
    tree->AddListener(&follower);
    log.clear();
    ASSERT_TRUE(tree->SelectFolder(PidlOf(target)));
    EXPECT_TRUE(tree->Selecting());
    ASSERT_TRUE(PumpUntil([&] { return !tree->Selecting(); }));
    ASSERT_NE(tree->Selected(), nullptr);
    EXPECT_EQ(U8(tree->Selected()->Data()->PathName()), U8(target));
    EXPECT_EQ(Printable(log),
              (std::vector<std::string>{"follower told " + U8(target), "changed to " + U8(target)}));

    TTreeNode* three = tree->Selected();
    ASSERT_TRUE(tree->SelectFolder(PidlOf(files.Path(L"Four\\Five"))));
    ASSERT_TRUE(tree->Selecting());
    TreeView_SelectItem(tree->Handle(), tree->ItemOf(three->Parent())); // the user's click, say
    EXPECT_FALSE(tree->Selecting());
    ASSERT_TRUE(PumpUntilQuiet());
    EXPECT_EQ(tree->Selected(), three->Parent());

    // Nodes read but closed open past the selection's time a slice at a time, and then the folder is
    // selected.
    TTreeNode* one = three->Parent()->Parent();
    TreeView_Expand(tree->Handle(), tree->ItemOf(three->Parent()), TVE_COLLAPSE);
    TreeView_Expand(tree->Handle(), tree->ItemOf(one), TVE_COLLAPSE);
    ASSERT_TRUE(PumpUntilQuiet());
    log.clear();
    ASSERT_TRUE(tree->SelectFolder(PidlOf(target)));
    EXPECT_TRUE(tree->Selecting());
    EXPECT_FALSE(tree->IsExpanded(one)) << "the way opened in the selecting message";
    ASSERT_TRUE(PumpUntil([&] { return !tree->Selecting(); }));
    EXPECT_EQ(tree->Selected(), three);
    EXPECT_TRUE(tree->IsExpanded(one));
    EXPECT_TRUE(tree->IsExpanded(three->Parent()));
    EXPECT_EQ(Printable(log),
              (std::vector<std::string>{"follower told " + U8(target), "changed to " + U8(target)}));
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}
