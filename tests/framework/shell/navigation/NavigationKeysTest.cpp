// Moving about with keys and mouse buttons: Backspace and Alt+Up to the parent, Alt+Left and Alt+Right
// and the mouse's back and forward buttons through the places visited, whichever pane made each move
// and whichever pane has the key; the tree keeps the history, so all three panes and the title agree.
#include "support/ExceptionLog.h"
#include "support/MainWindow.h"

#include "application.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

using namespace shell_fixture;

namespace {

// Each test gets a temp tree with A, A\B and C, and a MainWindow. Every OnChange of the tree is
// counted in changes.
class NavigationKeys : public ::testing::Test {
protected:
    void SetUp() override {
        files.AddFolder(L"A");
        files.AddFolder(L"A\\B");
        files.AddFolder(L"C");
        window = std::make_unique<MainWindow>();
        // The form's own handler is kept and called from the wrapper. The window still reacts to
        // each change, and the count lets a step expect exactly one OnChange for each move.
        TTVChangedEvent formHandler = window->tree->OnChange;
        window->tree->OnChange = [this, formHandler](TObject* sender, TTreeNode* node) {
            ++changes;
            formHandler(sender, node);
        };
        // Keys meant for the location box are posted to the edit inside the combo box, because
        // that edit is the window that has the focus while typing there.
        edit = reinterpret_cast<HWND>(SendMessageW(window->combo->Handle(), CBEM_GETEDITCONTROL, 0, 0));
        ASSERT_NE(edit, nullptr);
    }

    // A key as the keyboard sends it to the window that has the focus.
    void Key(HWND to, UINT key, bool alt) {
        // In the lParam, the low bits are a repeat count of 1 and bit 29 marks Alt as down. On
        // key-up, 0xC0000001 also sets bits 30 and 31, the previous-state and transition flags, as
        // the keyboard sends them.
        PostMessageW(to, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, alt ? (1 | (1 << 29)) : 1);
        PostMessageW(to, alt ? WM_SYSKEYUP : WM_KEYUP, key, alt ? (0xC0000001 | (1 << 29)) : 0xC0000001);
        Settle();
    }

    void MouseButton(HWND to, WORD button) {
        // XBUTTON1 is the back button and XBUTTON2 the forward button, both carried in the high
        // word of wParam. The point (5, 5) is in the client area.
        PostMessageW(to, WM_XBUTTONDOWN, MAKEWPARAM(0, button), MAKELPARAM(5, 5));
        PostMessageW(to, WM_XBUTTONUP, MAKEWPARAM(0, button), MAKELPARAM(5, 5));
        Settle();
    }

    // Posted messages are handled first, and then the test waits for the list to finish listing. A
    // failed ASSERT here ends only this helper, not the test.
    void Settle() {
        Application->ProcessMessages();
        ASSERT_TRUE(window->WaitListed());
    }

    void ExpectAt(const std::wstring& path) { EXPECT_EQ(window->PanesNotAt(path), ""); }

