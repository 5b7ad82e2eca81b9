// The three panes of the main window driven in-process over a small folder tree of the test's own:
// they follow one another whichever pane the move starts in, the list's rows reach the screen where
// they are, the window lays them out and tabs through them, and what goes wrong on the way
// (a folder the tree has no node for, a file that will not open, a folder deleted behind the panes'
// back) is reported once and leaves the panes agreeing with each other.
#include "support/MainWindow.h"

#include "application.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace shell_fixture;

namespace {

// The window rectangle of a child, in its parent's client coordinates.
RECT RectInParent(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

int WidthOf(const RECT& r) { return r.right - r.left; }
int HeightOf(const RECT& r) { return r.bottom - r.top; }

// What one run of the tree's OnChange saw of the three panes.
struct ChangeSeen {
    TTreeNode* node = nullptr;
    TTreeNode* selected = nullptr;
    std::wstring combo, comboText, list;
};

// The form as the program makes it, measured at the moment its FormCreate runs.
class FormMeasuredAtCreate : public TForm1 {
public:
    using TForm1::TForm1;
    int widthAtCreate = -1;
    void FormCreate(TObject* sender) {
        widthAtCreate = Width();
        TForm1::FormCreate(sender);
    }

protected:
    std::span<const TPublishedMethod> PublishedMethods() const override {
        static const TPublishedMethod published[] = {FOLVANE_PUBLISHED(FormMeasuredAtCreate, FormCreate)};
        return published;
    }
};

// What the screen shows of a window's client rectangle `r`, read back in one piece.
std::vector<COLORREF> ScreenPixels(HWND window, const RECT& r) {
    const int width = r.right - r.left, height = r.bottom - r.top;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB};
    void* bits = nullptr;
    HDC screen = GetDC(window);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    std::vector<COLORREF> pixels;
    for (int i = 0; i < width * height; ++i) {
        DWORD rgb = static_cast<const DWORD*>(bits)[i];
        pixels.push_back(RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, screen);
    return pixels;
}

size_t CountOf(const std::vector<COLORREF>& pixels, COLORREF colour) {
    return size_t(std::count(pixels.begin(), pixels.end(), colour));
}

} // namespace

class ShellPanes : public ::testing::Test {
protected:
    void SetUp() override {
        AddNamesThatSortHard(files);
        files.AddFolder(L"Alpha\\Inner");
        files.AddFile(L"Alpha\\note.txt", "note");
    }

    void TearDown() override { window.reset(); }

    // Opens the main window and watches what the tree's OnChange sees.
    void Open(std::unique_ptr<TForm1> form = nullptr) {
        window = std::make_unique<MainWindow>(std::move(form));
        combo = window->combo;
        tree = window->tree;
        list = window->list;
        TTVChangedEvent formHandler = tree->OnChange;
        tree->OnChange = [this, formHandler](TObject* sender, TTreeNode* node) {
            changes.push_back(
                {node, tree->Selected(), PathOf(combo->Folder()), combo->Text(), PathOf(list->RootFolder())});
            formHandler(sender, node);
        };
    }

    std::wstring Caption() const { return window->Form().Caption(); }

    // All three panes and the title name `path`, and so did the panes when OnChange ran (once).
    // The desktop's path is a folder's path too (Wine: C:\\users\\<user>\\Desktop), so its depth is given.
    void ExpectPanesAt(const std::wstring& path, const std::wstring& shownName, int depth = -1) {
        ASSERT_EQ(changes.size(), 1u) << "OnChange should run once for one move";
        const ChangeSeen& seen = changes[0];
        EXPECT_EQ(seen.node, seen.selected) << "OnChange gets the node that is selected";
        EXPECT_EQ(U8(seen.combo), U8(path)) << "the combo box had not moved yet when OnChange ran";
        EXPECT_EQ(U8(seen.comboText), U8(shownName));
        EXPECT_EQ(U8(seen.list), U8(path)) << "the list had not moved yet when OnChange ran";
        EXPECT_EQ(window->PanesNotAt(path), "");
        int current = combo->ItemIndex();
        ASSERT_GE(current, 0);
        EXPECT_EQ(U8(combo->ItemText(current)), U8(shownName));
        EXPECT_EQ(combo->ItemIndent(current), depth >= 0 ? depth : PidlOf(path).Depth());
    }

