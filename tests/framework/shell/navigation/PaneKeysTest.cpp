// The keys that move the focus between the panes, from whichever pane has it: Alt+D and Ctrl+L into
// the location box with its text selected, F4 there with its list dropped down, Esc back to the pane
// that had the focus, F6 and Shift+F6 to the next and the previous pane in Tab order. Each key goes
// through the message loop, as the keyboard's would, so the form-wide keys meet the panes' own.
#include "support/ExceptionLog.h"
#include "support/MainWindow.h"

#include "application.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <windows.h>

#include <string>
#include <vector>

using namespace shell_fixture;

namespace {

class PaneKeys : public ::testing::Test {
protected:
    void SetUp() override {
        files.AddFolder(L"A");
        files.AddFile(L"file.txt", "x");
        window = std::make_unique<MainWindow>();
        edit = reinterpret_cast<HWND>(SendMessageW(window->combo->Handle(), CBEM_GETEDITCONTROL, 0, 0));
        ASSERT_NE(edit, nullptr);
        window->GoTo(files.Root());
    }

    HWND FocusWindow(Pane pane) const { return window->FocusWindow(pane); }

    std::string Focus() const {
        HWND focus = GetFocus();
        if (focus == edit) return NameOf(Pane::Box);
        if (window->combo->Focused()) return "the location box, not its edit";
        if (window->tree->Focused()) return NameOf(Pane::Tree);
        if (window->list->Focused()) return NameOf(Pane::List);
        return focus ? "another window" : "nothing";
    }

    void Give(Pane pane) {
        ::SetFocus(FocusWindow(pane));
        Application->ProcessMessages();
        ASSERT_EQ(Focus(), NameOf(pane)) << "could not give the pane the focus";
    }

    // A key as the keyboard sends it to the window that has the focus, through the message loop.
    void Key(UINT key, bool alt = false) {
        HWND to = GetFocus();
        PostMessageW(to, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, alt ? (1 | (1 << 29)) : 1);
        PostMessageW(to, alt ? WM_SYSKEYUP : WM_KEYUP, key, alt ? (0xC0000001 | (1 << 29)) : 0xC0000001);
        Application->ProcessMessages();
    }

    bool Dropped() const { return SendMessageW(window->combo->Handle(), CB_GETDROPPEDSTATE, 0, 0) != 0; }
    void CloseDropDown() {
        SendMessageW(window->combo->Handle(), CB_SHOWDROPDOWN, FALSE, 0);
        Application->ProcessMessages();
    }

