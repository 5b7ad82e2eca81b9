// The tabs in the program's main window: the strip hidden with one tab and docked under the location
// box with two; each key of the tabs from each pane, through the message loop as the keyboard's; after
// each switch the title, the location box, the tree and the list at the tab's folder; a tab's rows,
// selection and scroll position back without a reading; each tab's Back and Forward its own; middle
// clicks, "Open in new tab", a tab moved by the mouse, and a drag over a tab.
#include "support/ExceptionLog.h"
#include "support/MainWindow.h"

#include "application.h"
#include "dragdrop/shell_drag_drop.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace shell_fixture;

namespace {

// Each test starts from a temporary tree of folders A, B, C and A\inner, plus one file, with a
// main window showing its root. The test then drives the window with posted or sent messages and
// reads the result back through Shown(). errors collects exception messages, and each test ends by
// expecting it to be empty.
class TabsInTheWindow : public ::testing::Test {
public:
    void SetUp() override {
        // The folders and the file are made before the window opens and goes to the root, so the
        // root's first listing already has them.
        for (const wchar_t* name : {L"A", L"B", L"C", L"A\\inner"}) files.AddFolder(name);
        files.AddFile(L"file.txt", "x");
        window = std::make_unique<MainWindow>();
        tabs = window->tabs;
        // The location box is a ComboBoxEx. CBEM_GETEDITCONTROL returns its edit child through the
        // LRESULT, which is cast back to a window handle.
        edit = reinterpret_cast<HWND>(SendMessageW(window->combo->Handle(), CBEM_GETEDITCONTROL, 0, 0));
        // A fatal failure in SetUp keeps gtest from running the test body.
        ASSERT_NE(edit, nullptr);
        // Every test begins with a single tab at the root, which Shown() names "root".
        window->GoTo(files.Root());
    }

    std::wstring Path(const std::wstring& relative) const { return files.Path(relative); }

    HWND FocusWindow(Pane pane) const { return window->FocusWindow(pane); }

    // A key as the keyboard sends it to a pane's window, through the message loop, with Ctrl (and Shift)
    // held.
    void CtrlKey(Pane pane, UINT key, bool shift = false) {
        // The pane's own focus window gets the focus first, so the keys are handled as if typed in
        // that pane.
        HWND to = FocusWindow(pane);
        ::SetFocus(to);
        // Ctrl's object lives to the end of the method, and Shift's is reset only after
        // ProcessMessages, so both keys are down while the posted messages are handled.
        HeldKey ctrl(VK_CONTROL);
        std::unique_ptr<HeldKey> shifted = shift ? std::make_unique<HeldKey>(VK_SHIFT) : nullptr;
        // An lParam of 1 is a repeat count of one with every other bit clear, as for a first
        // press.
        PostMessageW(to, WM_KEYDOWN, key, 1);
        // 0xC0000001 sets the transition and previous-state bits with a repeat count of one, the
        // lParam of a real key release.
        PostMessageW(to, WM_KEYUP, key, 0xC0000001);
        // Posting queues the messages, and ProcessMessages pulls them through the application's
        // loop, as real keystrokes go, before returning.
        Application->ProcessMessages();
        shifted.reset();
        // A switch may leave the list reading a folder, so this waits before Shown() compares the
        // panes. An ASSERT here leaves only this helper; the calling test runs on.
        ASSERT_TRUE(window->WaitListed());
    }

    // Tabs at these folders (relative to the root), the first shown, as Ctrl+T and a typed path make them.
    void OpenTabs(const std::vector<std::wstring>& folders) {
        // The first folder is taken by the tab already open; an empty name stays at the root,
        // which the middle-click test uses.
        window->GoTo(Path(folders[0]));
        for (size_t i = 1; i < folders.size(); ++i) {
            // Ctrl+T opens a tab at the shown tab's folder, placed last and shown. So OpenTabs({A,
            // B}) gives the first tab root then A, and the second A then B.
            CtrlKey(Pane::List, 'T');
            window->GoTo(Path(folders[i]));
        }
        // Ctrl+1 shows the first tab, so each test starts from it.
        CtrlKey(Pane::List, '1');
        ASSERT_EQ(tabs->Count(), folders.size());
    }

