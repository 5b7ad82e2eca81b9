// The location box alone on a hidden form, with no tree: its entries (the desktop, the desktop's
// folders, and the path to the folder shown, inserted under the desktop's folder it lies in, indented
// by depth), what its window holds of them, and where a pick or a typed path takes it, alone or asking
// a navigator.
#include "support/FakeNavigator.h"
#include "support/ShellFixture.h"

#include "location/shell_combo_box.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace shell_fixture;

namespace {

struct Entry {
    std::string name;
    int indent = 0;
    bool operator==(const Entry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Entry& e) { return out << e.indent << ":" << e.name; }

class ShellComboBox : public ::testing::Test {
protected:
    void SetUp() override {
        AddNamesThatSortHard(files);
        files.AddFolder(L"Alpha\\Inner");
        edit = reinterpret_cast<HWND>(SendMessageW(combo->Handle(), CBEM_GETEDITCONTROL, 0, 0));
        ASSERT_NE(edit, nullptr);
    }

    // Where the tree would send it: the box is told a folder, as a follower of the tree is.
    void Tell(const AbsolutePidl& folder) { combo->FolderSelected(*TShellFolder::FromPidl(folder)); }

    // The entries the box should have for `folder`: the desktop, then its folders, with the path from
    // the first of them that the folder lies in down to the folder after that one.
    std::vector<Entry> ExpectedEntries(const AbsolutePidl& folder) const {
        std::unique_ptr<TShellFolder> desktop = TShellFolder::Desktop();
        std::vector<Entry> entries{{U8(desktop->DisplayName()), 0}};
        HRESULT hr = S_OK;
        for (const ChildPidl& child : EnumerateSorted(desktop->ShellFolder(), nullptr, SHCONTF_FOLDERS, hr)) {
            std::unique_ptr<TShellFolder> item = desktop->Child(child.get());
            entries.push_back({U8(item->DisplayName()), 1});
            if (folder.Depth() > 0 && item->AbsoluteID().Equals(folder.Prefix(1)))
                for (int level = 2; level <= folder.Depth(); ++level)
                    entries.push_back(
                        {U8(TShellFolder::FromPidl(folder.Prefix(level))->DisplayName()), level});
        }
        return entries;
    }

    std::vector<Entry> Entries() const {
        std::vector<Entry> entries;
        for (int i = 0; i < combo->ItemCount(); ++i)
            entries.push_back({U8(combo->ItemText(i)), combo->ItemIndent(i)});
        return entries;
    }

