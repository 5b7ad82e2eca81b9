// An in-place edit belongs to the item it was opened on. The list's editor used to stay open when the
// list moved to another folder, and what was typed then went to whatever row stood at the edited row's
// place: F2 on a file, a name typed, Alt+Left and Enter renamed a file of the folder gone back to; Alt+Up
// renamed the folder just left; a new folder's editor, open when the user went back, renamed the first
// folder of the other one as soon as the focus moved. Now a move finishes the edit for its own item (as
// Explorer commits an edit that is left), drops it when the item is gone, and an edit still to open is
// dropped when the user has gone elsewhere.
#include "support/ExceptionLog.h"
#include "support/MainWindow.h"

#include "application.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <windows.h>

#include <functional>
#include <set>
#include <string>

using namespace shell_fixture;

namespace {

class EditBelongsToItsItem : public ::testing::Test {
protected:
    void SetUp() override {
        files.AddFolder(L"a");
        files.AddFile(L"a\\zz-a.txt", "a");
        files.AddFolder(L"b");
        files.AddFile(L"b\\keep-b.txt", "b");
        files.AddFolder(L"b\\b-first");
        files.AddFolder(L"b\\b-second");
        files.AddFolder(L"empty");
        window = std::make_unique<MainWindow>();
        list = window->list;
        tree = window->tree;
    }