    // A key with no Ctrl, to the list, through the message loop.
    void CtrlKeyless(UINT key) {
        // Unlike CtrlKey, no key is held and the list is always the target; F5 is sent this way.
        HWND to = window->list->Handle();
        ::SetFocus(to);
        PostMessageW(to, WM_KEYDOWN, key, 1);
        PostMessageW(to, WM_KEYUP, key, 0xC0000001);
        Application->ProcessMessages();
        ASSERT_TRUE(window->WaitListed());
    }

    std::wstring TabFolder(size_t index) const {
        // FromPidl yields a temporary owner, alive until the end of this expression, so the path
        // is read before it is freed.
        return PathOf(TShellFolder::FromPidl(tabs->FolderOf(index)).get());
    }

    // The tabs' folders by their last names, the one shown in brackets, and where the panes disagree.
    std::string Shown() const {
        std::string order;
        for (size_t i = 0; i < tabs->Count(); ++i) {
            std::wstring path = TabFolder(i);
            // The root is printed as "root", since its own leaf is the temporary directory's
            // changing name.
            std::string name = path == files.Root() ? "root" : U8(LeafOf(path));
            order += (order.empty() ? "" : " ") + (i == tabs->ShownIndex() ? "[" + name + "]" : name);
        }
        // Expected strings carry nothing after the tab names, so a tree, list, box or title found
        // elsewhere makes a comparison fail and names the odd pane.
        return order + window->PanesNotAt(TabFolder(tabs->ShownIndex()));
    }

