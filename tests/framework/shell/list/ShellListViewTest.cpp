// The item list alone on a hidden form, with no tree: which items of a folder it lists and in which
// order (folders first, then the folder's own CompareIDs order), what it leaves out, what it does with
// a folder row opened, and a listing that a newer one replaces before it is done.
#include "support/FakeNavigator.h"
#include "support/ShellFixture.h"

#include "list/shell_list_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <commctrl.h>
#include <windows.h>

#include <set>
#include <string>
#include <vector>

using namespace shell_fixture;

namespace {

// The names the file system gives for a folder's entries, by kind.
struct OnDisk {
    std::set<std::wstring> folders, files, hiddenFolders, hiddenFiles;
    explicit OnDisk(const std::wstring& path) {
        for (const DiskEntry& entry : EntriesOnDisk(path)) {
            if (entry.hidden) (entry.folder ? hiddenFolders : hiddenFiles).insert(entry.name);
            else (entry.folder ? folders : files).insert(entry.name);
        }
    }
};

std::set<std::wstring> Joined(const std::set<std::wstring>& a, const std::set<std::wstring>& b) {
    std::set<std::wstring> all = a;
    all.insert(b.begin(), b.end());
    return all;
}

class ShellListView : public ::testing::Test {
protected:
    ShellListView() {
        list->OnListed = [this](TObject*) { ++listed; };
    }

    // Lists the folder and waits until it is listed.
    void Show(const std::wstring& path) {
        list->ShowFolder(PidlOf(path));
        ASSERT_TRUE(PumpUntil([&] { return !list->Listing(); })) << "still listing " << U8(path);
    }

    std::vector<std::wstring> Rows() const {
        std::vector<std::wstring> rows;
        for (int i = 0; i < list->ItemCount(); ++i) rows.push_back(list->ItemName(i));
        return rows;
    }

    std::wstring ShownText(int row) const { return shell_fixture::ShownText(list->Handle(), row); }