    // What the window holds: its items, as the drop-down shows them.
    std::vector<Entry> WindowEntries() const {
        std::vector<Entry> entries;
        int count = int(SendMessageW(combo->Handle(), CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            wchar_t text[MAX_PATH] = {};
            COMBOBOXEXITEMW item{};
            item.mask = CBEIF_TEXT | CBEIF_INDENT;
            item.iItem = i;
            item.pszText = text;
            item.cchTextMax = MAX_PATH;
            SendMessageW(combo->Handle(), CBEM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
            entries.push_back({U8(text), item.iIndent});
        }
        return entries;
    }

    std::wstring EditText() const {
        std::wstring text(size_t(GetWindowTextLengthW(edit)) + 1, L'\0');
        text.resize(size_t(GetWindowTextW(edit, text.data(), int(text.size()))));
        return text;
    }

    // Types the text and presses Enter, as a user does; the box answers through posted messages.
    void Type(const std::wstring& text) {
        SetWindowTextW(edit, text.c_str());
        SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
        SendMessageW(edit, WM_KEYUP, VK_RETURN, 0xC0000001);
        ASSERT_TRUE(PumpUntilQuiet());
    }

    ExceptionLog errors;
    TempTree files;
    LonePane<TShellComboBox> host;
    TShellComboBox* combo = host.pane;
    HWND edit = nullptr;
};

TEST_F(ShellComboBox, HoldsTheDesktopItsFoldersAndThePathToTheFolderShown) {
    EXPECT_EQ(combo->Folder(), nullptr) << "no folder before it is told one";
    std::unique_ptr<TShellFolder> desktop = TShellFolder::Desktop();
    HRESULT hr = S_OK;
    std::vector<ChildPidl> desktopFolders =
        EnumerateSorted(desktop->ShellFolder(), nullptr, SHCONTF_FOLDERS, hr);
    ASSERT_FALSE(desktopFolders.empty());
    struct Case {
        const char* what;
        AbsolutePidl folder;
    };
    const Case cases[] = {
        {"the desktop", AbsolutePidl::Desktop()},
        {"a folder of the desktop's", desktop->Child(desktopFolders.back().get())->AbsoluteID()},
        {"a folder deep below one", PidlOf(files.Path(L"Alpha\\Inner"))},
        {"its parent", PidlOf(files.Path(L"Alpha"))},
        {"the desktop again", AbsolutePidl::Desktop()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tell(c.folder);
        ASSERT_NE(combo->Folder(), nullptr);
        EXPECT_TRUE(combo->Folder()->AbsoluteID().Equals(c.folder));
        const std::vector<Entry> expected = ExpectedEntries(c.folder);
        EXPECT_EQ(Entries(), expected);
        EXPECT_EQ(WindowEntries(), expected) << "the window holds other entries than the box";

        // The folder shown is the entry selected, by its name at its depth, and the text in the box.
        const std::string name = U8(TShellFolder::FromPidl(c.folder)->DisplayName());
        int current = combo->ItemIndex();
        ASSERT_GE(current, 0);
        EXPECT_EQ(Entries()[current], (Entry{name, c.folder.Depth()}));
        EXPECT_EQ(U8(combo->Text()), name);
        EXPECT_EQ(U8(EditText()), name);
    }
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

// With no tree to ask, the box goes where it is sent itself.
TEST_F(ShellComboBox, GoesWhereAPickOrATypedPathSendsIt) {
    Tell(PidlOf(files.Path(L"Alpha\\Inner")));
    const std::wstring root = files.Root();
    struct Move {
        const char* how;
        std::function<void()> go;
        std::wstring path;
    };
    const Move moves[] = {
        {"a pick of a folder on the path", [&] { combo->PickItem(ComboEntryOf(*combo, root)); }, root},
        {"a full path typed", [&] { Type(files.Path(L"Alpha\\Inner")); }, files.Path(L"Alpha\\Inner")},
        {"\"..\" typed", [&] { Type(L".."); }, files.Path(L"Alpha")},
        {"a name typed, relative to the folder shown", [&] { Type(L"Inner"); }, files.Path(L"Alpha\\Inner")},
        {"a path with forward slashes and quotes typed", [&] { Type(L"\"" + root + L"/beta/\""); },
         files.Path(L"beta")},
        {"a pick of the desktop", [&] { combo->PickItem(0); }, TShellFolder::Desktop()->PathName()},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(move.how);
        move.go();
        EXPECT_EQ(U8(PathOf(combo->Folder())), U8(move.path));
        int current = combo->ItemIndex();
        ASSERT_GE(current, 0);
        EXPECT_EQ(U8(combo->ItemText(current)),
                  U8(TShellFolder::FromPidl(combo->Folder()->AbsoluteID())->DisplayName()));
        EXPECT_EQ(U8(EditText()), U8(combo->ItemText(current)));
        ASSERT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
    }
}

TEST_F(ShellComboBox, RefusesATypedPathThatLeadsNowhereAndKeepsItToMend) {
    Tell(PidlOf(files.Root()));
    const std::wstring typed[] = {files.Path(L"missing"), L"Apple.txt", L"Al\x01pha"};
    for (const std::wstring& text : typed) {
        SCOPED_TRACE(U8(text));
        errors.Clear();
        Type(text);
        ASSERT_EQ(errors.messages.size(), 1u) << "one message for one typed text";
        EXPECT_EQ(errors.senders[0], combo) << "reported by the box whose text it is";
        EXPECT_EQ(U8(PathOf(combo->Folder())), U8(files.Root()));
        EXPECT_EQ(U8(EditText()), U8(text)) << "the typed text stays to be mended";
        DWORD start = 0, end = 0;
        SendMessageW(edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
        EXPECT_EQ(start, 0u);
        EXPECT_EQ(end, DWORD(text.size())) << "the typed text is selected";
    }
    // Esc puts the folder shown back.
    SendMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 1);
    ASSERT_TRUE(PumpUntilQuiet());
    EXPECT_EQ(U8(EditText()), U8(LeafOf(files.Root())));
}

} // namespace

// Following a navigator (the tree, in the program), the box asks it to go where a pick or a typed path
// sends it, and shows a folder only when it is told; the keys that move about go to the navigator.
TEST_F(ShellComboBox, AsksItsNavigatorToGoWhereAPickOrATypedPathSendsIt) {
    FakeNavigator navigator;
    navigator.AddListener(combo);
    Tell(PidlOf(files.Path(L"Alpha\\Inner")));
    const std::wstring root = files.Root();
    struct Move {
        const char* how;
        std::function<void()> go;
        std::wstring asked;
    };
    const Move moves[] = {
        {"a pick of a folder on the path", [&] { combo->PickItem(ComboEntryOf(*combo, root)); },
         L"select " + root},
        {"a full path typed", [&] { Type(files.Path(L"beta")); }, L"select " + files.Path(L"beta")},
        {"\"..\" typed", [&] { Type(L".."); }, L"select " + files.Path(L"Alpha")},
        {"Alt+Left",
         [&] {
             MSG message{edit, WM_SYSKEYDOWN, VK_LEFT, LPARAM(1 << 29)};
             EXPECT_TRUE(combo->HandleShortcut(message));
         },
         L"key " + std::to_wstring(VK_LEFT) + L" editing"},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(move.how);
        navigator.log.clear();
        move.go();
        EXPECT_EQ(navigator.log, std::vector<std::wstring>{move.asked});
        EXPECT_EQ(U8(PathOf(combo->Folder())), U8(files.Path(L"Alpha\\Inner"))) << "the box moved by itself";
        ASSERT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
    }
    navigator.Tell(root);
    EXPECT_EQ(U8(PathOf(combo->Folder())), U8(root));
    navigator.RemoveListener(combo);
}