    // A click with a button at the middle of a node's label, with the pointer there as a user's would be.
    void ClickNode(TTreeNode* node, UINT down, UINT up) {
        ASSERT_NE(node, nullptr);
        HWND handle = tree->Handle();
        TreeView_EnsureVisible(handle, tree->ItemOf(node));
        RECT r{};
        ASSERT_TRUE(TreeView_GetItemRect(handle, tree->ItemOf(node), &r, TRUE));
        POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        POINT screen = at;
        ClientToScreen(handle, &screen);
        SetCursorPos(screen.x, screen.y);
        WPARAM buttons = down == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON;
        PostMessageW(handle, down, buttons, MAKELPARAM(at.x, at.y));
        PostMessageW(handle, up, 0, MAKELPARAM(at.x, at.y));
        Application->ProcessMessages();
    }

    void DoubleClickRow(int row) {
        ASSERT_GE(row, 0);
        HWND handle = list->Handle();
        ListView_EnsureVisible(handle, row, FALSE);
        RECT r{};
        ASSERT_TRUE(ListView_GetItemRect(handle, row, &r, LVIR_LABEL));
        POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        PostMessageW(handle, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        Application->ProcessMessages();
    }

    ExceptionLog errors;
    TempTree files;
    std::unique_ptr<MainWindow> window;
    TShellComboBox* combo = nullptr;
    TShellTreeView* tree = nullptr;
    TShellListView* list = nullptr;
    std::vector<ChangeSeen> changes;
};

TEST_F(ShellPanes, FollowOneAnotherWhicheverPaneTheMoveStartsIn) {
    Open();
    std::unique_ptr<TShellFolder> desktop = TShellFolder::Desktop();
    const std::wstring root = files.Root();
    struct Move {
        const char* how;
        std::function<void()> act;
        std::wstring path;
    };
    const Move moves[] = {
        {"tree SelectFolder", [&] { tree->SelectFolder(PidlOf(root)); }, root},
        {"list OpenItem of a folder row", [&] { list->OpenItem(window->RowOf(L"Alpha")); },
         files.Path(L"Alpha")},
        {"combo PickItem of a folder on the path", [&] { combo->PickItem(ComboEntryOf(*combo, root)); },
         root},
        {"list double click on a folder row", [&] { DoubleClickRow(window->RowOf(L"日本語フォルダ")); },
         files.Path(L"日本語フォルダ")},
        {"tree click on a sibling whose name reads the same in the ANSI code page",
         [&] {
             TTreeNode* sibling = window->ChildNode(tree->Selected()->Parent(), L"中文文件夹测试");
             ClickNode(sibling, WM_LBUTTONDOWN, WM_LBUTTONUP);
         },
         files.Path(L"中文文件夹测试")},
        {"combo GoToPath to that sibling again", [&] { combo->GoToPath(files.Path(L"日本語フォルダ")); },
         files.Path(L"日本語フォルダ")},
        {"combo PickItem of the folder above", [&] { combo->PickItem(ComboEntryOf(*combo, root)); }, root},
        {"list OpenItem of the other sibling", [&] { list->OpenItem(window->RowOf(L"中文文件夹测试")); },
         files.Path(L"中文文件夹测试")},
        {"combo PickItem of the folder above", [&] { combo->PickItem(ComboEntryOf(*combo, root)); }, root},
        {"list OpenItem of the first sibling", [&] { list->OpenItem(window->RowOf(L"日本語フォルダ")); },
         files.Path(L"日本語フォルダ")},
        {"combo GoToPath with a typed full path",
         [&] { combo->GoToPath(L"  " + files.Path(L"Ünïcødé ñame") + L" "); }, files.Path(L"Ünïcødé ñame")},
        {"tree click on a node",
         [&] {
             ClickNode(window->ChildNode(tree->Selected()->Parent(), L"Alpha"), WM_LBUTTONDOWN, WM_LBUTTONUP);
         },
         files.Path(L"Alpha")},
        {"combo GoToPath with a name typed relative to the folder", [&] { combo->GoToPath(L"Inner"); },
         files.Path(L"Alpha\\Inner")},
        {"combo path typed in its edit box and Enter",
         [&] {
             HWND edit = reinterpret_cast<HWND>(SendMessageW(combo->Handle(), CBEM_GETEDITCONTROL, 0, 0));
             ASSERT_NE(edit, nullptr);
             SetFocus(edit);
             SetWindowTextW(edit, files.Path(L"beta").c_str());
             PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
             PostMessageW(edit, WM_KEYUP, VK_RETURN, 0xC0000001);
         },
         files.Path(L"beta")},
        {"combo PickItem of the desktop", [&] { combo->PickItem(0); }, desktop->PathName()},
        {"tree SelectFolder far below the selected node",
         [&] { tree->SelectFolder(PidlOf(files.Path(L"Alpha\\Inner"))); }, files.Path(L"Alpha\\Inner")},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(move.how);
        changes.clear();
        move.act();
        ASSERT_TRUE(window->WaitListed());
        ASSERT_TRUE(PumpUntil([&] { return !changes.empty(); }, 5000));
        bool toDesktop = move.path == desktop->PathName();
        ExpectPanesAt(move.path, toDesktop ? desktop->DisplayName() : LeafOf(move.path), toDesktop ? 0 : -1);
        ASSERT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
    }
}

// The list draws its pages in memory and copies them to the screen: names and icons land where the
// list says its rows are, and a row repainted on its own (selected) lands in its own place.
TEST_F(ShellPanes, ListRowsReachTheScreenWhereTheyAre) {
    Open();
    window->GoTo(files.Root());
    ASSERT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
    HWND view = list->Handle();
    // Painted, and nothing found wanting while painting.
    UpdateWindow(view);
    ASSERT_TRUE(PumpUntilQuiet()) << "the list keeps asking to be painted";
    ASSERT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
    const COLORREF background = GetSysColor(COLOR_WINDOW);

    // A row away from the corner: the first of the second column, or the fourth row.
    RECT first{};
    ASSERT_TRUE(ListView_GetItemRect(view, 0, &first, LVIR_BOUNDS));
    int row = std::min(3, list->ItemCount() - 1);
    for (int i = 1; i < list->ItemCount(); ++i) {
        RECT r{};
        if (ListView_GetItemRect(view, i, &r, LVIR_BOUNDS) && r.left >= first.right) {
            row = i;
            break;
        }
    }
    ASSERT_GT(row, 0);
    RECT label{}, icon{};
    ASSERT_TRUE(ListView_GetItemRect(view, row, &label, LVIR_LABEL));
    ASSERT_TRUE(ListView_GetItemRect(view, row, &icon, LVIR_ICON));
    std::vector<COLORREF> text = ScreenPixels(view, label);
    EXPECT_LT(CountOf(text, background), text.size()) << "no name drawn at row " << row;
    std::vector<COLORREF> picture = ScreenPixels(view, icon);
    EXPECT_LT(CountOf(picture, background), picture.size()) << "no icon drawn at row " << row;

    // Past the last column there is nothing but the list's background.
    RECT client{}, last{};
    GetClientRect(view, &client);
    ASSERT_TRUE(ListView_GetItemRect(view, list->ItemCount() - 1, &last, LVIR_BOUNDS));
    if (last.right + 4 < client.right) {
        std::vector<COLORREF> rest =
            ScreenPixels(view, RECT{last.right + 2, client.top, client.right, client.bottom});
        EXPECT_EQ(CountOf(rest, background), rest.size()) << "something drawn past the last column";
    }

    SetFocus(view);
    ListView_SetItemState(view, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    UpdateWindow(view);
    ASSERT_TRUE(PumpUntilQuiet()) << "the list keeps asking to be painted";
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    std::vector<COLORREF> selected = ScreenPixels(view, label);
    EXPECT_GT(CountOf(selected, highlight), selected.size() / 4)
        << "the selected row is not highlighted where it is";
    RECT above{};
    ASSERT_TRUE(ListView_GetItemRect(view, row - 1, &above, LVIR_LABEL));
    EXPECT_EQ(CountOf(ScreenPixels(view, above), highlight), 0u) << "the highlight landed on another row";
}

TEST_F(ShellPanes, LayOutInTheRealWindow) {
    auto measured = std::make_unique<FormMeasuredAtCreate>(nullptr);
    FormMeasuredAtCreate* form = measured.get();
    Open(std::move(measured));
    ASSERT_GT(form->widthAtCreate, 0);
    RecordProperty("WidthAtFormCreate", form->widthAtCreate);

    HWND comboBox = reinterpret_cast<HWND>(SendMessageW(combo->Handle(), CBEM_GETCOMBOCONTROL, 0, 0));
    ASSERT_NE(comboBox, nullptr);
    const int treeWidth = form->widthAtCreate / 4;
    const int comboHeight = HeightOf(RectInParent(comboBox));
    auto expectLaidOut = [&](const char* when) {
        SCOPED_TRACE(when);
        RECT client{};
        GetClientRect(form->Handle(), &client);
        RECT c = RectInParent(combo->Handle()), t = RectInParent(tree->Handle()),
             l = RectInParent(list->Handle());
        EXPECT_EQ(HeightOf(RectInParent(comboBox)), comboHeight) << "the combo box keeps its height";
        EXPECT_EQ(c.left, 0);
        EXPECT_EQ(c.top, 0);
        EXPECT_EQ(WidthOf(c), client.right) << "the combo box spans the window";
        EXPECT_EQ(combo->Height(), comboHeight);
        EXPECT_EQ(WidthOf(t), treeWidth) << "the tree keeps the width it got at FormCreate";
        EXPECT_EQ(t.left, 0);
        EXPECT_EQ(t.top, comboHeight);
        EXPECT_EQ(t.bottom, client.bottom);
        EXPECT_EQ(l.left, t.right);
        EXPECT_EQ(l.right, client.right) << "the list takes the rest of the width";
        EXPECT_EQ(l.top, comboHeight);
        EXPECT_EQ(l.bottom, client.bottom);
    };
    expectLaidOut("as shown");

    struct Resize {
        const char* what;
        int dx, dy;
    };
    for (const Resize& resize : {Resize{"wider", 200, 0}, Resize{"narrower", -150, 0},
                                 Resize{"taller", 0, 120}, Resize{"shorter", 0, -80}}) {
        RECT outer{}, before{};
        GetWindowRect(form->Handle(), &outer);
        GetClientRect(form->Handle(), &before);
        auto reached = [&] {
            RECT now{};
            GetClientRect(form->Handle(), &now);
            return now.right == before.right + resize.dx && now.bottom == before.bottom + resize.dy;
        };
        // The window manager answers a resize later, and a late answer to the one before can undo this
        // one: ask again until the window has the size and keeps it.
        bool settled = false;
        for (int attempt = 0; attempt < 5 && !settled; ++attempt) {
            SetWindowPos(form->Handle(), nullptr, 0, 0, WidthOf(outer) + resize.dx,
                         HeightOf(outer) + resize.dy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            // A late answer is one more message: once the queue is empty and the window still has its
            // size, no answer that has reached the process is left to undo it.
            settled = PumpUntil(reached, 2000) && PumpUntilQuiet(2000) && reached();
        }
        ASSERT_TRUE(settled) << resize.what << ": the window did not take its new size";
        expectLaidOut(resize.what);
    }
}

TEST_F(ShellPanes, TabGoesComboTreeListAndRoundAgain) {
    Open();
    struct Round {
        const char* how;
        bool shift;
        std::vector<TWinControl*> order;
    };
    const Round rounds[] = {{"Tab", false, {combo, tree, list, combo}},
                            {"Shift+Tab", true, {combo, list, tree, combo}}};
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.how);
        BYTE keys[256];
        GetKeyboardState(keys);
        BYTE shift = keys[VK_SHIFT];
        keys[VK_SHIFT] = round.shift ? 0x80 : 0;
        SetKeyboardState(keys);
        round.order[0]->SetFocus();
        ASSERT_TRUE(round.order[0]->Focused());
        for (size_t i = 1; i < round.order.size(); ++i) {
            PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 1);
            PostMessageW(GetFocus(), WM_KEYUP, VK_TAB, 0xC0000001);
            Application->ProcessMessages();
            EXPECT_TRUE(round.order[i]->Focused()) << "step " << i;
        }
        keys[VK_SHIFT] = shift;
        SetKeyboardState(keys);
    }
}

TEST_F(ShellPanes, FolderWithoutANodeClearsTheTreesSelectionQuietly) {
    Open();
    window->GoTo(files.Root());
    TTreeNode* rootNode = tree->Selected();
    ASSERT_NE(rootNode, nullptr);
    tree->ExpandNode(rootNode);

    // In a row: the first clears a selection, the ones after it find none to clear.
    for (const FolderWithoutANode& c : AddFoldersWithoutANode(files)) {
        SCOPED_TRACE(c.what);
        changes.clear();
        EXPECT_FALSE(tree->SelectFolder(PidlOf(c.path)));
        ASSERT_TRUE(window->WaitListed());
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].node, nullptr);
        EXPECT_EQ(changes[0].selected, nullptr);
        EXPECT_EQ(U8(changes[0].combo), U8(c.path)) << "the other panes still go there";
        EXPECT_EQ(U8(changes[0].list), U8(c.path));
        EXPECT_EQ(tree->Selected(), nullptr);
        EXPECT_EQ(U8(PathOf(combo->Folder())), U8(c.path));
        EXPECT_EQ(U8(PathOf(list->RootFolder())), U8(c.path));
        EXPECT_EQ(U8(Caption()), "Folvane");
        EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages.front());
    }

    // And back to a folder that has a node: everything follows again.
    changes.clear();
    window->GoTo(files.Root());
    ExpectPanesAt(files.Root(), LeafOf(files.Root()));
}