    ExceptionLog errors;
    TempTree files;
    LonePane<TShellListView> host;
    TShellListView* list = host.pane;
    int listed = 0;
};

TEST_F(ShellListView, ListsFoldersFirstThenFilesInTheFoldersOwnOrderWithoutHiddenItems) {
    AddNamesThatSortHard(files);
    const OnDisk disk(files.Root());
    ASSERT_TRUE(disk.hiddenFolders.count(L"Hidden Folder") && disk.hiddenFiles.count(L"hidden.txt"));
    Show(files.Root());
    ASSERT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
    EXPECT_EQ(listed, 1);

    const std::vector<std::wstring> rows = Rows();
    ASSERT_EQ(list->FolderCount(), int(disk.folders.size()));
    EXPECT_EQ(std::set<std::wstring>(rows.begin(), rows.begin() + list->FolderCount()), disk.folders);
    EXPECT_EQ(std::set<std::wstring>(rows.begin() + list->FolderCount(), rows.end()), disk.files);
    ASSERT_EQ(rows.size(), disk.folders.size() + disk.files.size()) << "a name is listed twice";
    EXPECT_EQ(ListView_GetItemCount(list->Handle()), list->ItemCount()) << "the window was not told the rows";

    // The order within each group is the folder's own, asked of a folder object of the test's own for
    // every neighbouring pair. Not "strictly before": Wine calls the two CJK names equal, and then
    // either order is the folder's.
    std::unique_ptr<TShellFolder> folder = TShellFolder::FromPidl(PidlOf(files.Root()));
    IShellFolder* shell = folder->ShellFolder();
    for (int i = 0; i + 1 < list->ItemCount(); ++i) {
        if (i + 1 == list->FolderCount()) continue; // folders before files, whatever the names
        EXPECT_LE(CompareItems(shell, list->ItemID(i), list->ItemID(i + 1)), 0)
            << "rows " << i << " and " << i + 1 << ": " << U8(rows[i]) << " / " << U8(rows[i + 1]);
    }
    for (int i = 0; i < list->ItemCount(); ++i)
        EXPECT_EQ(U8(ShownText(i)), U8(rows[i])) << "row " << i << " is shown by another name";
}

TEST_F(ShellListView, ShowsTheKindsOfItemsItIsAskedFor) {
    AddNamesThatSortHard(files);
    const OnDisk disk(files.Root());
    const std::set<std::wstring> none;
    struct Case {
        const char* what;
        TShellObjectTypes types;
        std::set<std::wstring> folders, files;
    };
    const Case cases[] = {
        {"folders and files", otFolders | otNonFolders, disk.folders, disk.files},
        {"folders only", otFolders, disk.folders, none},
        {"files only", otNonFolders, none, disk.files},
        {"hidden ones too", otFolders | otNonFolders | otHidden, Joined(disk.folders, disk.hiddenFolders),
         Joined(disk.files, disk.hiddenFiles)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list->SetObjectTypes(c.types);
        Show(files.Root());
        const std::vector<std::wstring> rows = Rows();
        ASSERT_EQ(list->FolderCount(), int(c.folders.size()));
        EXPECT_EQ(std::set<std::wstring>(rows.begin(), rows.begin() + list->FolderCount()), c.folders);
        EXPECT_EQ(std::set<std::wstring>(rows.begin() + list->FolderCount(), rows.end()), c.files);
        EXPECT_EQ(rows.size(), c.folders.size() + c.files.size());
    }
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

// With no tree to ask, a folder row opened is listed in place, from a call or from the Enter key.
TEST_F(ShellListView, OpensAFolderRowInPlaceWithoutATree) {
    files.AddFolder(L"Outer");
    files.AddFolder(L"Outer\\Inner");
    files.AddFile(L"Outer\\inside.txt", "x");
    files.AddFile(L"outside.txt", "x");
    struct Case {
        const char* how;
        void (*open)(TShellListView& pane, int row);
    };
    const Case cases[] = {
        {"OpenItem", [](TShellListView& pane, int row) { pane.OpenItem(row); }},
        {"Enter on the selected row",
         [](TShellListView& pane, int row) {
             ListView_SetItemState(pane.Handle(), row, LVIS_SELECTED | LVIS_FOCUSED,
                                   LVIS_SELECTED | LVIS_FOCUSED);
             SendMessageW(pane.Handle(), WM_KEYDOWN, VK_RETURN, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Show(files.Root());
        std::vector<std::wstring> rows = Rows();
        ASSERT_EQ(rows, (std::vector<std::wstring>{L"Outer", L"outside.txt"}));
        listed = 0;
        c.open(*list, 0);
        ASSERT_TRUE(PumpUntil([&] { return listed == 1; })) << "the folder was not listed";
        EXPECT_EQ(U8(PathOf(list->RootFolder())), U8(files.Path(L"Outer")));
        EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"Inner", L"inside.txt"}));
        EXPECT_EQ(list->FolderCount(), 1);
    }
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

// A folder gone since it was shown: its listing fails, the list stays empty and says why once.
// A folder that is gone by the time it is listed: the list goes on to the nearest folder above it that
// is still there, and says so once.
TEST_F(ShellListView, AFolderGoneBeforeItIsListedSendsTheListToTheFolderAboveAndIsReportedOnce) {
    files.AddFolder(L"Doomed");
    files.AddFile(L"Doomed\\inside.txt", "x");
    files.AddFile(L"beside.txt", "x");
    const AbsolutePidl doomed = PidlOf(files.Path(L"Doomed"));
    Show(files.Path(L"Doomed"));
    ASSERT_EQ(list->ItemCount(), 1);
    TempTree::RemoveAll(files.Path(L"Doomed"));
    listed = 0;
    list->ShowFolder(doomed);
    ASSERT_TRUE(PumpUntil([&] { return listed == 2 && !list->Listing(); }));
    // Anything found while the rows are painted is in once the queue is empty.
    ASSERT_TRUE(PumpUntilQuiet());
    EXPECT_EQ(listed, 2) << "the failed listing and the one of the folder above are both done";
    EXPECT_EQ(U8(PathOf(list->RootFolder())), U8(files.Root()));
    EXPECT_EQ(list->ItemCount(), ListView_GetItemCount(list->Handle()));
    const std::vector<std::wstring> rows = Rows();
    EXPECT_NE(std::find(rows.begin(), rows.end(), L"beside.txt"), rows.end());
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_NE(errors.messages[0].find(L"Doomed"), std::wstring::npos) << U8(errors.messages[0]);
    EXPECT_NE(errors.messages[0].find(L"no longer there"), std::wstring::npos) << U8(errors.messages[0]);
}

// The first listing is replaced after a few of its slices (none at all, or some of its enumeration or
// sort): whatever it had read never reaches the rows, and only the newer one tells it is listed.
TEST_F(ShellListView, AListingReplacedByANewerOneNeverShowsItsRows) {
    files.AddFolder(L"big");
    for (int i = 0; i < 2500; ++i) files.AddFile(L"big\\item " + std::to_wstring(i) + L".txt");
    files.AddFolder(L"small");
    for (const wchar_t* name : {L"one.txt", L"two.txt", L"three.txt"})
        files.AddFile(std::wstring(L"small\\") + name);
    const std::wstring big = files.Path(L"big"), small = files.Path(L"small");
    const std::set<std::wstring> bigNames = OnDisk(big).files, smallNames = OnDisk(small).files;

    // Every row present belongs to the folder the list says it shows.
    auto rowsBelong = [&]() -> testing::AssertionResult {
        const std::wstring at = PathOf(list->RootFolder());
        const std::set<std::wstring>& own = at == big ? bigNames : smallNames;
        for (const std::wstring& row : Rows())
            if (!own.count(row))
                return testing::AssertionFailure() << "row " << U8(row) << " is not in " << U8(at);
        return testing::AssertionSuccess();
    };
    struct Case {
        std::wstring older, newer;
        const std::set<std::wstring>* expected;
    };
    const Case orders[] = {{big, small, &smallNames}, {small, big, &bigNames}};
    bool replacedMidway = false; // or no case caught the big folder's listing under way
    for (const Case& c : orders) {
        for (int slices : {0, 1, 2, 3, 5, 8}) {
            SCOPED_TRACE(U8(LeafOf(c.older)) + " replaced by " + U8(LeafOf(c.newer)) + " after " +
                         std::to_string(slices) + " messages");
            Show(files.Root());
            list->ShowFolder(PidlOf(c.older));
            // One message at a time: a pump that empties the queue would let the whole listing run.
            for (int i = 0; i < slices; ++i) {
                MSG message;
                if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) break;
                DispatchMessageW(&message);
                ASSERT_TRUE(rowsBelong());
            }
            replacedMidway |= c.older == big && list->Listing() && slices >= 2;
            listed = 0;
            list->ShowFolder(PidlOf(c.newer));
            EXPECT_EQ(list->ItemCount(), 0) << "the rows of the folder before stayed";
            testing::AssertionResult belong = testing::AssertionSuccess();
            ASSERT_TRUE(PumpUntil([&] {
                if (belong) belong = rowsBelong();
                return !list->Listing();
            }));
            EXPECT_TRUE(belong);
            ASSERT_TRUE(PumpUntilQuiet()) << "the older listing's slices still come";
            EXPECT_EQ(listed, 1) << "the older listing was told as listed, or the newer was not";
            EXPECT_EQ(U8(PathOf(list->RootFolder())), U8(c.newer));
            const std::vector<std::wstring> rows = Rows();
            EXPECT_EQ(std::set<std::wstring>(rows.begin(), rows.end()), *c.expected);
            EXPECT_EQ(rows.size(), c.expected->size());
        }
    }
    EXPECT_TRUE(replacedMidway);
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

} // namespace

// The list following a navigator (as it follows the tree in the program): it asks the navigator to move
// and moves only where it is told; after a command of its own it asks the navigator to have the folders
// read again, and it reads its folder again only when the navigator says that folder changed.
class ShellListViewFollowingANavigator : public ShellListView {
protected:
    ShellListViewFollowingANavigator() {
        files.AddFolder(L"Outer");
        files.AddFolder(L"Outer\\Inner");
        files.AddFile(L"outside.txt", "x");
        list->SetShellTreeView(&navigator);
        navigator.Tell(files.Root());
        EXPECT_TRUE(PumpUntil([&] { return listed == 1 && !list->Listing(); }));
    }
    ~ShellListViewFollowingANavigator() override { list->SetShellTreeView(nullptr); }

    bool Press(WPARAM key, bool alt = false) { return PressKey(*list, key, alt); }

    FakeNavigator navigator;
};

TEST_F(ShellListViewFollowingANavigator, AsksItsNavigatorToMoveAndGoesOnlyWhereItIsTold) {
    ASSERT_EQ(Rows(), (std::vector<std::wstring>{L"Outer", L"outside.txt"}));
    const std::wstring select = L"select " + files.Path(L"Outer");
    struct Case {
        const char* how;
        std::function<void()> move;
        std::wstring asked;
    };
    const Case cases[] = {
        {"OpenItem of a folder row", [&] { list->OpenItem(0); }, select},
        {"Enter on the selected folder row",
         [&] {
             ListView_SetItemState(list->Handle(), 0, LVIS_SELECTED | LVIS_FOCUSED,
                                   LVIS_SELECTED | LVIS_FOCUSED);
             SendMessageW(list->Handle(), WM_KEYDOWN, VK_RETURN, 1);
         },
         select},
        {"Backspace", [&] { EXPECT_TRUE(Press(VK_BACK)); },
         L"key " + std::to_wstring(VK_BACK) + L" not editing"},
        {"Alt+Left", [&] { EXPECT_TRUE(Press(VK_LEFT, true)); },
         L"key " + std::to_wstring(VK_LEFT) + L" not editing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        navigator.log.clear();
        c.move();
        ASSERT_TRUE(PumpUntilQuiet());
        EXPECT_EQ(navigator.log, std::vector<std::wstring>{c.asked});
        EXPECT_EQ(U8(PathOf(list->RootFolder())), U8(files.Root())) << "the list moved by itself";
        EXPECT_EQ(listed, 1);
    }
    navigator.Tell(files.Path(L"Outer"));
    ASSERT_TRUE(PumpUntil([&] { return listed == 2 && !list->Listing(); }));
    EXPECT_EQ(Rows(), std::vector<std::wstring>{L"Inner"});
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

TEST_F(ShellListViewFollowingANavigator, ReadsItsFolderAgainOnlyWhenTheNavigatorSaysItChanged) {
    struct Case {
        const char* what;
        std::vector<std::wstring> folders;
        bool all;
        bool readAgain;
    };
    const Case cases[] = {
        {"another folder", {files.Path(L"Outer")}, false, false},
        {"nothing", {}, false, false},
        {"the folder shown, among others", {files.Path(L"Outer"), files.Root()}, false, true},
        {"everything (F5)", {}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::wstring> shown = Rows();
        files.AddFile(L"new " + std::to_wstring(listed) + L" " + std::to_wstring(&c - cases) + L".txt", "x");
        const OnDisk disk(files.Root());
        const int before = listed;
        std::vector<AbsolutePidl> folders;
        for (const std::wstring& path : c.folders) folders.push_back(PidlOf(path));
        navigator.listener->Reread(folders, c.all);
        ASSERT_TRUE(PumpUntil([&] { return !list->Listing(); }));
        ASSERT_TRUE(PumpUntilQuiet());
        EXPECT_EQ(listed, before + (c.readAgain ? 1 : 0));
        if (c.readAgain) {
            EXPECT_EQ(Rows().size(), disk.folders.size() + disk.files.size());
        } else {
            EXPECT_EQ(Rows(), shown);
        }
    }
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

// F5 asks for everything to be read again; a command run here (a rename, which works or fails) asks for
// the folder shown and the folder it is in, and the list leaves the reading to the navigator.
TEST_F(ShellListViewFollowingANavigator, AfterACommandAsksTheNavigatorToReadTheFoldersAgain) {
    EXPECT_TRUE(Press(VK_F5));
    EXPECT_EQ(navigator.log, std::vector<std::wstring>{L"reread all"});
    const std::wstring parent = PathOf(TShellFolder::FromPidl(PidlOf(files.Root()).Parent()).get());
    const std::wstring changed = L"reread " + parent + L" " + files.Root();
    struct Case {
        const char* what;
        std::wstring to;
        size_t told;
    };
    const Case cases[] = {{"a rename that works", L"renamed.txt", 0}, {"a rename refused", L"Outer", 1}};
    std::wstring name = L"outside.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        navigator.log.clear();
        errors.Clear();
        ListView_SetItemState(list->Handle(), -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        ListView_SetItemState(list->Handle(), 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        ::SetFocus(list->Handle());
        ASSERT_TRUE(Press(VK_F2));
        HWND edit = ListView_GetEditControl(list->Handle());
        ASSERT_NE(edit, nullptr) << "F2 opened no edit box";
        SetWindowTextW(edit, c.to.c_str());
        SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
        SendMessageW(edit, WM_CHAR, L'\r', 0);
        ASSERT_TRUE(PumpUntilQuiet());
        EXPECT_EQ(navigator.log, std::vector<std::wstring>{changed});
        EXPECT_EQ(errors.messages.size(), c.told);
        EXPECT_EQ(listed, 1) << "the list read its folder again by itself";
        if (!c.told) name = c.to;
        EXPECT_EQ(list->ItemName(1), name) << "the row keeps its place under its new name";
    }
}

namespace {

std::vector<std::wstring> g_menuTexts;

// Runs inside the menu's modal loop: notes the texts of the menu's items ("-" a separator), and closes it.
void CALLBACK ReadMenu(HWND, UINT, UINT_PTR, DWORD) {
    HWND window = FindWindowW(L"#32768", nullptr);
    if (!window || !IsWindowVisible(window)) return;
    HMENU menu = HMENU(SendMessageW(window, MN_GETHMENU, 0, 0));
    g_menuTexts.clear();
    for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
        wchar_t text[128] = L"";
        GetMenuStringW(menu, UINT(i), text, 128, MF_BYPOSITION);
        std::wstring plain;
        for (const wchar_t* c = text; *c && *c != L'\t'; ++c)
            if (*c != L'&') plain += *c;
        MENUITEMINFOW item{sizeof(item)};
        item.fMask = MIIM_FTYPE;
        GetMenuItemInfoW(menu, UINT(i), TRUE, &item);
        g_menuTexts.push_back((item.fType & MFT_SEPARATOR) ? L"-" : plain);
    }
    EndMenu();
}

} // namespace

// The menu of the list's background, as the README tells it: the list's own View, Sort by and Refresh
// first, then the folder's own items (Paste among them), New and last Properties.
TEST_F(ShellListView, TheBackgroundMenuHasTheListsOwnItemsFirstAndPropertiesLast) {
    Show(files.Root());
    g_menuTexts.clear();
    UINT_PTR timer = SetTimer(nullptr, 0, 200, ReadMenu);
    SendMessageW(list->Handle(), WM_CONTEXTMENU, WPARAM(list->Handle()), LPARAM(-1));
    KillTimer(nullptr, timer);
    std::wstring shown;
    for (const std::wstring& text : g_menuTexts) shown += (shown.empty() ? L"" : L", ") + text;
    SCOPED_TRACE("the menu: " + U8(shown));
    ASSERT_GE(g_menuTexts.size(), 6u);
    EXPECT_EQ(std::vector<std::wstring>(g_menuTexts.begin(), g_menuTexts.begin() + 4),
              (std::vector<std::wstring>{L"View", L"Sort by", L"Refresh", L"-"}));
    EXPECT_NE(std::find(g_menuTexts.begin(), g_menuTexts.end(), L"Paste"), g_menuTexts.end());
    EXPECT_EQ(g_menuTexts.back(), L"Properties");
    EXPECT_EQ(g_menuTexts[g_menuTexts.size() - 3], L"New");
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}