    ExceptionLog errors;
    TempTree files;
    std::unique_ptr<MainWindow> window;
    HWND edit = nullptr;
    int changes = 0;
};

TEST_F(NavigationKeys, GoBackForwardAndUpWhicheverPaneMadeTheMove) {
    const std::wstring root = files.Root(), a = files.Path(L"A"), b = files.Path(L"A\\B"),
                       c = files.Path(L"C");
    HWND tree = window->tree->Handle(), list = window->list->Handle();
    // Three moves, each made by another pane.
    window->GoTo(root);
    ASSERT_TRUE(window->tree->SelectFolder(PidlOf(a)));
    Settle();
    window->list->OpenItem(window->RowOf(L"B"));
    Settle();
    window->combo->GoToPath(c);
    Settle();
    ExpectAt(c);

    struct Step {
        const char* what;
        std::function<void()> act;
        std::wstring path;
        int moves = 1;
    };
    const Step steps[] = {
        {"Alt+Left in the list", [&] { Key(list, VK_LEFT, true); }, b},
        {"Alt+Left in the tree", [&] { Key(tree, VK_LEFT, true); }, a},
        {"the mouse's back button over the list", [&] { MouseButton(list, XBUTTON1); }, root},
        {"Alt+Right in the location box", [&] { Key(edit, VK_RIGHT, true); }, a},
        {"the mouse's forward button over the tree", [&] { MouseButton(tree, XBUTTON2); }, b},
        {"Backspace in the list", [&] { Key(list, VK_BACK, false); }, a},
        {"Alt+Up in the location box", [&] { Key(edit, VK_UP, true); }, root},
        // Going back, then a move of its own: the places ahead are dropped.
        {"Alt+Left in the list", [&] { Key(list, VK_LEFT, true); }, a},
        {"a folder opened in the list", [&] { window->list->OpenItem(window->RowOf(L"B")); }, b},
        {"Alt+Right has nowhere to go", [&] { Key(list, VK_RIGHT, true); }, b, 0},
        {"Backspace in the tree", [&] { Key(tree, VK_BACK, false); }, a},
    };
    // Each step is made with the focus wherever the key is posted. It expects all panes at its
    // path, exactly moves OnChange calls, and no error.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        int before = changes;
        step.act();
        ExpectAt(step.path);
        EXPECT_EQ(changes, before + step.moves) << "OnChange runs once for each move";
        // gtest builds the text after << only when the check fails, so messages[0] is read only
        // when a message exists.
        EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
    }
    // The last Backspace went up from B to A as a new move. Nothing lies ahead of it, and the
    // earlier places lie behind.
    EXPECT_FALSE(window->tree->CanGoForward());
    EXPECT_TRUE(window->tree->CanGoBack());
}

// A place without a file-system path (the desktop, My Computer, the Trash) is never "no longer there".
TEST_F(NavigationKeys, BackGoesToPlacesWithoutAPath) {
    const struct {
        const char* what;
        std::wstring parsingName;
    } places[] = {
        {"My Computer", L"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}"},
        {"the Trash", L"::{645FF040-5081-101B-9F08-00AA002F954E}"},
        {"the desktop", {}},
    };
    HWND list = window->list->Handle();
    for (const auto& place : places) {
        SCOPED_TRACE(place.what);
        // The desktop has no parsing name here, so an empty name picks AbsolutePidl::Desktop().
        const AbsolutePidl pidl =
            place.parsingName.empty() ? AbsolutePidl::Desktop() : PidlOf(place.parsingName);
        ASSERT_TRUE(window->tree->SelectFolder(pidl));
        Settle();
        // The caption is taken while the place is shown. After going to A and back, both the
        // caption and the tree's selected folder must match that place again.
        const std::wstring title = window->Form().Caption();
        window->GoTo(files.Path(L"A"));
        Key(list, VK_LEFT, true);
        EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
        EXPECT_EQ(U8(window->Form().Caption()), U8(title));
        ASSERT_NE(window->tree->SelectedFolder(), nullptr);
        EXPECT_TRUE(window->tree->SelectedFolder()->AbsoluteID().Equals(pidl));
        // Messages are cleared so that each place starts with none.
        errors.Clear();
    }
}

TEST_F(NavigationKeys, BackspaceInTheLocationBoxEditsTheTextAndNothingGoesAboveTheDesktop) {
    window->GoTo(files.Path(L"A"));
    SetFocus(edit);
    // The focus is put in the edit first, so Backspace deletes text there and the panes stay at A.
    Key(edit, VK_BACK, false);
    ExpectAt(files.Path(L"A"));

    ASSERT_TRUE(window->tree->SelectFolder(AbsolutePidl::Desktop()));
    Settle();
    std::wstring desktop = PathOf(window->tree->SelectedFolder());
    int before = changes;
    // Neither Backspace in the list nor Alt+Up in the tree moves off the desktop, so changes must
    // stay the same.
    Key(window->list->Handle(), VK_BACK, false);
    Key(window->tree->Handle(), VK_UP, true);
    EXPECT_EQ(U8(PathOf(window->tree->SelectedFolder())), U8(desktop));
    EXPECT_EQ(changes, before) << "no move above the desktop";
    EXPECT_TRUE(errors.messages.empty());
}

