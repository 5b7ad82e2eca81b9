// Copies, moves and deletes in the background from the main window's panes, and what undoes them:
// Ctrl+Z in either pane goes back one operation at a time, the newest first, and what cannot be undone
// whole is told and overwrites nothing; closing the window while one runs asks first.
#include "TransferFixture.h"
#include "support/ExceptionLog.h"
#include "support/MainWindow.h"

#include "commands/file_operations.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <windows.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace shell_fixture;
using transfer_fixture::ContentsOf;

namespace {

// While it lives, every message box that opens on this thread is answered with `answer`, its text
// kept.
class AnsweringBoxes {
public:
    explicit AnsweringBoxes(int answer) {
        s_answer = answer;
        s_texts.clear();
        m_timer = SetTimer(nullptr, 0, 50, Tick);
    }
    ~AnsweringBoxes() { KillTimer(nullptr, m_timer); }
    static const std::vector<std::wstring>& Texts() { return s_texts; }

private:
    static BOOL CALLBACK Visit(HWND window, LPARAM) {
        wchar_t name[16] = L"";
        GetClassNameW(window, name, 16);
        if (std::wstring(name) != L"#32770" || !IsWindowVisible(window) || !GetDlgItem(window, s_answer))
            return TRUE;
        std::wstring text;
        for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            wchar_t part[1024] = L"";
            GetWindowTextW(child, part, 1024);
            text += std::wstring(part) + L"\n";
        }
        s_texts.push_back(text);
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(s_answer, BN_CLICKED), 0);
        return FALSE;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        EnumThreadWindows(GetCurrentThreadId(), Visit, 0);
    }
    UINT_PTR m_timer;
    static inline int s_answer = IDYES;
    static inline std::vector<std::wstring> s_texts;
};

// The file's contents replaced, its size and time with them.
void Overwrite(const std::wstring& path, const std::string& text) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
    CloseHandle(file);
}

class UndoInPanes : public ::testing::Test {
protected:
    void SetUp() override {
        files.AddFile(L"alpha.txt", "a");
        files.AddFile(L"beta.txt", "b");
        files.AddFile(L"gamma.txt", "c");
        files.AddFile(L"trash-me.txt", "t");
        files.AddFolder(L"Sub");
        window = std::make_unique<MainWindow>();
        list = window->list;
        tree = window->tree;
    }

    TFileOperations& Operations() { return TFileOperations::Of(window->Form().Handle()); }

