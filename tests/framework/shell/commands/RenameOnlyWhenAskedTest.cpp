// A rename starts only when the user asks for it. A click on the item that is selected already makes
// the tree or the list edit its name once the double-click time has passed, as Windows users expect;
// but when the user moves on within that time (to the location box, where a path is typed, or to
// another item), no editor opens: the control's timer used to open one on whatever was selected by
// then, and the next text typed renamed that folder on disk.
#include "support/ExceptionLog.h"
#include "support/MainWindow.h"

#include "application.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <windows.h>

#include <functional>
#include <string>

using namespace shell_fixture;

namespace {

class RenameOnlyWhenAsked : public ::testing::Test {
protected:
    void SetUp() override {
        files.AddFolder(L"Clicked");
        files.AddFolder(L"Clicked\\Inner");
        files.AddFolder(L"Elsewhere");
        files.AddFile(L"Clicked\\first.txt", "1");
        files.AddFile(L"Clicked\\second.txt", "2");
        window = std::make_unique<MainWindow>();
    }

    // A click at the middle of a rectangle of a pane's client area, with the pointer there.
    static void Click(HWND pane, const RECT& r) {
        POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        POINT screen = at;
        ClientToScreen(pane, &screen);
        SetCursorPos(screen.x, screen.y);
        PostMessageW(pane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        PostMessageW(pane, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        Application->ProcessMessages();
    }
    // treeFocused: the tree had the focus before the click (else the list had, and the click only moves
    // the focus to the tree).
    void ClickSelectedNode(bool treeFocused = true) {
        HWND handle = window->tree->Handle();
        ::SetFocus(treeFocused ? handle : window->list->Handle());
        RECT r{};
        ASSERT_TRUE(TreeView_GetItemRect(handle, window->tree->ItemOf(window->tree->Selected()), &r, TRUE));
        Click(handle, r);
    }
    void ClickRow(int row) {
        HWND handle = window->list->Handle();
        ::SetFocus(handle);
        RECT r{};
        ASSERT_TRUE(ListView_GetItemRect(handle, row, &r, LVIR_LABEL));
        Click(handle, r);
    }
    // Longer than the controls wait before they edit a name clicked a second time.
    static void WaitPastTheEditTimer() {
        const DWORD until = GetTickCount() + GetDoubleClickTime() + 300;
        PumpUntil([until] { return GetTickCount() >= until; }, int(GetDoubleClickTime()) + 2000);
    }
    // A path typed into the location box and Enter, as a user does after clicking into it.
    void TypeIntoLocationBox(const std::wstring& text) {
        HWND edit = reinterpret_cast<HWND>(SendMessageW(window->combo->Handle(), CBEM_GETEDITCONTROL, 0, 0));
        ASSERT_NE(edit, nullptr);
        ::SetFocus(edit);
        SetWindowTextW(edit, text.c_str());
        PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
        PostMessageW(edit, WM_CHAR, L'\r', 1);
        Application->ProcessMessages();
    }
    static bool NamesOnDisk(const TempTree& files) {
        return GetFileAttributesW(files.Path(L"Clicked").c_str()) != INVALID_FILE_ATTRIBUTES &&
               GetFileAttributesW(files.Path(L"Elsewhere").c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    ExceptionLog errors;
    TempTree files;
    std::unique_ptr<MainWindow> window;
};

TEST_F(RenameOnlyWhenAsked, TheTreeEditsTheClickedNodeOnlyWhileTheUserStaysOnIt) {
    struct Case {
        const char* what;
        std::function<void()> moveOn; // what the user does within the double-click time
        bool edits;
        bool treeFocused = true;
    };
    const Case cases[] = {
        {"waits: the clicked node's name is edited", [] {}, true},
        {"clicks it to come to the tree from the list, and waits", [] {}, false, false},
        {"types the path of another folder into the location box",
         [&] { TypeIntoLocationBox(files.Path(L"Elsewhere")); }, false},
        {"types a path that is refused", [&] { TypeIntoLocationBox(files.Path(L"No such folder")); }, false},
        {"goes to the next node with the arrow key",
         [&] {
             SendMessageW(window->tree->Handle(), WM_KEYDOWN, VK_DOWN, 0);
             SendMessageW(window->tree->Handle(), WM_KEYUP, VK_DOWN, 0);
         },
         false},
        {"opens a folder in the list", [&] { window->list->OpenItem(window->RowOf(L"Inner")); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window->GoTo(files.Path(L"Clicked"));
        ClickSelectedNode(c.treeFocused);
        c.moveOn();
        WaitPastTheEditTimer();
        HWND edit = TreeView_GetEditControl(window->tree->Handle());
        EXPECT_EQ(edit != nullptr, c.edits);
        if (edit) {
            EXPECT_EQ(GetFocus(), edit);
            EXPECT_EQ(U8(window->tree->Selected()->Text()), "Clicked") << "the editor is on the node clicked";
            SendMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 0);
        }
        // What a user types next goes where the focus is, never into a name.
        EXPECT_TRUE(NamesOnDisk(files));
        errors.Clear();
        PumpUntilQuiet();
    }
}

TEST_F(RenameOnlyWhenAsked, TheListEditsTheClickedRowOnlyWhileTheUserStaysOnIt) {
    struct Case {
        const char* what;
        std::function<void()> moveOn;
        bool edits;
    };
    const Case cases[] = {
        {"waits: the clicked row's name is edited", [] {}, true},
        {"types the path of another folder into the location box",
         [&] { TypeIntoLocationBox(files.Path(L"Elsewhere")); }, false},
        {"goes to the next row with the arrow key",
         [&] {
             SendMessageW(window->list->Handle(), WM_KEYDOWN, VK_DOWN, 0);
             SendMessageW(window->list->Handle(), WM_KEYUP, VK_DOWN, 0);
         },
         false},
        {"the tree moves to the folder above", [&] { window->tree->SelectFolder(PidlOf(files.Root())); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window->GoTo(files.Path(L"Clicked"));
        const int row = window->RowOf(L"first.txt");
        ASSERT_GE(row, 0);
        HWND list = window->list->Handle();
        ::SetFocus(list);
        ListView_SetItemState(list, row, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
        ClickRow(row);
        c.moveOn();
        WaitPastTheEditTimer();
        HWND edit = ListView_GetEditControl(list);
        EXPECT_EQ(edit != nullptr, c.edits);
        if (edit) {
            EXPECT_EQ(GetFocus(), edit);
            wchar_t text[MAX_PATH]{};
            GetWindowTextW(edit, text, MAX_PATH);
            EXPECT_EQ(U8(text), "first.txt") << "the editor is on the row clicked";
            SendMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 0);
        }
        EXPECT_TRUE(NamesOnDisk(files));
        EXPECT_NE(GetFileAttributesW(files.Path(L"Clicked\\first.txt").c_str()), INVALID_FILE_ATTRIBUTES);
        errors.Clear();
        PumpUntilQuiet();
    }
}

} // namespace