namespace {

// A file type registered for the current user, removed again with the object. Wine (8) does not merge
// the user's classes into HKEY_CLASSES_ROOT, so there the type goes into the classes root as well.
class FileType {
public:
    FileType(const std::wstring& extension, const std::wstring& progId, const std::wstring& command)
        : m_keys{extension, progId} {
        Register(HKEY_CURRENT_USER, L"Software\\Classes\\", command);
        HKEY seen = nullptr;
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, extension.c_str(), 0, KEY_READ, &seen) == ERROR_SUCCESS) {
            RegCloseKey(seen);
        } else {
            m_inClassesRoot = true;
            Register(HKEY_CLASSES_ROOT, L"", command);
        }
    }
    ~FileType() {
        for (const std::wstring& key : m_keys) {
            RegDeleteTreeW(HKEY_CURRENT_USER, (L"Software\\Classes\\" + key).c_str());
            if (m_inClassesRoot) RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
        }
    }

private:
    void Register(HKEY root, const std::wstring& prefix, const std::wstring& command) {
        Set(root, prefix + m_keys[0], m_keys[1]);
        Set(root, prefix + m_keys[1] + L"\\shell\\open\\command", command);
    }
    static void Set(HKEY root, const std::wstring& key, const std::wstring& value) {
        HKEY opened = nullptr;
        ASSERT_EQ(RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &opened, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(opened, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       DWORD((value.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(opened);
    }
    std::wstring m_keys[2];
    bool m_inClassesRoot = false;
};

std::string ReadAll(const std::wstring& path) {
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string text(4096, '\0');
    DWORD got = 0;
    ReadFile(file, text.data(), DWORD(text.size()), &got, nullptr);
    CloseHandle(file);
    text.resize(got);
    return text;
}

} // namespace

TEST_F(ShellPanes, OpenAFileWithItsDefaultVerb) {
    const std::wstring marker = files.Path(L"opened.marker");
    FileType type(L".folvanetest", L"Folvane.TestFile", L"cmd.exe /c echo \"%1\"> \"" + marker + L"\"");
    files.AddFile(L"open me.folvanetest", "x");
    Open();
    window->GoTo(files.Root());
    int row = window->RowOf(L"open me.folvanetest");
    ASSERT_GE(row, 0);
    list->OpenItem(row);
    ASSERT_TRUE(PumpUntil([&] { return ReadAll(marker).find("open me.folvanetest") != std::string::npos; }))
        << "the command registered for the type did not run on the file; the marker holds: "
        << ReadAll(marker);
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages.front());
    EXPECT_EQ(U8(PathOf(list->RootFolder())), U8(files.Root())) << "opening a file stays in the folder";
}

TEST_F(ShellPanes, ReportAFileThatDoesNotOpenNamingIt) {
    FileType broken(L".folvanebroken", L"Folvane.BrokenFile",
                    L"\"C:\\no such folder\\no such program.exe\" \"%1\"");
    struct Case {
        const char* why;
        std::wstring name;
    };
    const Case cases[] = {{"no program is registered for its type", L"orphan.folvanenothing"},
                          {"its type's program does not exist", L"broken.folvanebroken"}};
    for (const Case& c : cases) files.AddFile(c.name, "x");
    Open();
    window->GoTo(files.Root());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        errors.Clear();
        DoubleClickRow(window->RowOf(c.name));
        ASSERT_TRUE(PumpUntil([&] { return !errors.messages.empty(); }, 10000)) << "nothing was reported";
        // A second report could only come from a message already posted: none is left once the queue
        // is empty.
        ASSERT_TRUE(PumpUntilQuiet());
        ASSERT_EQ(errors.messages.size(), 1u);
        EXPECT_NE(errors.messages[0].find(c.name), std::wstring::npos) << U8(errors.messages[0]);
        EXPECT_EQ(errors.messages[0].find(L"%1"), std::wstring::npos)
            << "an insert of the system's message was left: " << U8(errors.messages[0]);
        EXPECT_EQ(U8(PathOf(list->RootFolder())), U8(files.Root()));
    }
}

