// A new folder, as Ctrl+Shift+N makes it in the list or in the tree: named as the shell names one
// ("New Folder", then "New Folder (2)"), shown at once and renamed in place, Enter keeping the name
// typed and Esc the one it was given; a failure told once, with nothing made.
#include "support/ExceptionLog.h"
#include "support/MainWindow.h"

#include "application.h"
#include "core/shell_faults.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <windows.h>

#include <set>
#include <string>

using namespace shell_fixture;

namespace {

class NewFolder : public ::testing::Test {
protected:
    void SetUp() override {
        files.AddFolder(L"Sub");
        files.AddFile(L"file.txt", "x");
        window = std::make_unique<MainWindow>();
        list = window->list;
        tree = window->tree;
        window->GoTo(files.Root());
    }

    // Ctrl+Shift+N as the keyboard sends it to the pane's window, through the message loop.
    void PressCtrlShiftN(TWinControl* pane) {
        ::SetFocus(pane->Handle());
        HeldKey ctrl(VK_CONTROL), shift(VK_SHIFT);
        PostMessageW(pane->Handle(), WM_KEYDOWN, 'N', 1);
        PostMessageW(pane->Handle(), WM_KEYUP, 'N', 0xC0000001);
        Application->ProcessMessages();
        ASSERT_TRUE(window->WaitListed());
        Application->ProcessMessages();
    }

