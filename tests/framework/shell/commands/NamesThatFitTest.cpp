// A rename, a paste and a move whose result the shell would change without a word (a path it would
// cut, a name whose last dots it would drop) are refused before anything changes, with a message that
// says by how much; the item keeps its name and the list still shows every item on the disk. The
// longest path the shell takes is accepted, so the limit is where the shell's is.
#include "support/ExceptionLog.h"
#include "support/MainWindow.h"

#include "commands/file_transfer.h"
#include "commands/name_fit.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <windows.h>

#include <set>
#include <string>

using namespace shell_fixture;

namespace {

class NamesThatFit : public ::testing::Test {
protected:
    void SetUp() override {
        files.AddFile(L"beta.txt", "b");
        files.AddFolder(L"Sub");
        files.AddFile(L"Sub\\inner.txt", "i");
        window = std::make_unique<MainWindow>();
        list = window->list;
        tree = window->tree;
    }

    // A name that makes the path of an item in `folder` exactly `length` characters long.
    static std::wstring NameForPathOf(const std::wstring& folder, size_t length,
                                      const std::wstring& end = L"") {
        return std::wstring(length - folder.size() - 1 - end.size(), L'n') + end;
    }
    std::set<std::wstring> Rows() const {
        std::set<std::wstring> rows;
        for (int i = 0; i < list->ItemCount(); ++i) rows.insert(list->ItemName(i));
        return rows;
    }
    static std::set<std::wstring> OnDisk(const std::wstring& folder) {
        std::set<std::wstring> names;
        for (const DiskEntry& entry : EntriesOnDisk(folder)) names.insert(entry.name);
        return names;
    }
    void SelectOnly(const std::wstring& name) {
        ListView_SetItemState(list->Handle(), -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        int row = window->RowOf(name);
        ASSERT_GE(row, 0) << U8(name);
        ListView_SetItemState(list->Handle(), row, LVIS_SELECTED | LVIS_FOCUSED,
                              LVIS_SELECTED | LVIS_FOCUSED);
    }
    // F2 in the pane, the name typed into its edit box, Enter.
    void Rename(TWinControl* pane, const std::wstring& name) {
        ::SetFocus(pane->Handle());
        ASSERT_TRUE(PressKey(*pane, VK_F2));
        HWND edit =
            pane == list ? ListView_GetEditControl(list->Handle()) : TreeView_GetEditControl(tree->Handle());
        ASSERT_NE(edit, nullptr) << "F2 opened no edit box";
        SetWindowTextW(edit, name.c_str());
        SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
        SendMessageW(edit, WM_CHAR, L'\r', 0);
        ASSERT_TRUE(window->WaitListed());
        PumpUntilQuiet();
    }
    void ExpectOneMessage(const std::string& told, const std::wstring& item) {
        ASSERT_EQ(errors.messages.size(), 1u);
        const std::string message = U8(errors.messages[0]);
        EXPECT_NE(message.find(told), std::string::npos) << message;
        EXPECT_NE(message.find(U8(item)), std::string::npos) << "names the item: " << message;
    }

    ExceptionLog errors;
    TempTree files;
    std::unique_ptr<MainWindow> window;
    TShellListView* list = nullptr;
    TShellTreeView* tree = nullptr;
};

TEST_F(NamesThatFit, ARenameInTheListIsRefusedWhereTheShellWouldChangeTheName) {
    const std::wstring root = files.Root();
    const struct {
        const char* what;
        std::wstring to;
        std::string told; // "" when the rename is to go through
    } cases[] = {
        {"the longest path the shell takes", NameForPathOf(root, kLongestShellPath, L".txt"), ""},
        {"one character more", NameForPathOf(root, kLongestShellPath + 1, L".txt"),
         "260 characters, 1 more than the 259"},
        {"the report's 251 characters and .txt", std::wstring(251, L'n') + L".txt", "more than the 259"},
        {"a name that ends with a dot", L"notes.", "end with a dot or a space"},
    };
    window->GoTo(root);
    std::wstring current = L"beta.txt";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        errors.Clear();
        SelectOnly(current);
        Rename(list, c.to);
        if (c.told.empty()) {
            EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
            EXPECT_EQ(OnDisk(root).count(c.to), 1u) << "renamed as typed";
            current = c.to;
        } else {
            ExpectOneMessage(c.told, current.substr(0, 10));
            EXPECT_EQ(OnDisk(root).count(current), 1u) << "the item keeps its name";
        }
        EXPECT_EQ(Rows(), OnDisk(root)) << "every item on the disk is listed";
    }
}

TEST_F(NamesThatFit, AFolderIsNotRenamedWhereAnItemInsideItWouldPassTheLimit) {
    window->GoTo(files.Path(L"Sub"));
    // Sub's own path would fit; "\inner.txt" inside it would not, by one.
    const std::wstring name = NameForPathOf(files.Root(), kLongestShellPath + 1 - 10);
    Rename(tree, name);
    ExpectOneMessage("the path of an item inside it would have 260 characters, 1 more", L"Sub");
    EXPECT_EQ(OnDisk(files.Root()), (std::set<std::wstring>{L"beta.txt", L"Sub"}));
    EXPECT_EQ(window->PanesNotAt(files.Path(L"Sub")), "");
}

// Copies and moves are checked for every item they make, a folder's own items and a copy's new name
// included, before anything of that item is made; what does not fit is told once the operation ends.
TEST_F(NamesThatFit, ACopyOrAMoveIsRefusedBeforeAnythingChangesWhereAPathWouldPassTheLimit) {
    const std::wstring root = files.Root();
    // A folder where "beta.txt" just fits and "Sub\inner.txt" does not, by 5.
    const std::wstring deep = files.Path(NameForPathOf(root, kLongestShellPath - 9));
    CreateDirectoryW(deep.c_str(), nullptr);
    // A file whose copy beside it, " - Copy" added, would not fit.
    const std::wstring tight = NameForPathOf(root, kLongestShellPath - 3, L".txt");
    files.AddFile(tight, "t");
    const struct {
        const char* what;
        std::wstring source, into;
        bool move;
        std::string told; // "" when it is to go through
    } cases[] = {
        {"a folder whose item would pass", files.Path(L"Sub"), deep, false,
         "would have 264 characters, 5 more"},
        {"a move of it, as a drop makes", files.Path(L"Sub"), deep, true,
         "would have 264 characters, 5 more"},
        {"a copy beside the original", files.Path(tight), root, false, "its path would have 263 characters"},
        {"a file that fits", files.Path(L"beta.txt"), deep, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        errors.Clear();
        const std::set<std::wstring> before = OnDisk(c.into), sources = OnDisk(root);
        EXPECT_TRUE(TransferFiles(window->Form().Handle(), {c.source}, c.into, c.move));
        ASSERT_TRUE(window->WaitListed());
        if (c.told.empty()) {
            EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
            EXPECT_EQ(OnDisk(c.into).size(), before.size() + 1);
        } else {
            ASSERT_EQ(errors.messages.size(), 1u);
            EXPECT_NE(U8(errors.messages[0]).find(c.told), std::string::npos) << U8(errors.messages[0]);
            EXPECT_EQ(OnDisk(c.into), before) << "nothing was copied";
            EXPECT_EQ(OnDisk(root), sources) << "nothing was moved";
        }
    }
}

// The user's way: Ctrl+C on a file, Ctrl+V in the folder shown, where its copy's name does not fit.
TEST_F(NamesThatFit, APasteByKeysIsToldAndTheListShowsTheDisk) {
    const std::wstring root = files.Root();
    const std::wstring tight = NameForPathOf(root, kLongestShellPath - 3, L".txt");
    files.AddFile(tight, "t");
    window->GoTo(root);
    SelectOnly(tight);
    {
        // Ctrl held as GetKeyState reads it, and let go whatever the keys do.
        struct HeldControl {
            HeldControl() { Set(0x80); }
            ~HeldControl() { Set(0); }
            static void Set(BYTE state) {
                BYTE keys[256];
                GetKeyboardState(keys);
                keys[VK_CONTROL] = state;
                SetKeyboardState(keys);
            }
        } ctrl;
        ASSERT_TRUE(PressKey(*list, 'C'));
        ASSERT_TRUE(PressKey(*list, 'V'));
    }
    ASSERT_TRUE(window->WaitListed());
    ExpectOneMessage("its path would have 263 characters, 4 more than the 259", L"nnnnn");
    EXPECT_EQ(OnDisk(root), (std::set<std::wstring>{L"beta.txt", L"Sub", tight}));
    EXPECT_EQ(Rows(), OnDisk(root));
}

} // namespace