TEST_F(ShellPanes, ReportAFolderDeletedBehindThePanesOnce) {
    files.AddFolder(L"Doomed by the tree");
    files.AddFile(L"Doomed by the tree\\inside.txt", "x");
    files.AddFolder(L"Doomed by the list");
    files.AddFile(L"Doomed by the list\\inside.txt", "x");
    Open();
    struct Case {
        const char* how;
        std::wstring name;
        std::function<void(const AbsolutePidl&)> go;
    };
    const Case cases[] = {
        {"tree SelectFolder of the list kept from before", L"Doomed by the tree",
         [&](const AbsolutePidl& pidl) { tree->SelectFolder(pidl); }},
        {"list double click on its row", L"Doomed by the list",
         [&](const AbsolutePidl&) { DoubleClickRow(window->RowOf(L"Doomed by the list")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const std::wstring path = files.Path(c.name);
        AbsolutePidl pidl = PidlOf(path);
        window->GoTo(path);
        ASSERT_EQ(list->ItemCount(), 1);
        window->GoTo(files.Root());
        TempTree::RemoveAll(path);
        ASSERT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);

        errors.Clear();
        changes.clear();
        c.go(pidl);
        ASSERT_TRUE(window->WaitListed());
        // The report may come from a slice of the listing: wait for the first, then for the queue to
        // empty, which no later report can outlast.
        ASSERT_TRUE(PumpUntil([&] { return !errors.messages.empty(); }, 10000)) << "nothing was reported";
        ASSERT_TRUE(PumpUntilQuiet());
        ASSERT_EQ(errors.messages.size(), 1u) << "one message, not none and not one per pane";
        EXPECT_NE(errors.messages[0].find(c.name), std::wstring::npos) << U8(errors.messages[0]);
        EXPECT_EQ(window->PanesNotAtTheTreesFolder(), "") << "the panes still agree";
    }
}

namespace {

bool g_menuSeen = false;

// Runs inside the menu's modal loop: notes the menu window and closes the menu.
void CALLBACK CloseMenu(HWND, UINT, UINT_PTR, DWORD) {
    HWND menu = FindWindowW(L"#32768", nullptr);
    if (menu && IsWindowVisible(menu)) g_menuSeen = true;
    EndMenu();
}

} // namespace

TEST_F(ShellPanes, RightClickOnANodeSelectsItAndShowsItsMenu) {
    Open();
    window->GoTo(files.Root());
    TTreeNode* node = window->ChildNode(tree->Selected(), L"beta");
    ASSERT_NE(node, nullptr);
    ASSERT_NE(tree->Selected(), node);

    g_menuSeen = false;
    changes.clear();
    UINT_PTR timer = SetTimer(nullptr, 0, 300, CloseMenu);
    ClickNode(node, WM_RBUTTONDOWN, WM_RBUTTONUP);
    KillTimer(nullptr, timer);
    ASSERT_TRUE(window->WaitListed());

    EXPECT_TRUE(g_menuSeen) << "no popup menu was shown";
    EXPECT_EQ(tree->Selected(), node);
    ExpectPanesAt(files.Path(L"beta"), L"beta");
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages.front());
}

// From the keyboard, Shift+F10 and the menu key show the selected node's menu in the tree, as they show
// the selected row's in the list: each key as the keyboard sends it, through the message loop.
TEST_F(ShellPanes, ShiftF10AndTheMenuKeyShowTheMenuInEitherPane) {
    Open();
    window->GoTo(files.Root());
    struct Case {
        const char* what;
        TWinControl* pane;
        bool shiftF10; // else the menu key
    };
    const Case cases[] = {
        {"Shift+F10 in the tree", tree, true},
        {"the menu key in the tree", tree, false},
        {"Shift+F10 in the list", list, true},
        {"the menu key in the list", list, false},
    };
    ListView_SetItemState(list->Handle(), 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::SetFocus(c.pane->Handle());
        g_menuSeen = false;
        UINT_PTR timer = SetTimer(nullptr, 0, 300, CloseMenu);
        if (c.shiftF10) {
            HeldKey shift(VK_SHIFT);
            PostMessageW(c.pane->Handle(), WM_SYSKEYDOWN, VK_F10, 1);
            PostMessageW(c.pane->Handle(), WM_SYSKEYUP, VK_F10, LPARAM(0xC0000001));
            Application->ProcessMessages();
        } else {
            // What the system makes of the menu key.
            SendMessageW(c.pane->Handle(), WM_CONTEXTMENU, WPARAM(c.pane->Handle()), LPARAM(-1));
        }
        KillTimer(nullptr, timer);
        EXPECT_TRUE(g_menuSeen) << "no popup menu was shown";
    }
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages.front());
}