    std::set<std::wstring> OnDisk(const std::wstring& folder) const {
        std::set<std::wstring> names;
        for (const DiskEntry& entry : EntriesOnDisk(files.Path(folder))) names.insert(entry.name);
        return names;
    }
    // b was visited before a, so that Alt+Left goes back to it.
    void ShowAAfterB() {
        window->GoTo(files.Path(L"b"));
        window->GoTo(files.Path(L"a"));
    }
    // F2 on the list's row of that name, alone selected and focused: the list's editor.
    HWND EditRow(const std::wstring& name) {
        HWND handle = list->Handle();
        const int row = window->RowOf(name);
        EXPECT_GE(row, 0) << U8(name);
        ListView_SetItemState(handle, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        ListView_SetItemState(handle, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        ::SetFocus(handle);
        PressKey(*list, VK_F2);
        return ListView_GetEditControl(handle);
    }
    // A key as the user presses it in the window that has the focus: through the message loop, which
    // hands it to the panes' shortcuts first.
    static void PressInFocus(WPARAM key, bool alt = false) {
        HWND focus = GetFocus();
        ASSERT_NE(focus, nullptr);
        PostMessageW(focus, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, alt ? LPARAM(1) << 29 : 1);
        PostMessageW(focus, alt ? WM_SYSKEYUP : WM_KEYUP, key,
                     alt ? LPARAM(0xC0000001) | (LPARAM(1) << 29) : LPARAM(0xC0000001));
        Application->ProcessMessages();
    }
    void Settle() {
        ASSERT_TRUE(window->WaitListed());
        PumpUntilQuiet();
    }
    bool NoEditorOpen() const {
        return !ListView_GetEditControl(list->Handle()) && !TreeView_GetEditControl(tree->Handle());
    }
    // After the edit: Alt+D and a character typed into the location box, where the focus goes, as the
    // issue's user went on. A stray editor would have taken the focus leaving as its commit.
    void GoOnInTheLocationBox() {
        PressInFocus('D', true);
        Settle();
    }

    ExceptionLog errors;
    TempTree files;
    std::unique_ptr<MainWindow> window;
    TShellListView* list = nullptr;
    TShellTreeView* tree = nullptr;
};

TEST_F(EditBelongsToItsItem, AListEditLeftByAMoveRenamesItsOwnItemOrNothing) {
    struct Case {
        const char* what;
        std::function<void()> move; // with the editor open and "half.txt" typed
        bool itemGone = false;      // removed from outside before the move
    };
    const Case cases[] = {
        {"Alt+Left, back to b", [] { PressInFocus(VK_LEFT, true); }},
        {"Alt+Up, to the folder above a", [] { PressInFocus(VK_UP, true); }},
        {"the tree goes to b", [&] { tree->SelectFolder(PidlOf(files.Path(L"b"))); }},
        {"F5 in the tree reads the folder shown again", [&] { PressKey(*tree, VK_F5); }},
        {"the rows are put in another order", [&] { list->SortBy(0, true); }},
        {"the item is gone, then Alt+Left", [] { PressInFocus(VK_LEFT, true); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errors.Clear();
        ShowAAfterB();
        HWND edit = EditRow(L"zz-a.txt");
        ASSERT_NE(edit, nullptr);
        SetWindowTextW(edit, L"half.txt");
        if (c.itemGone) ASSERT_TRUE(DeleteFileW(files.Path(L"a\\zz-a.txt").c_str()));
        c.move();
        ASSERT_NO_FATAL_FAILURE(Settle());
        EXPECT_TRUE(NoEditorOpen());
        ASSERT_NO_FATAL_FAILURE(GoOnInTheLocationBox());

        const std::set<std::wstring> inA =
            c.itemGone ? std::set<std::wstring>{} : std::set<std::wstring>{L"half.txt"};
        EXPECT_EQ(OnDisk(L"a"), inA) << "the edit went to its own item, as Explorer commits an edit left";
        EXPECT_EQ(OnDisk(L"b"), (std::set<std::wstring>{L"b-first", L"b-second", L"keep-b.txt"}));
        EXPECT_EQ(OnDisk(L""), (std::set<std::wstring>{L"a", L"b", L"empty"}));
        EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
        EXPECT_EQ(window->PanesNotAtTheTreesFolder(), "");

        // As it was for the next case.
        if (!c.itemGone)
            ASSERT_TRUE(MoveFileW(files.Path(L"a\\half.txt").c_str(), files.Path(L"a\\zz-a.txt").c_str()));
        else files.AddFile(L"a\\zz-a.txt", "a");
        PumpUntilQuiet();
    }
}

TEST_F(EditBelongsToItsItem, ANewFoldersEditOpensOnlyInItsFolderAndGoesToItAlone) {
    struct Case {
        const char* what;
        bool waitForTheEditor; // Alt+Left once the editor shows, or at once after Ctrl+Shift+N
        std::wstring typed;    // into the editor before Alt+Left ("": nothing typed)
        std::wstring made;     // the new folder's name afterwards
    };
    const Case cases[] = {
        {"Alt+Left before the editor shows", false, L"", L"New Folder"},
        {"Alt+Left with the editor open", true, L"", L"New Folder"},
        {"Alt+Left with a name typed", true, L"Named", L"Named"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errors.Clear();
        window->GoTo(files.Path(L"b"));
        window->GoTo(files.Path(L"empty"));
        ::SetFocus(list->Handle());
        {
            HeldKey ctrl(VK_CONTROL), shift(VK_SHIFT);
            ASSERT_TRUE(PressKey(*list, 'N'));
        }
        if (c.waitForTheEditor) {
            ASSERT_TRUE(PumpUntil([&] { return ListView_GetEditControl(list->Handle()) != nullptr; }));
            if (!c.typed.empty()) SetWindowTextW(ListView_GetEditControl(list->Handle()), c.typed.c_str());
            PressInFocus(VK_LEFT, true);
        } else {
            ASSERT_TRUE(PressKey(*list, VK_LEFT, true));
        }
        ASSERT_NO_FATAL_FAILURE(Settle());
        EXPECT_EQ(window->PanesNotAt(files.Path(L"b")), "");
        EXPECT_TRUE(NoEditorOpen()) << "no editor opens in the folder gone to";
        ASSERT_NO_FATAL_FAILURE(GoOnInTheLocationBox());

        EXPECT_EQ(OnDisk(L"empty"), std::set<std::wstring>{c.made});
        EXPECT_EQ(OnDisk(L"b"), (std::set<std::wstring>{L"b-first", L"b-second", L"keep-b.txt"}));
        EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);

        TempTree::RemoveAll(files.Path(L"empty\\" + c.made));
        PumpUntilQuiet();
    }
}

TEST_F(EditBelongsToItsItem, ATreeEditLeftByAMoveRenamesItsOwnNodesFolderOrNothing) {
    struct Case {
        const char* what;
        std::function<void()> move; // with the node of a edited and "a2" typed
        bool folderGone = false;    // removed from outside before the move
    };
    const Case cases[] = {
        {"Alt+Left, back to b", [] { PressInFocus(VK_LEFT, true); }},
        {"another pane sends the tree to b", [&] { tree->SelectFolder(PidlOf(files.Path(L"b"))); }},
        {"F5 reads the nodes again", [&] { tree->RereadAll(); }},
        {"the folder is gone, then F5 removes its node", [&] { tree->RereadAll(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errors.Clear();
        ShowAAfterB();
        ::SetFocus(tree->Handle());
        ASSERT_TRUE(PressKey(*tree, VK_F2));
        HWND edit = TreeView_GetEditControl(tree->Handle());
        ASSERT_NE(edit, nullptr);
        SetWindowTextW(edit, L"a2");
        if (c.folderGone) TempTree::RemoveAll(files.Path(L"a"));
        c.move();
        ASSERT_NO_FATAL_FAILURE(Settle());
        EXPECT_TRUE(NoEditorOpen());
        ASSERT_NO_FATAL_FAILURE(GoOnInTheLocationBox());

        EXPECT_EQ(OnDisk(L""), c.folderGone ? (std::set<std::wstring>{L"b", L"empty"})
                                            : (std::set<std::wstring>{L"a2", L"b", L"empty"}));
        EXPECT_EQ(OnDisk(L"b"), (std::set<std::wstring>{L"b-first", L"b-second", L"keep-b.txt"}));
        if (!c.folderGone) EXPECT_EQ(OnDisk(L"a2"), std::set<std::wstring>{L"zz-a.txt"});
        if (c.folderGone) { // the folder shown went: that alone is told
            ASSERT_EQ(errors.messages.size(), 1u);
            EXPECT_NE(errors.messages[0].find(L"is no longer there"), std::wstring::npos)
                << U8(errors.messages[0]);
        } else {
            EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
        }
        EXPECT_EQ(window->PanesNotAtTheTreesFolder(), "");

        if (c.folderGone) {
            files.AddFolder(L"a");
            files.AddFile(L"a\\zz-a.txt", "a");
        } else {
            ASSERT_TRUE(MoveFileW(files.Path(L"a2").c_str(), files.Path(L"a").c_str()));
        }
        tree->RereadAll();
        ASSERT_NO_FATAL_FAILURE(Settle());
    }
}

} // namespace