TEST_F(NavigationKeys, APlaceThatIsGoneIsSkippedAndToldOnce) {
    const std::wstring a = files.Path(L"A"), b = files.Path(L"A\\B"), c = files.Path(L"C");
    window->GoTo(a);
    window->GoTo(b);
    window->GoTo(c);
    // B is empty, so RemoveDirectoryW can remove it. The test stops here if the removal fails.
    ASSERT_TRUE(RemoveDirectoryW(b.c_str()));
    Key(window->list->Handle(), VK_LEFT, true);
    ExpectAt(a);
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_NE(errors.messages[0].find(b), std::wstring::npos) << U8(errors.messages[0]);
    // Dropped from the history: forward goes straight back to C.
    errors.messages.clear();
    Key(window->list->Handle(), VK_RIGHT, true);
    ExpectAt(c);
    EXPECT_TRUE(errors.messages.empty());
}

} // namespace

// Up or back out of a folder, the list selects and focuses the folder come from, scrolled into view, as
// Explorer does, so that Enter goes back into it; a move elsewhere selects nothing.
TEST_F(NavigationKeys, UpAndBackSelectTheFolderComeFromInTheList) {
    // Enough folders before the one come from that it starts out of view.
    for (int i = 0; i < 300; ++i) files.AddFolder(L"A\\many " + std::to_wstring(1000 + i));
    // "zz last" sorts after the 300 "many" folders, so its row starts out of view. It gets a child
    // so that one step can start two levels below A.
    files.AddFolder(L"A\\zz last");
    files.AddFolder(L"A\\zz last\\inner");
    const std::wstring root = files.Root(), a = files.Path(L"A"), last = files.Path(L"A\\zz last"),
                       inner = files.Path(L"A\\zz last\\inner");
    HWND tree = window->tree->Handle(), list = window->list->Handle();
    TShellListView* pane = window->list;
    // from is where GoTo puts the panes before the step, at is where they must be after it, and
    // selected is the one row that must be selected.
    struct Step {
        const char* what;
        std::wstring from;
        std::function<void()> act;
        std::wstring at;
        std::wstring selected; // empty: nothing
    };
    const Step steps[] = {
        {"Backspace in the list", last, [&] { Key(list, VK_BACK, false); }, a, L"zz last"},
        {"Backspace in the tree", last, [&] { Key(tree, VK_BACK, false); }, a, L"zz last"},
        {"Alt+Up in the location box", last, [&] { Key(edit, VK_UP, true); }, a, L"zz last"},
        {"Alt+Left after opening the folder in the list", a,
         [&] {
             pane->OpenItem(window->RowOf(L"zz last"));
             Settle();
             Key(list, VK_LEFT, true);
         },
         a, L"zz last"},
        {"Alt+Left from two levels down", a,
         [&] {
             window->combo->GoToPath(inner);
             Settle();
             Key(list, VK_LEFT, true);
         },
         a, L"zz last"},
        {"a move to a folder beside it", files.Path(L"C"), [&] { window->GoTo(a); }, a, L""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        window->GoTo(step.from);
        step.act();
        ExpectAt(step.at);
        std::vector<std::wstring> selected;
        // The selected rows are walked from -1 with LVNI_SELECTED until the list view returns -1.
        for (int i = ListView_GetNextItem(list, -1, LVNI_SELECTED); i >= 0;
             i = ListView_GetNextItem(list, i, LVNI_SELECTED))
            selected.push_back(pane->ItemName(i));
        if (step.selected.empty()) {
            EXPECT_TRUE(selected.empty()) << U8(selected[0]);
            continue;
        }
        EXPECT_EQ(selected, std::vector<std::wstring>{step.selected});
        const int focused = ListView_GetNextItem(list, -1, LVNI_FOCUSED);
        ASSERT_GE(focused, 0) << "no row focused";
        EXPECT_EQ(U8(pane->ItemName(focused)), U8(step.selected));
        // The step passes if the focused row's bounds overlap the list's client area in any way.
        RECT row{}, client{}, seen{};
        ListView_GetItemRect(list, focused, &row, LVIR_BOUNDS);
        GetClientRect(list, &client);
        EXPECT_TRUE(IntersectRect(&seen, &row, &client)) << "the row is out of view";
        EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
    }
}
