// Names that Wine's text shaping cannot take in an edit control (a combining mark that begins a
// left-to-right run) reach every edit of the program: typed or set into the location box, put back
// there after a refusal, shown there for a folder opened from the list, the tree or the drop-down, and
// in the rename boxes of the list and the tree. The process lives through all of it.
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

const std::wstring kNames[] = {L"\u0654\u0636", L"\u064E\u062A", L"\u05DF\u02C6\u064B"};

class HostileNamesInEdits : public ::testing::Test {
protected:
    void SetUp() override {
        for (const std::wstring& name : kNames) files.AddFolder(name);
        window = std::make_unique<MainWindow>();
        edit = reinterpret_cast<HWND>(SendMessageW(window->combo->Handle(), CBEM_GETEDITCONTROL, 0, 0));
        ASSERT_NE(edit, nullptr);
    }
    std::wstring LocationText() const {
        wchar_t text[MAX_PATH * 2]{};
        GetWindowTextW(edit, text, int(std::size(text)));
        return text;
    }
    void Type(HWND into, const std::wstring& text) {
        ::SetFocus(into);
        for (wchar_t c : text) SendMessageW(into, WM_CHAR, c, 1);
        PumpUntilQuiet();
    }
    void PressKey(HWND into, WPARAM key) {
        MSG message{into, WM_KEYDOWN, key, 0};
        TWinControl* pane = into == window->tree->Handle() ? static_cast<TWinControl*>(window->tree)
                                                           : static_cast<TWinControl*>(window->list);
        pane->HandleShortcut(message);
        PumpUntilQuiet();
    }

    ExceptionLog errors;
    TempTree files;
    std::unique_ptr<MainWindow> window;
    HWND edit = nullptr;
};

TEST_F(HostileNamesInEdits, EveryEditShowsThemAndTheProgramGoesOn) {
    for (const std::wstring& name : kNames) {
        SCOPED_TRACE(U8(name));
        const std::wstring path = files.Path(name);
        struct Step {
            const char* what;
            std::function<void()> act;
        };
        const Step steps[] = {
            {"set into the location box", [&] { SetWindowTextW(edit, name.c_str()); }},
            {"typed into the location box",
             [&] {
                 SetWindowTextW(edit, L"");
                 Type(edit, name);
                 EXPECT_EQ(U8(LocationText()), U8(name));
             }},
            {"typed and refused, then put back in the box",
             [&] {
                 ::SetFocus(edit);
                 SetWindowTextW(edit, (name + L"\\" + name).c_str());
                 PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
                 PostMessageW(edit, WM_CHAR, L'\r', 1);
                 PumpUntilQuiet();
                 ASSERT_EQ(errors.messages.size(), 1u) << "refused";
                 EXPECT_EQ(U8(LocationText()), U8(name + L"\\" + name)) << "put back to be mended";
                 // The user goes on in another pane: while the focus is in the box, the text is theirs.
                 ::SetFocus(window->list->Handle());
             }},
            {"its folder opened from the list",
             [&] {
                 window->GoTo(files.Root());
                 window->list->OpenItem(window->RowOf(name));
                 ASSERT_TRUE(window->WaitListed());
                 EXPECT_EQ(U8(LocationText()), U8(name));
             }},
            {"its folder selected in the tree",
             [&] {
                 window->GoTo(files.Root());
                 TTreeNode* node = window->ChildNode(window->tree->Selected(), name);
                 ASSERT_NE(node, nullptr);
                 TreeView_SelectItem(window->tree->Handle(), window->tree->ItemOf(node));
                 ASSERT_TRUE(window->WaitListed());
                 EXPECT_EQ(U8(LocationText()), U8(name));
             }},
            {"its folder picked from the drop-down",
             [&] {
                 window->GoTo(path);
                 window->combo->PickItem(ComboEntryOf(*window->combo, path));
                 ASSERT_TRUE(window->WaitListed());
                 EXPECT_EQ(U8(LocationText()), U8(name));
             }},
            {"its row renamed in place, and kept",
             [&] {
                 window->GoTo(files.Root());
                 const int row = window->RowOf(name);
                 ASSERT_GE(row, 0);
                 ::SetFocus(window->list->Handle());
                 ListView_SetItemState(window->list->Handle(), row, LVIS_FOCUSED | LVIS_SELECTED,
                                       LVIS_FOCUSED | LVIS_SELECTED);
                 PressKey(window->list->Handle(), VK_F2);
                 HWND rename = ListView_GetEditControl(window->list->Handle());
                 ASSERT_NE(rename, nullptr);
                 Type(rename, name);
                 SendMessageW(rename, WM_KEYDOWN, VK_ESCAPE, 0);
             }},
            {"its node renamed in place, and kept",
             [&] {
                 window->GoTo(path);
                 ::SetFocus(window->tree->Handle());
                 PressKey(window->tree->Handle(), VK_F2);
                 HWND rename = TreeView_GetEditControl(window->tree->Handle());
                 ASSERT_NE(rename, nullptr);
                 Type(rename, L"x" + name);
                 // Esc, as a user cancels: Wine's TVM_ENDEDITLABELNOW asked to cancel an edited name
                 // sets it all the same (the editor, destroyed, loses the focus, and that commits).
                 SendMessageW(rename, WM_KEYDOWN, VK_ESCAPE, 0);
             }},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            step.act();
            PumpUntilQuiet();
        }
        EXPECT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES) << "nothing renamed";
        errors.Clear();
    }
}

} // namespace