// The node of the folder the list has read opens with the folders the list found while the directory is
// as the list read it (a folder made behind the panes' back with the directory's write time put back
// is not among its nodes), and F5 in the tree reads the disk for both panes.
TEST_F(ShellPanes, TheNodeOfTheFolderListedOpensWithTheListsFoldersAndF5ReadsTheDisk) {
    Open();
    files.AddFolder(L"kept");
    files.AddFolder(L"kept\\a");
    files.AddFolder(L"kept\\b");
    const std::wstring kept = files.Path(L"kept");
    const FILETIME old = HourAgo();
    ASSERT_TRUE(SetWriteTime(kept, old));
    window->GoTo(kept);
    files.AddFolder(L"kept\\c");
    ASSERT_TRUE(SetWriteTime(kept, old));

    TTreeNode* node = tree->Selected();
    ASSERT_NE(node, nullptr);
    EXPECT_NE(window->ChildNode(node, L"a"), nullptr);
    EXPECT_EQ(window->ChildNode(node, L"c"), nullptr) << "the node read the disk";
    tree->ExpandNode(node);
    ASSERT_TRUE(PressKey(*tree, VK_F5));
    ASSERT_TRUE(window->WaitListed());
    EXPECT_NE(window->ChildNode(tree->Selected(), L"c"), nullptr);
    EXPECT_GE(window->RowOf(L"c"), 0);
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages.front());
}