    // The name in the pane's edit box, then Enter (or Esc) in it.
    static std::wstring EditAndEnd(HWND edit, const std::wstring& typed, bool commit) {
        wchar_t shown[MAX_PATH] = L"";
        GetWindowTextW(edit, shown, MAX_PATH);
        if (commit) SetWindowTextW(edit, typed.c_str());
        SendMessageW(edit, WM_KEYDOWN, commit ? VK_RETURN : VK_ESCAPE, 0);
        SendMessageW(edit, WM_CHAR, commit ? L'\r' : 27, 0);
        return shown;
    }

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
    bool IsFolder(const std::wstring& relative) const {
        DWORD attributes = GetFileAttributesW(files.Path(relative).c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    }

    ExceptionLog errors;
    TempTree files;
    std::unique_ptr<MainWindow> window;
    TShellListView* list = nullptr;
    TShellTreeView* tree = nullptr;
};

// A new folder made, then its name: kept with Esc, or the one typed with Enter.
struct Step {
    const char* what;
    bool commit;
    std::wstring typed;
    std::wstring made, kept;
};

TEST_F(NewFolder, InTheListIsShownAtOnceAndRenamedInPlace) {
    const Step steps[] = {
        {"Esc keeps the name it was given", false, L"", L"New Folder", L"New Folder"},
        {"the next one takes the next name, and Enter the name typed", true, L"Typed by hand",
         L"New Folder (2)", L"Typed by hand"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        PressCtrlShiftN(list);
        HWND edit = ListView_GetEditControl(list->Handle());
        ASSERT_NE(edit, nullptr) << "no name is edited";
        EXPECT_TRUE(IsFolder(step.made)) << "made on disk before its name is edited";
        EXPECT_EQ(Rows(), OnDisk(files.Root())) << "and shown at once";
        int focused = ListView_GetNextItem(list->Handle(), -1, LVNI_FOCUSED | LVNI_SELECTED);
        ASSERT_GE(focused, 0);
        EXPECT_EQ(U8(list->ItemName(focused)), U8(step.made)) << "the new row is the one selected";
        EXPECT_EQ(U8(EditAndEnd(edit, step.typed, step.commit)), U8(step.made));
        ASSERT_TRUE(window->WaitListed());
        PumpUntilQuiet();
        EXPECT_TRUE(IsFolder(step.kept));
        if (step.kept != step.made) EXPECT_FALSE(IsFolder(step.made));
        EXPECT_EQ(Rows(), OnDisk(files.Root()));
    }
    EXPECT_EQ(window->PanesNotAt(files.Root()), "") << "making a folder is no move";
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

TEST_F(NewFolder, InTheTreeGoesIntoTheFocusedNodesFolderAndItsNodeIsRenamed) {
    window->GoTo(files.Path(L"Sub"));
    TTreeNode* sub = tree->Selected();
    ASSERT_NE(sub, nullptr);
    const Step steps[] = {
        {"Esc keeps the name it was given", false, L"", L"Sub\\New Folder", L"New Folder"},
        {"the next one takes the next name, and Enter the name typed", true, L"Typed", L"Sub\\New Folder (2)",
         L"Typed"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        PressCtrlShiftN(tree);
        HWND edit = TreeView_GetEditControl(tree->Handle());
        ASSERT_NE(edit, nullptr) << "no node's name is edited";
        EXPECT_TRUE(IsFolder(step.made));
        EXPECT_TRUE(tree->IsExpanded(sub)) << "the folder's node is opened to show the new one";
        const std::wstring name = step.made.substr(step.made.find(L'\\') + 1);
        EXPECT_NE(window->ChildNode(sub, name), nullptr) << "the new folder has its node at once";
        EXPECT_EQ(U8(EditAndEnd(edit, step.typed, step.commit)), U8(name));
        ASSERT_TRUE(window->WaitListed());
        PumpUntilQuiet();
        EXPECT_TRUE(IsFolder(L"Sub\\" + step.kept));
        EXPECT_NE(window->ChildNode(sub, step.kept), nullptr);
        EXPECT_EQ(Rows(), OnDisk(files.Path(L"Sub"))) << "the list of the folder shows it too";
    }
    EXPECT_EQ(window->PanesNotAt(files.Path(L"Sub")), "") << "the selection stays on the folder";
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

TEST_F(NewFolder, AFailureIsToldOnceAndNothingIsMade) {
    // Refused by the file system, as a read-only folder refuses it.
    {
        FaultScope fault([](ShellCall call, const std::wstring&) {
            return call == ShellCall::MakeFolder ? E_ACCESSDENIED : S_OK;
        });
        PressCtrlShiftN(list);
    }
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_NE(errors.messages[0].find(L"New Folder"), std::wstring::npos) << U8(errors.messages[0]);
    EXPECT_NE(errors.messages[0].find(SystemMessage(E_ACCESSDENIED)), std::wstring::npos)
        << U8(errors.messages[0]);
    EXPECT_EQ(ListView_GetEditControl(list->Handle()), nullptr) << "no name to edit";
    EXPECT_EQ(OnDisk(files.Root()), (std::set<std::wstring>{L"Sub", L"file.txt"}));

    // The folder shown has gone meanwhile: it is not made again, and the panes go to the folder above.
    errors.Clear();
    window->GoTo(files.Path(L"Sub"));
    ASSERT_TRUE(RemoveDirectoryW(files.Path(L"Sub").c_str()));
    PressCtrlShiftN(list);
    PumpUntilQuiet();
    ASSERT_EQ(errors.messages.size(), 1u) << "told once";
    EXPECT_NE(errors.messages[0].find(files.Path(L"Sub")), std::wstring::npos) << U8(errors.messages[0]);
    EXPECT_FALSE(IsFolder(L"Sub")) << "the folder gone was made again";
    EXPECT_EQ(window->PanesNotAtTheTreesFolder(), "");

    // A file in its place: the shell's call fails (and under Wine, given a window, says only that it
    // was cancelled).
    errors.Clear();
    files.AddFolder(L"Other");
    window->GoTo(files.Path(L"Other"));
    ASSERT_TRUE(RemoveDirectoryW(files.Path(L"Other").c_str()));
    files.AddFile(L"Other", "now a file");
    PressCtrlShiftN(list);
    PumpUntilQuiet();
    ASSERT_EQ(errors.messages.size(), 1u) << "told once";
    EXPECT_NE(errors.messages[0].find(L"New Folder"), std::wstring::npos) << U8(errors.messages[0]);
    EXPECT_FALSE(IsFolder(L"Other"));

    // A folder whose path leaves no room for "\New Folder" within what the shell can open: refused, by
    // how much, before anything is made.
    errors.Clear();
    const std::wstring deep(254 - files.Root().size(), L'd');
    files.AddFolder(deep);
    window->GoTo(files.Path(deep));
    PressCtrlShiftN(list);
    PumpUntilQuiet();
    ASSERT_EQ(errors.messages.size(), 1u) << "told once";
    EXPECT_NE(errors.messages[0].find(L"266 characters"), std::wstring::npos) << U8(errors.messages[0]);
    EXPECT_TRUE(OnDisk(files.Path(deep)).empty()) << "something was made";
}

} // namespace