    RECT BoundsInForm(HWND child) const {
        RECT r{};
        // GetWindowRect gives screen coordinates.
        GetWindowRect(child, &r);
        // Passing 2 maps the RECT as its two corner points, from the screen into the form's client
        // area, so bounds compare directly with each other and with GetClientRect.
        MapWindowPoints(nullptr, window->Form().Handle(), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    // Members are destroyed in reverse order, so the window closes before the temporary tree is
    // deleted.
    TempTree files;
    std::unique_ptr<MainWindow> window;
    // The window owns the strip; this is only a pointer to it.
    TShellTabs* tabs = nullptr;
    HWND edit = nullptr;
    ExceptionLog errors;
};

TEST_F(TabsInTheWindow, TheStripShowsUnderTheLocationBoxOnlyWhileThereAreTwoTabs) {
    HWND strip = tabs->Handle();
    const RECT box = BoundsInForm(window->combo->Handle());
    const RECT treeAlone = BoundsInForm(window->tree->Handle());
    EXPECT_FALSE(IsWindowVisible(strip)) << "a strip with one tab";
    // With one tab the strip takes no room, and the tree starts at the box's bottom edge.
    EXPECT_EQ(treeAlone.top, box.bottom) << "with one tab the tree is not right under the location box";

    CtrlKey(Pane::List, 'T');
    ASSERT_EQ(tabs->Count(), 2u);
    EXPECT_TRUE(IsWindowVisible(strip));
    const RECT shown = BoundsInForm(strip);
    RECT client{};
    GetClientRect(window->Form().Handle(), &client);
    EXPECT_EQ(shown.top, box.bottom);
    EXPECT_EQ(shown.left, 0);
    EXPECT_EQ(shown.right, client.right) << "the strip does not span the window";
    // More than 10 pixels only shows that the strip has a real height.
    EXPECT_GT(shown.bottom - shown.top, 10);
    EXPECT_EQ(BoundsInForm(window->tree->Handle()).top, shown.bottom);
    EXPECT_EQ(BoundsInForm(window->list->Handle()).top, shown.bottom);
    EXPECT_EQ(TabCtrl_GetItemCount(strip), 2);
    // The tab that Ctrl+T opened is the selected one.
    EXPECT_EQ(TabCtrl_GetCurSel(strip), 1);

    CtrlKey(Pane::List, 'W');
    EXPECT_EQ(tabs->Count(), 1u);
    EXPECT_FALSE(IsWindowVisible(strip));
    EXPECT_EQ(BoundsInForm(window->tree->Handle()).top, box.bottom);
    // gtest evaluates the streamed message only on failure, so messages[0] is read only when the
    // log is not empty.
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

TEST_F(TabsInTheWindow, EachKeyOfTheTabsWorksFromEachPane) {
    struct Case {
        const char* keys;
        UINT key;
        bool shift;
        // For example, Ctrl+W closes the shown B and hands the showing to the next tab, C. Ctrl+8
        // beyond three tabs changes nothing, while Ctrl+9 always goes to the last tab.
        const char* after; // from "A [B] C" with the second tab shown
    };
    const Case cases[] = {
        {"Ctrl+T", 'T', false, "A B C [B]"},
        {"Ctrl+W", 'W', false, "A [C]"},
        {"Ctrl+Tab", VK_TAB, false, "A B [C]"},
        {"Ctrl+Shift+Tab", VK_TAB, true, "[A] B C"},
        {"Ctrl+1", '1', false, "[A] B C"},
        {"Ctrl+3", '3', false, "A B [C]"},
        {"Ctrl+8, past the last tab", '8', false, "A [B] C"},
        {"Ctrl+9", '9', false, "A B [C]"},
    };
    OpenTabs({L"A", L"B", L"C"});
    // Every key is tried from the box, the tree and the list, 24 runs in all.
    for (Pane pane : {Pane::Box, Pane::Tree, Pane::List}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.keys) + " in " + NameOf(pane));
            // Back to A [B] C, whatever the case before did.
            while (tabs->Count() > 3) tabs->CloseTab(tabs->Count() - 1);
            while (tabs->Count() < 3) ASSERT_TRUE(tabs->ReopenClosed());
            // Some cases leave another tab shown, so the middle tab is shown again and its listing
            // awaited before the check.
            tabs->ShowTab(1);
            ASSERT_TRUE(window->WaitListed());
            ASSERT_EQ(Shown(), "A [B] C");
            CtrlKey(pane, c.key, c.shift);
            EXPECT_EQ(Shown(), c.after);
        }
    }
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

TEST_F(TabsInTheWindow, TheLastTabClosedComesBackAtItsFolderAndTheLastTabStays) {
    OpenTabs({L"A", L"B"});
    // The second tab is shown and sent to C, so it is C it shows when it closes.
    CtrlKey(Pane::Tree, '2');
    window->GoTo(Path(L"C"));
    CtrlKey(Pane::Tree, 'W');
    EXPECT_EQ(Shown(), "[A]");
    // Only one tab is left, so this Ctrl+W is refused and stores no closed tab.
    CtrlKey(Pane::Tree, 'W');
    EXPECT_EQ(Shown(), "[A]") << "the last tab closed";
    // Ctrl+Shift+T reopens the closed tab at C, not at B where it was first opened, placing it
    // after A and showing it.
    CtrlKey(Pane::Box, 'T', true);
    EXPECT_EQ(Shown(), "A [C]") << "not back at the folder it showed when it closed";
    CtrlKey(Pane::Box, 'T', true);
    EXPECT_EQ(Shown(), "A [C]") << "nothing left to open again";
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

TEST_F(TabsInTheWindow, ATabComesBackWithItsRowsSelectionAndScrollPositionWithoutAReading) {
    // 400 files make the list of A long enough to scroll.
    for (int i = 0; i < 400; ++i) files.AddFile(L"A\\file " + std::to_wstring(1000 + i) + L".dat", "x");
    OpenTabs({L"A", L"B"});
    HWND list = window->list->Handle();
    const int picked = window->RowOf(L"file 1300.dat");
    ASSERT_GE(picked, 0);
    // An index of -1 clears every row's selection and focus first, so only the picked row carries
    // them.
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetItemState(list, picked, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(list, picked, FALSE);
    // Messages are processed so the scroll has happened before the top index is read.
    Application->ProcessMessages();
    const int top = ListView_GetTopIndex(list);
    const std::shared_ptr<ListModel> model = window->list->Model();
    // A top index of 0 would be met by a fresh listing too, so the test needs a scrolled list to
    // prove anything.
    ASSERT_GT(top, 0) << "the list did not scroll";
    // A file made meanwhile shows only once the folder is read again: it is not.
    files.AddFile(L"A\\made behind.dat", "x");

    CtrlKey(Pane::List, VK_TAB);
    EXPECT_EQ(Shown(), "A [B]");
    // The other tab has its own list model.
    EXPECT_NE(window->list->Model(), model);
    CtrlKey(Pane::List, VK_TAB);
    EXPECT_EQ(Shown(), "[A] B");
    // The same model object comes back, so no new listing was built.
    EXPECT_EQ(window->list->Model(), model);
    EXPECT_EQ(window->RowOf(L"made behind.dat"), -1) << "the tab's folder was read again";
    EXPECT_EQ(ListView_GetTopIndex(list), top);
    EXPECT_EQ(ListView_GetSelectedCount(list), 1u);
    EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_SELECTED), picked);
    EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_FOCUSED), picked);
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

TEST_F(TabsInTheWindow, ATabWhoseFolderChangedMeanwhileIsReadAgainAsItIsShown) {
    struct Case {
        const char* what;
        std::function<void(TabsInTheWindow&)> change;
    };
    const Case cases[] = {
        {"a command or a drop that changed its folder",
         [](TabsInTheWindow& t) { t.window->tree->Reread({PidlOf(t.Path(L"A"))}); }},
        {"F5 in the tab shown", [](TabsInTheWindow& t) { t.CtrlKeyless(VK_F5); }},
    };
    OpenTabs({L"A", L"B"});
    // The counter gives "made 1.txt" and then "made 2.txt", so the second case cannot pass on the
    // first case's file.
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CtrlKey(Pane::List, '2');
        const std::wstring name = L"made " + std::to_wstring(++made) + L".txt";
        files.AddFile(L"A\\" + name, "x");
        // The change happens while B is shown. Even F5, pressed in B, is expected to bring A's new
        // file in once A is shown.
        c.change(*this);
        ASSERT_TRUE(window->WaitListed());
        CtrlKey(Pane::List, '1');
        EXPECT_EQ(Shown(), "[A] B");
        EXPECT_GE(window->RowOf(name), 0) << "the tab shows its rows from before the change";
    }
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

TEST_F(TabsInTheWindow, EachTabGoesBackAndForwardThroughItsOwnPlaces) {
    OpenTabs({L"A", L"B"}); // the first tab has been at the root and A, the second at A and B
    window->GoTo(Path(L"A\\inner"));
    CtrlKey(Pane::List, VK_TAB);
    window->GoTo(Path(L"C"));
    struct Step {
        Pane pane;
        const char* move; // "back", "forward", or a tab's key
        const char* after;
    };
    // Worked through: the first tab holds root, A and inner, and the second holds A, B and C. Back
    // moves the second tab to B and then to A, where Back stops. Ctrl+1 shows inner, Back goes to
    // A and then root, and Forward returns to A. Ctrl+2 finds the second tab still at A, and
    // Forward then reaches B and C. Ctrl+1 finds A, and Forward then reaches inner.
    const Step steps[] = {
        {Pane::List, "back", "inner [B]"}, {Pane::Tree, "back", "inner [A]"},
        {Pane::Box, "back", "inner [A]"},  {Pane::Tree, "1", "[inner] A"},
        {Pane::List, "back", "[A] A"},     {Pane::Box, "back", "[root] A"},
        {Pane::Tree, "forward", "[A] A"},  {Pane::List, "2", "A [A]"},
        {Pane::List, "forward", "A [B]"},  {Pane::Tree, "forward", "A [C]"},
        {Pane::Box, "1", "[A] C"},         {Pane::List, "forward", "[inner] C"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.move) + " in " + NameOf(step.pane));
        const std::string move = step.move;
        if (move == "back" || move == "forward") {
            // Alt+Left and Alt+Right as the keyboard sends them.
            HWND to = FocusWindow(step.pane);
            ::SetFocus(to);
            const UINT key = move == "back" ? VK_LEFT : VK_RIGHT;
            // No key is held. Alt travels in the message kind and in bit 29, the context code set
            // when Alt is down.
            PostMessageW(to, WM_SYSKEYDOWN, key, 1 | (1 << 29));
            // The value exceeds the signed range, hence the explicit LPARAM cast.
            PostMessageW(to, WM_SYSKEYUP, key, LPARAM(0xC0000001 | (1 << 29)));
            Application->ProcessMessages();
            ASSERT_TRUE(window->WaitListed());
        } else {
            // The digits' virtual-key codes equal their characters, so '1' or '2' is sent as it
            // stands.
            CtrlKey(step.pane, UINT(move[0]));
        }
        EXPECT_EQ(Shown(), step.after);
    }
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

TEST_F(TabsInTheWindow, AMiddleClickOpensAFolderBehindOrClosesATab) {
    struct Click {
        const char* where;
        std::function<void(TabsInTheWindow&)> click;
    };
    auto middleClick = [](HWND window, POINT at) {
        // SendMessage handles both clicks before returning, at client coordinates of the target
        // window.
        SendMessageW(window, WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(at.x, at.y));
        SendMessageW(window, WM_MBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    };
    const Click clicks[] = {
        {"the list's row of B",
         [&](TabsInTheWindow& t) {
             RECT r{};
             ListView_GetItemRect(t.window->list->Handle(), t.window->RowOf(L"B"), &r, LVIR_LABEL);
             // The click lands at the centre of the row's label.
             middleClick(t.window->list->Handle(), {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
         }},
        {"the tree's node of B",
         [&](TabsInTheWindow& t) {
             TTreeNode* root = t.window->tree->NodeOf(PidlOf(t.files.Root()));
             TTreeNode* node = t.window->ChildNode(root, L"B");
             ASSERT_NE(node, nullptr);
             RECT r{};
             // TRUE asks for the rectangle of the node's text only.
             TreeView_GetItemRect(t.window->tree->Handle(), t.window->tree->ItemOf(node), &r, TRUE);
             middleClick(t.window->tree->Handle(), {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
         }},
    };
    for (const Click& c : clicks) {
        SCOPED_TRACE(c.where);
        OpenTabs({L"", L"C"});
        c.click(*this);
        ASSERT_TRUE(window->WaitListed());
        // The new tab goes right after the shown one, ahead of C, and the root stays shown.
        EXPECT_EQ(Shown(), "[root] B C") << "not opened right behind the tab shown";
        c.click(*this);
        ASSERT_TRUE(window->WaitListed());
        EXPECT_EQ(Shown(), "[root] B B C") << "a second one goes after the first";
        // A middle click on a tab closes it.
        RECT r{};
        // Index 3 is C's tab, after the two B tabs.
        TabCtrl_GetItemRect(tabs->Handle(), 3, &r);
        middleClick(tabs->Handle(), {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        EXPECT_EQ(Shown(), "[root] B B");
        while (tabs->Count() > 1) tabs->CloseTab(1);
    }
    // A file's row opens nothing.
    RECT r{};
    ListView_GetItemRect(window->list->Handle(), window->RowOf(L"file.txt"), &r, LVIR_LABEL);
    // A middle click on the file's row is expected to add no tab.
    middleClick(window->list->Handle(), {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    EXPECT_EQ(tabs->Count(), 1u);
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

// Inside the menu's modal loop: picks "Open in new tab", which is the first item, as the keys would.
void CALLBACK PickFirstMenuItem(HWND, UINT, UINT_PTR, DWORD) {
    // "#32768" is the system class of popup menus. The timer keeps firing, so a call made before
    // the menu appears just returns.
    HWND menu = FindWindowW(L"#32768", nullptr);
    if (!menu || !IsWindowVisible(menu)) return;
    HMENU items = HMENU(SendMessageW(menu, MN_GETHMENU, 0, 0));
    wchar_t text[128] = L"";
    // The buffer holds 127 characters, and longer text is cut short.
    GetMenuStringW(items, 0, text, 128, MF_BYPOSITION);
    if (std::wstring(text) != kOpenInNewTabText) {
        // Any other menu is closed, so the blocked WM_CONTEXTMENU returns and the test fails on
        // the tab count instead of hanging.
        EndMenu();
        return;
    }
    // Down highlights the first item, and Return picks it.
    PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
}

TEST_F(TabsInTheWindow, TheContextMenuOfAFolderOpensItInANewTab) {
    for (Pane pane : {Pane::List, Pane::Tree}) {
        SCOPED_TRACE(NameOf(pane));
        HWND target = FocusWindow(pane);
        if (pane == Pane::List) {
            window->GoTo(files.Root());
            const int row = window->RowOf(L"A");
            // The list's selection is reduced to the row of A, which the menu then acts on.
            ListView_SetItemState(target, -1, 0, LVIS_SELECTED);
            ListView_SetItemState(target, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        } else {
            // In the tree the menu acts on the selected node, so going to A selects it.
            window->GoTo(Path(L"A"));
        }
        ::SetFocus(target);
        // The timer must be set before the send, which does not return while the menu is open. The
        // menu's modal loop dispatches WM_TIMER to the callback.
        UINT_PTR timer = SetTimer(nullptr, 0, 200, PickFirstMenuItem);
        // An lParam of -1 is the position a context menu gets when opened from the keyboard.
        SendMessageW(target, WM_CONTEXTMENU, WPARAM(target), LPARAM(-1));
        // The timer is killed once the menu has closed, so the callback cannot fire during later
        // steps.
        KillTimer(nullptr, timer);
        ASSERT_TRUE(window->WaitListed());
        ASSERT_EQ(tabs->Count(), 2u) << "no tab opened from the menu";
        EXPECT_EQ(TabFolder(1), Path(L"A"));
        // The tab opened from the menu does not take the showing.
        EXPECT_EQ(tabs->ShownIndex(), 0u);
        tabs->CloseTab(1);
    }
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

TEST_F(TabsInTheWindow, ATabIsNamedByItsFolderAndTellsItsPathInItsTooltip) {
    files.AddFolder(L"Salt & Pepper");
    OpenTabs({L"A", L"Salt & Pepper"});
    HWND strip = tabs->Handle();
    wchar_t text[64] = L"";
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 64;
    ASSERT_TRUE(TabCtrl_GetItem(strip, 1, &item));
    // Tab controls take a single & as a mnemonic prefix, so the label is expected with it doubled.
    EXPECT_EQ(std::wstring(text), L"Salt && Pepper") << "an & would be taken for a key's mark";
    HWND tip = TabCtrl_GetToolTips(strip);
    ASSERT_NE(tip, nullptr) << "the strip has no tooltips";
    ASSERT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 2) << "not a tool for each tab";
    // The tooltip asks the window of the second tab's tool, as it does when it is to show.
    TTTOOLINFOW tool{sizeof(tool)};
    ASSERT_TRUE(SendMessageW(tip, TTM_ENUMTOOLSW, 1, LPARAM(&tool)));
    NMTTDISPINFOW info{};
    // This stands in for the request a tooltip sends before it shows. idFrom carries the tool's
    // uId, and the message goes to the tool's window.
    info.hdr = {tip, tool.uId, TTN_GETDISPINFOW};
    SendMessageW(tool.hwnd, WM_NOTIFY, tool.uId, LPARAM(&info));
    ASSERT_NE(info.lpszText, nullptr);
    EXPECT_EQ(std::wstring(info.lpszText), Path(L"Salt & Pepper"));
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

TEST_F(TabsInTheWindow, ATabDraggedAlongTheStripTakesItsNewPlace) {
    OpenTabs({L"A", L"B", L"C"});
    HWND strip = tabs->Handle();
    auto middle = [&](int index) {
        RECT r{};
        TabCtrl_GetItemRect(strip, index, &r);
        return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    // Pressing on the first tab already shows it, so nothing switches yet.
    SendMessageW(strip, WM_LBUTTONDOWN, MK_LBUTTON, middle(0));
    ASSERT_TRUE(window->WaitListed());
    SendMessageW(strip, WM_MOUSEMOVE, MK_LBUTTON, middle(1));
    // The pointer passes over the middle tab and stops on the last, so A moves step by step to the
    // end.
    SendMessageW(strip, WM_MOUSEMOVE, MK_LBUTTON, middle(2));
    SendMessageW(strip, WM_LBUTTONUP, 0, middle(2));
    ASSERT_TRUE(window->WaitListed());
    // The dragged tab keeps the showing after the move.
    EXPECT_EQ(Shown(), "B C [A]");
    // A click alone chooses a tab and moves none.
    SendMessageW(strip, WM_LBUTTONDOWN, MK_LBUTTON, middle(0));
    SendMessageW(strip, WM_LBUTTONUP, 0, middle(0));
    ASSERT_TRUE(window->WaitListed());
    // A press and release at one spot shows B, the tab now first, and changes no order.
    EXPECT_EQ(Shown(), "[B] C A");
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

TEST_F(TabsInTheWindow, ANarrowTabDraggedOntoAWideOneMovesOnceThePointerIsPastIt) {
    files.AddFolder(L"a folder whose name makes a wide tab");
    OpenTabs({L"A", L"a folder whose name makes a wide tab"});
    HWND strip = tabs->Handle();
    RECT narrow{}, wide{};
    TabCtrl_GetItemRect(strip, 0, &narrow);
    TabCtrl_GetItemRect(strip, 1, &wide);
    // width is the narrow tab's own width, used to place the pointer relative to where that tab
    // would land.
    const int y = (wide.top + wide.bottom) / 2, width = int(narrow.right - narrow.left);
    // The first move point must lie inside the wide tab yet short of the narrow tab's place after
    // a move, so the widths must differ by this much.
    ASSERT_GT(wide.right - wide.left, 2 * width) << "the tabs are not of different widths";
    SendMessageW(strip, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM((narrow.left + narrow.right) / 2, y));
    ASSERT_TRUE(window->WaitListed());
    const std::string both = "[A] a folder whose name makes a wide tab";
    // Into the wide tab, not as far as where the narrow one would be once moved: nothing moves.
    SendMessageW(strip, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(wide.left + width / 2, y));
    EXPECT_EQ(Shown(), both);
    // Past it: the narrow tab goes after the wide one, and stays there while the pointer does.
    const int past = wide.right - width / 2;
    for (int move = 0; move < 3; ++move) {
        SendMessageW(strip, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(past - move, y));
        EXPECT_EQ(Shown(), "a folder whose name makes a wide tab [A]") << "after move " << move;
    }
    SendMessageW(strip, WM_LBUTTONUP, 0, MAKELPARAM(past, y));
    ASSERT_TRUE(window->WaitListed());
    EXPECT_EQ(Shown(), "a folder whose name makes a wide tab [A]");
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

TEST_F(TabsInTheWindow, ItemsDraggedOverATabShowItAndDropIntoItsFolder) {
    files.AddFile(L"A\\dragged.txt", "payload");
    files.AddFile(L"A\\dropped.txt", "payload");
    OpenTabs({L"A", L"B"});
    // The strip's IDropTarget is driven directly with screen points, as OLE drag and drop would
    // call it.
    IDropTarget* target = tabs->DragDrop().DropTarget();
    ASSERT_NE(target, nullptr) << "the strip takes no drops";
    auto screenOf = [&](int index) {
        RECT r{};
        TabCtrl_GetItemRect(tabs->Handle(), index, &r);
        POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(tabs->Handle(), &at);
        // IDropTarget methods take screen coordinates as a POINTL, so the tab's centre is
        // converted from client coordinates.
        return POINTL{at.x, at.y};
    };
    auto dataOf = [&](const std::wstring& name) {
        std::unique_ptr<TShellFolder> item = TShellFolder::FromPidl(PidlOf(Path(L"A\\" + name)));
        // The data object names one item relative to its parent folder, and effects holds the drop
        // effects it allows.
        return DragDataOf(nullptr, item->ParentShellFolder(), {item->RelativeID()});
    };

    // Resting on the second tab shows it after a moment; nothing is dropped by that.
    DragData rest = dataOf(L"dragged.txt");
    DWORD effect = rest.effects;
    ASSERT_EQ(target->DragEnter(rest.data.get(), MK_LBUTTON, screenOf(1), &effect), S_OK);
    // The target writes its chosen effect back, so the allowed effects are restored before each
    // call.
    effect = rest.effects;
    ASSERT_EQ(target->DragOver(MK_LBUTTON, screenOf(1), &effect), S_OK);
    EXPECT_NE(effect, DWORD(DROPEFFECT_NONE)) << "the tab takes no drop into its folder";
    EXPECT_EQ(tabs->ShownIndex(), 0u) << "shown at once";
    // The tab is expected to show only after a delay, so messages are pumped for up to three
    // seconds until it does.
    EXPECT_TRUE(PumpUntil([&] { return tabs->ShownIndex() == 1; }, 3000)) << "the tab rested on is not shown";
    ASSERT_TRUE(window->WaitListed());
    EXPECT_EQ(Shown(), "A [B]");
    ASSERT_EQ(target->DragLeave(), S_OK);
    // INVALID_FILE_ATTRIBUTES means no such file: resting over B's tab dropped nothing.
    EXPECT_EQ(GetFileAttributesW(Path(L"B\\dragged.txt").c_str()), INVALID_FILE_ATTRIBUTES);

    // Dropped onto the first tab, a file goes into its folder.
    DragData drop = dataOf(L"dropped.txt");
    effect = drop.effects;
    ASSERT_EQ(target->DragEnter(drop.data.get(), MK_LBUTTON, screenOf(0), &effect), S_OK);
    effect = drop.effects;
    ASSERT_EQ(target->DragOver(MK_LBUTTON, screenOf(0), &effect), S_OK);
    effect = drop.effects;
    // A key state of 0 is the button released, as at a real drop.
    ASSERT_EQ(target->Drop(drop.data.get(), 0, screenOf(0), &effect), S_OK);
    ASSERT_TRUE(window->WaitListed());
    // The file was dropped into A, where it already lies, and is expected to stay there.
    EXPECT_NE(GetFileAttributesW(Path(L"A\\dropped.txt").c_str()), INVALID_FILE_ATTRIBUTES)
        << "a drop into the folder it is in moved it";
    // Onto the other tab: it moves there.
    effect = drop.effects;
    ASSERT_EQ(target->DragEnter(drop.data.get(), MK_LBUTTON, screenOf(0), &effect), S_OK);
    // Ctrl+1 runs the message loop with A shown while the drag is in progress. The drop then lands
    // on B's tab while that tab is not shown.
    CtrlKey(Pane::List, '1');
    effect = drop.effects;
    ASSERT_EQ(target->DragOver(MK_LBUTTON, screenOf(1), &effect), S_OK);
    effect = drop.effects;
    ASSERT_EQ(target->Drop(drop.data.get(), 0, screenOf(1), &effect), S_OK);
    ASSERT_TRUE(window->WaitListed());
    // The move may finish after Drop returns, so the test pumps messages until the file appears in
    // B.
    EXPECT_TRUE(PumpUntil([&] {
        return GetFileAttributesW(Path(L"B\\dropped.txt").c_str()) != INVALID_FILE_ATTRIBUTES;
    })) << "the file dropped onto the tab of B is not in B";
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

} // namespace