    // Whether the box's whole text is selected, as a key that replaces it expects.
    bool TextSelected() const {
        DWORD start = 0, end = 0;
        SendMessageW(edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
        return start == 0 && end == DWORD(GetWindowTextLengthW(edit)) && end > 0;
    }

    ExceptionLog errors;
    TempTree files;
    std::unique_ptr<MainWindow> window;
    HWND edit = nullptr;
};

TEST_F(PaneKeys, AltDCtrlLAndF4GoToTheLocationBoxFromEveryPaneAndEscGoesBack) {
    struct Press {
        const char* what;
        UINT key;
        bool alt, ctrl;
        bool dropsDown;
    };
    const Press presses[] = {
        {"Alt+D", 'D', true, false, false},
        {"Ctrl+L", 'L', false, true, false},
        {"F4", VK_F4, false, false, true},
    };
    for (const Press& press : presses) {
        for (Pane from : {Pane::Tree, Pane::List, Pane::Box}) {
            SCOPED_TRACE(std::string(press.what) + " in " + NameOf(from));
            // In the box already, Esc goes back to the pane that had the focus before it.
            const Pane back = from == Pane::Box ? Pane::Tree : from;
            Give(back);
            Give(from);
            {
                std::unique_ptr<HeldKey> ctrl = press.ctrl ? std::make_unique<HeldKey>(VK_CONTROL) : nullptr;
                Key(press.key, press.alt);
            }
            EXPECT_TRUE(window->combo->Focused()) << "the focus is on " << Focus();
            EXPECT_EQ(Dropped(), press.dropsDown);
            if (Dropped()) CloseDropDown(); // the focus is in the list while it is down
            EXPECT_EQ(Focus(), NameOf(Pane::Box));
            if (!press.dropsDown) {
                EXPECT_TRUE(TextSelected()) << "the text is selected, to be typed over";
            }
            // Esc there: the text of the folder shown, and the focus back where it was.
            SetWindowTextW(edit, L"half typed");
            Key(VK_ESCAPE);
            EXPECT_EQ(Focus(), NameOf(back));
            EXPECT_EQ(U8(window->combo->Text()), U8(window->combo->ItemText(window->combo->ItemIndex())));
        }
    }
    EXPECT_EQ(window->PanesNotAt(files.Root()), "");
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

// From a name being edited in the list: the edit ends as it loses the focus, and Esc in the box goes
// back to the list.
TEST_F(PaneKeys, AltDFromANameBeingEditedGoesBackToItsPane) {
    const int row = window->RowOf(L"file.txt");
    ASSERT_GE(row, 0);
    Give(Pane::List);
    ListView_SetItemState(window->list->Handle(), row, LVIS_SELECTED | LVIS_FOCUSED,
                          LVIS_SELECTED | LVIS_FOCUSED);
    Key(VK_F2);
    HWND rename = ListView_GetEditControl(window->list->Handle());
    ASSERT_NE(rename, nullptr) << "F2 opened no edit box";
    ASSERT_EQ(GetFocus(), rename);
    Key('D', true);
    EXPECT_EQ(Focus(), NameOf(Pane::Box));
    EXPECT_EQ(ListView_GetEditControl(window->list->Handle()), nullptr) << "the edit ended";
    Key(VK_ESCAPE);
    EXPECT_EQ(Focus(), NameOf(Pane::List));
    EXPECT_EQ(window->RowOf(L"file.txt"), row) << "the name is as it was";
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

// The box's own keys keep their meaning there: F4 opens and closes its list, Alt+Down opens it, and
// Home, End and Backspace edit the text.
TEST_F(PaneKeys, TheBoxKeepsTheKeysItsEditNeeds) {
    // A dropped list follows the pointer over it: the pointer is put where the list is not, so that the
    // entry chosen is the one the keys chose (a click of an earlier test left it anywhere).
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    Give(Pane::Box);
    Key(VK_F4);
    EXPECT_TRUE(Dropped()) << "F4 in the box drops its list down";
    Key(VK_F4);
    EXPECT_FALSE(Dropped()) << "and F4 again closes it";
    Key(VK_DOWN, true);
    EXPECT_TRUE(Dropped()) << "Alt+Down drops it down";
    // While it is down, the arrows choose in it, and Esc closes it with nothing picked.
    const int shown = window->combo->ItemIndex();
    Key(VK_UP);
    EXPECT_TRUE(Dropped());
    EXPECT_EQ(window->combo->ItemIndex(), shown - 1) << "Up chooses the entry above";
    Key(VK_ESCAPE);
    EXPECT_FALSE(Dropped()) << "Esc closes the list";
    Application->ProcessMessages();
    EXPECT_EQ(Focus(), NameOf(Pane::Box)) << "the keys go on to the box's edit once its list is closed";

    SetWindowTextW(edit, L"abc");
    Key(VK_HOME);
    DWORD start = 9, end = 9;
    SendMessageW(edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 0u) << "Home goes to the start of the text";
    Key(VK_END);
    SendMessageW(edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    EXPECT_EQ(start, 3u) << "End goes to its end";
    Key(VK_BACK);
    EXPECT_EQ(U8(window->combo->Text()), "ab") << "Backspace edits the text";
    EXPECT_EQ(window->PanesNotAt(files.Root()), "");
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

TEST_F(PaneKeys, F6AndShiftF6MoveThroughThePanesInTabOrder) {
    const struct {
        Pane from;
        bool shift;
        Pane to;
    } moves[] = {
        {Pane::Box, false, Pane::Tree}, {Pane::Tree, false, Pane::List}, {Pane::List, false, Pane::Box},
        {Pane::Box, true, Pane::List},  {Pane::List, true, Pane::Tree},  {Pane::Tree, true, Pane::Box},
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(std::string(move.shift ? "Shift+F6" : "F6") + " in " + NameOf(move.from));
        Give(move.from);
        {
            std::unique_ptr<HeldKey> shift = move.shift ? std::make_unique<HeldKey>(VK_SHIFT) : nullptr;
            Key(VK_F6);
        }
        EXPECT_EQ(Focus(), NameOf(move.to));
    }
    EXPECT_EQ(window->PanesNotAt(files.Root()), "") << "no key moved the panes";
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

} // namespace