    std::set<std::wstring> OnDisk(const std::wstring& folder) const {
        std::set<std::wstring> names;
        for (const DiskEntry& entry : EntriesOnDisk(folder))
            if (!entry.hidden) names.insert(entry.name);
        return names;
    }
    std::set<std::wstring> Rows() const {
        std::set<std::wstring> rows;
        for (int i = 0; i < list->ItemCount(); ++i) rows.insert(list->ItemName(i));
        return rows;
    }
    // The row alone selected and focused, the focus in the list.
    void SelectOnly(const std::wstring& name) {
        ListView_SetItemState(list->Handle(), -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        const int row = window->RowOf(name);
        ASSERT_GE(row, 0) << U8(name);
        ListView_SetItemState(list->Handle(), row, LVIS_SELECTED | LVIS_FOCUSED,
                              LVIS_SELECTED | LVIS_FOCUSED);
        ::SetFocus(list->Handle());
    }
    void Ctrl(TWinControl* pane, WPARAM key) {
        HeldKey ctrl(VK_CONTROL);
        ASSERT_TRUE(PressKey(*pane, key));
    }
    void Rename(const std::wstring& from, const std::wstring& to) {
        SelectOnly(from);
        ASSERT_TRUE(PressKey(*list, VK_F2));
        HWND edit = ListView_GetEditControl(list->Handle());
        ASSERT_NE(edit, nullptr) << "F2 opened no edit box";
        SetWindowTextW(edit, to.c_str());
        SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
        SendMessageW(edit, WM_CHAR, L'\r', 0);
        ASSERT_TRUE(window->WaitListed());
    }
    // Ctrl+X or Ctrl+C on a row of the root, Ctrl+V in Sub.
    void PasteIntoSub(const std::wstring& name, WPARAM key) {
        window->GoTo(files.Root());
        SelectOnly(name);
        Ctrl(list, key);
        window->GoTo(files.Path(L"Sub"));
        ::SetFocus(list->Handle());
        Ctrl(list, 'V');
        ASSERT_TRUE(window->WaitListed());
    }

    ExceptionLog errors;
    TempTree files;
    std::unique_ptr<MainWindow> window;
    TShellListView* list = nullptr;
    TShellTreeView* tree = nullptr;
};

// A rename, a copy, a move, a new folder and a delete to the Trash, then Ctrl+Z five times, from the
// list and the tree in turn: each names what it undoes first, and undoes the newest; the disk ends as
// it began and the list shows it.
TEST_F(UndoInPanes, CtrlZGoesBackOneOperationAtATimeFromEitherPane) {
    window->GoTo(files.Root());
    const std::set<std::wstring> rootBefore = OnDisk(files.Root()), subBefore = OnDisk(files.Path(L"Sub"));
    Rename(L"alpha.txt", L"renamed.txt");
    ASSERT_EQ(OnDisk(files.Root()).count(L"renamed.txt"), 1u);
    PasteIntoSub(L"beta.txt", 'C');
    PasteIntoSub(L"gamma.txt", 'X');
    ASSERT_EQ(OnDisk(files.Path(L"Sub")), (std::set<std::wstring>{L"beta.txt", L"gamma.txt"}));
    {
        HeldKey ctrl(VK_CONTROL), shift(VK_SHIFT);
        ASSERT_TRUE(PressKey(*list, 'N'));
    }
    ASSERT_TRUE(window->WaitListed());
    if (HWND edit = ListView_GetEditControl(list->Handle())) SendMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_EQ(OnDisk(files.Path(L"Sub")).count(L"New Folder"), 1u);
    window->GoTo(files.Root());
    SelectOnly(L"trash-me.txt");
    {
        AnsweringBoxes yes(IDYES);
        ASSERT_TRUE(PressKey(*list, VK_DELETE));
        ASSERT_TRUE(window->WaitListed());
        ASSERT_EQ(AnsweringBoxes::Texts().size(), 1u) << "nothing asked before the Trash";
    }
    ASSERT_EQ(OnDisk(files.Root()).count(L"trash-me.txt"), 0u);

    struct Step {
        const wchar_t* caption;
        std::function<bool()> undone;
    };
    const Step steps[] = {
        {L"Undo Delete", [&] { return ContentsOf(files.Path(L"trash-me.txt")) == "t"; }},
        {L"Undo New Folder", [&] { return OnDisk(files.Path(L"Sub")).count(L"New Folder") == 0; }},
        {L"Undo Move",
         [&] {
             return OnDisk(files.Path(L"Sub")).count(L"gamma.txt") == 0 &&
                    ContentsOf(files.Path(L"gamma.txt")) == "c";
         }},
        {L"Undo Copy",
         [&] { return OnDisk(files.Path(L"Sub")).empty() && ContentsOf(files.Path(L"beta.txt")) == "b"; }},
        {L"Undo Rename", [&] { return ContentsOf(files.Path(L"alpha.txt")) == "a"; }},
    };
    int i = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(U8(step.caption));
        EXPECT_EQ(U8(Operations().UndoCaption()), U8(step.caption));
        TWinControl* pane = i++ % 2 ? static_cast<TWinControl*>(tree) : list;
        ::SetFocus(pane->Handle());
        Ctrl(pane, 'Z');
        ASSERT_TRUE(window->WaitListed());
        EXPECT_TRUE(step.undone());
        EXPECT_EQ(Rows(), OnDisk(files.Root())) << "the list shows what the undo changed";
    }
    EXPECT_EQ(U8(Operations().UndoCaption()), "") << "nothing is left to undo";
    EXPECT_EQ(OnDisk(files.Root()), rootBefore);
    EXPECT_EQ(OnDisk(files.Path(L"Sub")), subBefore);
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

// An item changed since, or whose old place is taken, stays as it is and is named; the rest of the
// same undo is done.
TEST_F(UndoInPanes, AnUndoThatCannotBeDoneWholeSaysSoAndOverwritesNothing) {
    struct Case {
        const char* what;
        WPARAM key; // Ctrl+C or Ctrl+X
        std::function<void()> meanwhile;
        std::function<bool()> kept;
    };
    const Case cases[] = {
        {"a copy changed since", 'C',
         [&] { Overwrite(files.Path(L"Sub\\alpha.txt"), "changed since the copy"); },
         [&] { return ContentsOf(files.Path(L"Sub\\alpha.txt")) == "changed since the copy"; }},
        {"a move whose old place is taken", 'X',
         [&] { Overwrite(files.Path(L"alpha.txt"), "new in its old place"); },
         [&] {
             return ContentsOf(files.Path(L"alpha.txt")) == "new in its old place" &&
                    ContentsOf(files.Path(L"Sub\\alpha.txt")) == "a";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errors.Clear();
        PasteIntoSub(L"alpha.txt", c.key);
        ASSERT_EQ(ContentsOf(files.Path(L"Sub\\alpha.txt")), "a");
        c.meanwhile();
        Ctrl(list, 'Z');
        ASSERT_TRUE(window->WaitListed());
        PumpUntilQuiet();
        EXPECT_TRUE(c.kept()) << "something was overwritten or lost";
        ASSERT_EQ(errors.messages.size(), 1u);
        EXPECT_NE(errors.messages[0].find(L"alpha.txt"), std::wstring::npos) << U8(errors.messages[0]);
        // Put back as it was for the next case.
        DeleteFileW(files.Path(L"Sub\\alpha.txt").c_str());
        Overwrite(files.Path(L"alpha.txt"), "a");
    }
}

// Shift+Delete deletes for good: its question says it cannot be undone, and it leaves no undo.
TEST_F(UndoInPanes, ShiftDeleteSaysItCannotBeUndoneAndLeavesNothingToUndo) {
    window->GoTo(files.Root());
    Rename(L"alpha.txt", L"renamed.txt");
    SelectOnly(L"beta.txt");
    {
        AnsweringBoxes yes(IDYES);
        HeldKey shift(VK_SHIFT);
        ASSERT_TRUE(PressKey(*list, VK_DELETE));
        ASSERT_TRUE(window->WaitListed());
        ASSERT_EQ(AnsweringBoxes::Texts().size(), 1u);
        EXPECT_NE(AnsweringBoxes::Texts()[0].find(L"cannot be undone"), std::wstring::npos)
            << U8(AnsweringBoxes::Texts()[0]);
    }
    EXPECT_EQ(OnDisk(files.Root()).count(L"beta.txt"), 0u);
    EXPECT_EQ(U8(Operations().UndoCaption()), "Undo Rename") << "the delete left an undo";
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

// The window's close while a copy runs asks first: No keeps the window and the copy; Yes cancels the
// copy, waits for it, and closes, every file left in the target whole.
TEST_F(UndoInPanes, ClosingWhileACopyRunsAsksFirst) {
    const int count = 3000;
    files.AddFolder(L"Many");
    for (int i = 0; i < count; ++i)
        files.AddFile(L"Many\\file-" + std::to_wstring(i) + L".bin", std::string(4096, 'x'));
    window->GoTo(files.Root());
    Operations().Start({TransferKind::Copy, {files.Path(L"Many")}, files.Path(L"Sub")});
    HWND form = window->Form().Handle();
    {
        AnsweringBoxes no(IDNO);
        SendMessageW(form, WM_CLOSE, 0, 0);
        EXPECT_EQ(AnsweringBoxes::Texts().size(), 1u) << "nothing asked";
    }
    EXPECT_TRUE(IsWindowVisible(form)) << "No closed the window";
    ASSERT_TRUE(Operations().AnyRunning()) << "the copy did not go on (or was over too soon to tell)";
    {
        AnsweringBoxes yes(IDYES);
        SendMessageW(form, WM_CLOSE, 0, 0);
    }
    EXPECT_FALSE(IsWindowVisible(form)) << "Yes kept the window";
    EXPECT_FALSE(Operations().AnyRunning()) << "the close did not wait for the copy to stop";
    const std::set<std::wstring> copied = OnDisk(files.Path(L"Sub\\Many"));
    EXPECT_LT(copied.size(), size_t(count)) << "the copy was not cancelled";
    for (const std::wstring& name : copied)
        EXPECT_EQ(ContentsOf(files.Path(L"Sub\\Many\\" + name)).size(), 4096u) << U8(name) << " is cut short";
}

} // namespace
