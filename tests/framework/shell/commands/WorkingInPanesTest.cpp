// Working in the panes: F5 reads the folder shown and the tree's open nodes again, keeping the rows
// shown until the new ones are ready and the selection where its items still are; the tree finds a
// folder made after it read the folder's parent; names are edited in place and set through the shell;
// cut, copy, paste and delete by their keys, and the panes show the result at once.
#include "support/ExceptionLog.h"
#include "support/MainWindow.h"
#include "support/QuestionAnswers.h"

#include "application.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <shellapi.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace shell_fixture;

namespace {

class WorkingInPanes : public ::testing::Test {
protected:
    void SetUp() override {
        files.AddFile(L"alpha.txt", "a");
        files.AddFile(L"beta.txt", "b");
        files.AddFile(L"gamma.txt", "c");
        files.AddFolder(L"Sub");
        window = std::make_unique<MainWindow>();
        list = window->list;
        tree = window->tree;
    }

    // What a window procedure does with a key: the panes' shortcuts first, as the message loop asks.
    bool Press(TWinControl* pane, WPARAM key, bool alt = false) { return PressKey(*pane, key, alt); }

    std::set<std::wstring> Rows() const {
        std::set<std::wstring> rows;
        for (int i = 0; i < list->ItemCount(); ++i) rows.insert(list->ItemName(i));
        return rows;
    }
    std::set<std::wstring> OnDisk(const std::wstring& folder) const {
        std::set<std::wstring> names;
        for (const DiskEntry& entry : EntriesOnDisk(folder))
            if (!entry.hidden) names.insert(entry.name);
        return names;
    }
    std::set<std::wstring> SelectedRows() const {
        std::set<std::wstring> names;
        for (int i = ListView_GetNextItem(list->Handle(), -1, LVNI_SELECTED); i >= 0;
             i = ListView_GetNextItem(list->Handle(), i, LVNI_SELECTED))
            names.insert(list->ItemName(i));
        return names;
    }
    void Select(const std::wstring& name, bool focus = false) {
        int row = window->RowOf(name);
        ASSERT_GE(row, 0) << U8(name);
        UINT state = LVIS_SELECTED | (focus ? LVIS_FOCUSED : 0);
        ListView_SetItemState(list->Handle(), row, state, state);
    }
    // The row alone selected and focused in the focused list, and F2 pressed on it.
    void PressF2On(const std::wstring& name) {
        ListView_SetItemState(list->Handle(), -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        Select(name, true);
        ::SetFocus(list->Handle());
        ASSERT_TRUE(Press(list, VK_F2));
    }

    ExceptionLog errors;
    TempTree files;
    std::unique_ptr<MainWindow> window;
    TShellListView* list = nullptr;
    TShellTreeView* tree = nullptr;
};

TEST_F(WorkingInPanes, F5ShowsWhatChangedOnDiskAndKeepsTheSelectionOnTheItemsStillThere) {
    window->GoTo(files.Root());
    TTreeNode* node = tree->Selected();
    ASSERT_NE(node, nullptr);
    tree->ExpandNode(node);
    ASSERT_NE(window->ChildNode(node, L"Sub"), nullptr);
    Select(L"alpha.txt");
    Select(L"gamma.txt", true);

    // Changed from outside: one selected item gone, one item and one folder new, one folder gone.
    DeleteFileW(files.Path(L"alpha.txt").c_str());
    files.AddFile(L"delta.txt", "d");
    files.AddFolder(L"Made later");
    TempTree::RemoveAll(files.Path(L"Sub"));
    ASSERT_EQ(Rows().count(L"delta.txt"), 0u) << "the panes watch nothing: they show the old state";

    for (TWinControl* pane : std::vector<TWinControl*>{list, tree}) {
        SCOPED_TRACE(U8(pane->ClassName()));
        EXPECT_TRUE(Press(pane, VK_F5));
        ASSERT_TRUE(window->WaitListed());
        EXPECT_EQ(Rows(), OnDisk(files.Root()));
        EXPECT_EQ(SelectedRows(), std::set<std::wstring>{L"gamma.txt"});
        int focused = ListView_GetNextItem(list->Handle(), -1, LVNI_FOCUSED);
        ASSERT_GE(focused, 0);
        EXPECT_EQ(U8(list->ItemName(focused)), "gamma.txt");
        EXPECT_NE(window->ChildNode(node, L"Made later"), nullptr) << "the open node is read again";
        EXPECT_EQ(window->ChildNode(node, L"Sub"), nullptr) << "the node of a folder gone goes";
        EXPECT_EQ(window->PanesNotAt(files.Root()), "");
    }
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

TEST_F(WorkingInPanes, ABigFolderReadAgainKeepsItsOldRowsUntilTheNewOnesAreReady) {
    const int before = 3000;
    for (int i = 0; i < before; ++i) files.AddFile(L"Sub\\item-" + std::to_wstring(i) + L".txt");
    window->GoTo(files.Path(L"Sub"));
    ASSERT_EQ(list->ItemCount(), before);
    files.AddFile(L"Sub\\new one.txt");
    list->Reread();
    ASSERT_TRUE(list->Listing());
    int slices = 0;
    bool emptied = false;
    while (list->Listing() && slices < 100000) {
        MSG message;
        if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            Sleep(1);
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
        ++slices;
        if (list->Listing() &&
            (list->ItemCount() != before || ListView_GetItemCount(list->Handle()) != before))
            emptied = true;
    }
    EXPECT_FALSE(emptied) << "the rows changed before the new ones were ready";
    EXPECT_FALSE(list->Listing());
    EXPECT_EQ(list->ItemCount(), before + 1);
    EXPECT_EQ(ListView_GetItemCount(list->Handle()), before + 1);
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

TEST_F(WorkingInPanes, TheTreeFindsAFolderMadeAfterItReadTheFolderAboveIt) {
    window->GoTo(files.Root());
    TTreeNode* node = tree->Selected();
    tree->ExpandNode(node);
    ASSERT_TRUE(node->ChildrenLoaded());
    files.AddFolder(L"Made later");
    files.AddFolder(L"Made later\\Deeper");
    const std::wstring deeper = files.Path(L"Made later\\Deeper");
    EXPECT_TRUE(tree->SelectFolder(PidlOf(deeper)));
    ASSERT_TRUE(window->WaitListed());
    EXPECT_EQ(window->PanesNotAt(deeper), "") << "titled by its path, as any folder";
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

// Types a name into the edit box that the pane opened, and ends the edit as Enter or Esc does.
void TypeName(HWND edit, const std::wstring& name, bool commit) {
    ASSERT_NE(edit, nullptr) << "no edit box";
    SetWindowTextW(edit, name.c_str());
    SendMessageW(edit, WM_KEYDOWN, commit ? VK_RETURN : VK_ESCAPE, 0);
    SendMessageW(edit, WM_CHAR, commit ? L'\r' : 27, 0);
}

TEST_F(WorkingInPanes, F2RenamesAnItemInPlaceThroughTheShell) {
    struct Case {
        const char* what;
        std::wstring from, to;
        bool commit;
        std::wstring told; // a part of the message, or "" when none is expected
        std::function<void()> before = nullptr;
    };
    const Case cases[] = {
        {"a new name", L"alpha.txt", L"renamed.txt", true, L""},
        {"a change of case alone", L"renamed.txt", L"Renamed.txt", true, L""},
        {"the name of another item", L"beta.txt", L"gamma.txt", true, L"already"},
        {"a character no name may hold", L"beta.txt", L"be?ta.txt", true, L"characters"},
        {"the name of a device", L"beta.txt", L"con.txt", true, L"device"},
        // Wine's list takes an empty name for no change, as Esc.
        {"an empty name", L"beta.txt", L"", true, L""},
        {"Esc", L"beta.txt", L"never.txt", false, L""},
        {"an item gone meanwhile", L"gamma.txt", L"late.txt", true, L"gamma.txt",
         [&] { DeleteFileW(files.Path(L"gamma.txt").c_str()); }},
    };
    window->GoTo(files.Root());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errors.Clear();
        ASSERT_NO_FATAL_FAILURE(PressF2On(c.from));
        HWND edit = ListView_GetEditControl(list->Handle());
        ASSERT_NE(edit, nullptr) << "F2 opened no edit box";
        wchar_t shown[MAX_PATH] = L"";
        GetWindowTextW(edit, shown, MAX_PATH);
        EXPECT_EQ(U8(shown), U8(c.from)) << "the whole name is edited";
        if (c.before) c.before();
        const std::set<std::wstring> disk = OnDisk(files.Root());
        TypeName(edit, c.to, c.commit);
        ASSERT_TRUE(window->WaitListed());
        PumpUntilQuiet();
        const bool renamed = c.commit && c.told.empty() && !c.to.empty();
        if (renamed) EXPECT_EQ(OnDisk(files.Root()).count(c.to), 1u);
        EXPECT_EQ(Rows(), OnDisk(files.Root())) << "the list shows the disk";
        if (renamed) {
            EXPECT_EQ(SelectedRows(), std::set<std::wstring>{c.to}) << "the item keeps its selection";
        } else if (!c.before) {
            EXPECT_EQ(OnDisk(files.Root()), disk) << "nothing changed on disk";
        }
        if (c.told.empty()) {
            EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
        } else {
            ASSERT_EQ(errors.messages.size(), 1u);
            EXPECT_NE(errors.messages[0].find(c.told), std::wstring::npos) << U8(errors.messages[0]);
            EXPECT_NE(errors.messages[0].find(c.from), std::wstring::npos) << "names the item";
        }
    }
}

bool g_confirmed = false;
int g_answer = IDYES;

// Runs inside the shell's question: answers it with g_answer (Yes is what Enter picks).
void CALLBACK Confirm(HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = FindWindowW(L"#32770", nullptr);
    if (!dialog || !IsWindowVisible(dialog)) return;
    g_confirmed = true;
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(g_answer, BN_CLICKED), 0);
}

// The shell's questions answered with `answer` while this lives.
struct Answering {
    explicit Answering(int answer)
        : m_timer((g_answer = answer, g_confirmed = false, SetTimer(nullptr, 0, 200, Confirm))) {}
    ~Answering() {
        KillTimer(nullptr, m_timer);
        g_answer = IDYES;
    }
    UINT_PTR m_timer;
};

TEST_F(WorkingInPanes, CutCopyAndPasteByKeysShowTheirResultInEveryPaneAtOnce) {
    files.AddFolder(L"Sub\\Inner");
    struct Case {
        const char* what;
        WPARAM key; // 'C' or 'X'
        std::wstring item;
        bool pasteInTree; // Ctrl+V on the folder's node in the tree instead of in its list
    };
    const Case cases[] = {
        {"Ctrl+C, then Ctrl+V in the list of another folder", 'C', L"alpha.txt", false},
        {"Ctrl+X, then Ctrl+V in the list of another folder", 'X', L"beta.txt", false},
        {"Ctrl+C, then Ctrl+V on another folder's node in the tree", 'C', L"gamma.txt", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errors.Clear();
        window->GoTo(files.Root());
        ListView_SetItemState(list->Handle(), -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        Select(c.item, true);
        {
            HeldKey ctrl(VK_CONTROL);
            ASSERT_TRUE(Press(list, c.key));
        }
        window->GoTo(files.Path(L"Sub"));
        {
            HeldKey ctrl(VK_CONTROL);
            ASSERT_TRUE(Press(c.pasteInTree ? static_cast<TWinControl*>(tree) : list, 'V'));
        }
        ASSERT_TRUE(window->WaitListed());
        EXPECT_EQ(OnDisk(files.Path(L"Sub")).count(c.item), 1u) << "pasted";
        EXPECT_EQ(OnDisk(files.Root()).count(c.item), c.key == 'X' ? 0u : 1u)
            << "moved when cut, else copied";
        EXPECT_EQ(Rows(), OnDisk(files.Path(L"Sub"))) << "the list shows the paste without F5";
        EXPECT_EQ(SelectedRows(), std::set<std::wstring>{c.item}) << "what the paste made is selected";
        EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
    }
    // The folder the cut came from shows the item gone as soon as it is shown again.
    window->GoTo(files.Root());
    EXPECT_EQ(Rows(), OnDisk(files.Root()));

    // Nothing to paste: said once, and nothing changes.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    const std::set<std::wstring> before = OnDisk(files.Root());
    {
        HeldKey ctrl(VK_CONTROL);
        ASSERT_TRUE(Press(list, 'V'));
    }
    ASSERT_TRUE(window->WaitListed());
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_NE(errors.messages[0].find(L"paste"), std::wstring::npos) << U8(errors.messages[0]);
    EXPECT_EQ(OnDisk(files.Root()), before);
}

// Ctrl+C, then Ctrl+V in the same folder: a copy named as the shell names copies, beside the original;
// Ctrl+X, then Ctrl+V there changes nothing and says nothing.
TEST_F(WorkingInPanes, APasteIntoTheFolderTheItemsCameFromMakesCopiesNamedAsTheShellNamesThem) {
    files.AddFile(L"beta - Copy.txt", "an older copy");
    files.AddFolder(L"Version 1.2");
    files.AddFile(L"Version 1.2\\inside.txt", "i");
    struct Case {
        const char* what;
        WPARAM key; // 'C' or 'X'
        std::wstring item;
        std::wstring made; // the copy's name, "" for none
    };
    const Case cases[] = {
        {"a file", 'C', L"alpha.txt", L"alpha - Copy.txt"},
        {"a file whose copy is there already", 'C', L"beta.txt", L"beta - Copy (2).txt"},
        {"the first file again", 'C', L"alpha.txt", L"alpha - Copy (2).txt"},
        {"a folder, a dot in its name", 'C', L"Version 1.2", L"Version 1.2 - Copy"},
        {"a cut", 'X', L"gamma.txt", L""},
    };
    window->GoTo(files.Root());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errors.Clear();
        std::set<std::wstring> expected = OnDisk(files.Root());
        if (!c.made.empty()) expected.insert(c.made);
        ListView_SetItemState(list->Handle(), -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        Select(c.item, true);
        {
            HeldKey ctrl(VK_CONTROL);
            ASSERT_TRUE(Press(list, c.key));
            ASSERT_TRUE(Press(list, 'V'));
        }
        ASSERT_TRUE(window->WaitListed());
        EXPECT_EQ(OnDisk(files.Root()), expected);
        EXPECT_EQ(Rows(), OnDisk(files.Root()));
        // The copy made is selected in place of its original; a cut that made nothing keeps its row.
        EXPECT_EQ(SelectedRows(), std::set<std::wstring>{c.made.empty() ? c.item : c.made});
        EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
    }
    EXPECT_EQ(OnDisk(files.Path(L"Version 1.2 - Copy")), std::set<std::wstring>{L"inside.txt"});
    // The cut that went nowhere is still on the clipboard, to be pasted elsewhere.
    window->GoTo(files.Path(L"Sub"));
    {
        HeldKey ctrl(VK_CONTROL);
        ASSERT_TRUE(Press(list, 'V'));
    }
    ASSERT_TRUE(window->WaitListed());
    EXPECT_EQ(OnDisk(files.Path(L"Sub")).count(L"gamma.txt"), 1u);
    EXPECT_EQ(OnDisk(files.Root()).count(L"gamma.txt"), 0u);
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

std::string ContentsOf(const std::wstring& path) {
    std::string contents;
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "(none)";
    char buffer[256];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read) contents.append(buffer, read);
    CloseHandle(file);
    return contents;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// What goes wrong with a command is told once, in a message that names the item, and nothing is lost;
// what the user declines is no failure. Afterwards the list shows what its folder holds and the tree
// has the node of that folder selected.
TEST_F(WorkingInPanes, AFailedCommandIsToldOnceAndThePanesShowTheDiskAfterwards) {
    auto shown = [&](const std::wstring& name) {
        files.AddFile(name, "mine");
        window->GoTo(files.Root());
        EXPECT_TRUE(Press(list, VK_F5));
        EXPECT_TRUE(window->WaitListed());
        ListView_SetItemState(list->Handle(), -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        Select(name, true);
    };
    auto ctrl = [&](TWinControl* pane, WPARAM key) {
        HeldKey held(VK_CONTROL);
        EXPECT_TRUE(Press(pane, key));
    };
    // Copies a file, shows a folder, removes the folder behind the program's back and pastes there.
    auto pasteIntoGone = [&](const std::wstring& folder, TWinControl* pane) {
        files.AddFolder(folder);
        shown(L"pasted into " + folder + L".txt");
        ctrl(list, 'C');
        window->GoTo(files.Path(folder));
        TempTree::RemoveAll(files.Path(folder));
        ctrl(pane, 'V');
    };
    struct Case {
        const char* what;
        std::function<void()> run;
        std::wstring told;          // a part of the one message expected: "" for none
        std::function<bool()> kept; // what must still be so on disk
    };
    const Case cases[] = {
        {"Delete, the item gone meanwhile",
         [&] {
             shown(L"gone 1.txt");
             DeleteFileW(files.Path(L"gone 1.txt").c_str());
             Answering yes(IDYES);
             EXPECT_TRUE(Press(list, VK_DELETE));
         },
         L"gone 1.txt", nullptr},
        {"Delete, the user answers No",
         [&] {
             shown(L"kept.txt");
             Answering no(IDNO);
             EXPECT_TRUE(Press(list, VK_DELETE));
             EXPECT_TRUE(g_confirmed) << "the shell asked nothing";
         },
         L"", [&] { return Exists(files.Path(L"kept.txt")); }},
        {"Properties, the item gone meanwhile",
         [&] {
             shown(L"gone 2.txt");
             DeleteFileW(files.Path(L"gone 2.txt").c_str());
             Answering cancel(IDCANCEL);
             EXPECT_TRUE(Press(list, VK_RETURN, true));
         },
         L"gone 2.txt", nullptr},
        // The copy asks about the item that failed, naming it; Skip leaves nothing more to tell.
        {"a paste of a copy whose file went meanwhile",
         [&] {
             shown(L"gone 3.txt");
             ctrl(list, 'C');
             DeleteFileW(files.Path(L"gone 3.txt").c_str());
             window->GoTo(files.Path(L"Sub"));
             AnsweringQuestions skip(L"Skip");
             ctrl(list, 'V');
             ASSERT_TRUE(window->WaitListed());
             ASSERT_EQ(AnsweringQuestions::Asked().size(), 1u);
             EXPECT_NE(AnsweringQuestions::Asked()[0].find(L"gone 3.txt"), std::wstring::npos)
                 << U8(AnsweringQuestions::Asked()[0]);
         },
         L"", [&] { return !Exists(files.Path(L"Sub\\gone 3.txt")); }},
        {"a paste into the list of a folder gone meanwhile", [&] { pasteIntoGone(L"Doomed", list); },
         L"Doomed", [&] { return !Exists(files.Path(L"Doomed")); }},
        {"a paste onto the tree's node of a folder gone meanwhile",
         [&] { pasteIntoGone(L"Doomed too", tree); }, L"Doomed too",
         [&] { return !Exists(files.Path(L"Doomed too")); }},
        {"a paste where a file of that name is, the user keeps it",
         [&] {
             files.AddFile(L"Sub\\twin.txt", "theirs");
             shown(L"twin.txt");
             ctrl(list, 'C');
             window->GoTo(files.Path(L"Sub"));
             AnsweringQuestions skip(L"Skip");
             ctrl(list, 'V');
             ASSERT_TRUE(window->WaitListed());
             EXPECT_EQ(AnsweringQuestions::Asked().size(), 1u) << "nothing asked about the name taken";
         },
         L"", [&] { return ContentsOf(files.Path(L"Sub\\twin.txt")) == "theirs"; }},
        {"a folder pasted into itself, in the tree",
         [&] {
             window->GoTo(files.Path(L"Sub"));
             ctrl(tree, 'C');
             ctrl(tree, 'V');
         },
         L"Sub", [&] { return !Exists(files.Path(L"Sub\\Sub")); }},
        {"a paste with nothing on the clipboard",
         [&] {
             window->GoTo(files.Root());
             EXPECT_TRUE(OpenClipboard(nullptr));
             EmptyClipboard();
             CloseClipboard();
             ctrl(list, 'V');
         },
         L"clipboard", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errors.Clear();
        c.run();
        ASSERT_TRUE(window->WaitListed());
        PumpUntilQuiet();
        if (c.told.empty()) {
            EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
        } else {
            EXPECT_EQ(errors.messages.size(), 1u)
                << (errors.messages.size() > 1 ? U8(errors.messages[1]) : "");
            if (!errors.messages.empty()) {
                EXPECT_NE(errors.messages[0].find(c.told), std::wstring::npos) << U8(errors.messages[0]);
            }
        }
        if (c.kept) {
            EXPECT_TRUE(c.kept()) << "something was lost or made";
        }
        ASSERT_NE(list->RootFolder(), nullptr);
        EXPECT_EQ(Rows(), OnDisk(PathOf(list->RootFolder()))) << "the list shows its folder";
        EXPECT_EQ(window->PanesNotAtTheTreesFolder(), "");
    }
}

TEST_F(WorkingInPanes, DeleteByKeyAsksTheShellAndTheRowGoesAtOnce) {
    window->GoTo(files.Root());
    Select(L"beta.txt", true);
    g_confirmed = false;
    UINT_PTR timer = SetTimer(nullptr, 0, 200, Confirm);
    // Shift+Delete asks the shell to delete for good; Wine's shell sends it to the Trash all the same.
    {
        HeldKey shift(VK_SHIFT);
        EXPECT_TRUE(Press(list, VK_DELETE));
    }
    KillTimer(nullptr, timer);
    ASSERT_TRUE(window->WaitListed());
    EXPECT_TRUE(g_confirmed) << "the shell asked nothing";
    EXPECT_EQ(OnDisk(files.Root()).count(L"beta.txt"), 0u);
    EXPECT_EQ(Rows(), OnDisk(files.Root())) << "no ghost row";
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

// Ctrl+A selects every row, and Delete then sends them all after one question: none is left as a row.
TEST_F(WorkingInPanes, CtrlAThenDeleteTakesEveryItemAndLeavesNoRow) {
    window->GoTo(files.Root());
    Select(L"beta.txt", true);
    {
        HeldKey ctrl(VK_CONTROL);
        ASSERT_TRUE(Press(list, 'A'));
    }
    EXPECT_EQ(SelectedRows(), Rows());
    EXPECT_EQ(Rows().size(), 4u);
    {
        Answering yes(IDYES);
        EXPECT_TRUE(Press(list, VK_DELETE));
        EXPECT_TRUE(g_confirmed) << "the shell asked nothing";
    }
    ASSERT_TRUE(window->WaitListed());
    EXPECT_TRUE(OnDisk(files.Root()).empty());
    EXPECT_EQ(list->ItemCount(), 0);
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

// Ctrl+A, Ctrl+C and a paste elsewhere: every item of the folder arrives.
TEST_F(WorkingInPanes, CtrlAThenCtrlCAndAPasteElsewhereCopiesEveryItem) {
    files.AddFile(L"Sub\\one.txt", "1");
    files.AddFile(L"Sub\\two.txt", "2");
    window->GoTo(files.Path(L"Sub"));
    {
        HeldKey ctrl(VK_CONTROL);
        ASSERT_TRUE(Press(list, 'A'));
        ASSERT_TRUE(Press(list, 'C'));
    }
    window->GoTo(files.Root());
    {
        HeldKey ctrl(VK_CONTROL);
        ASSERT_TRUE(Press(list, 'V'));
    }
    ASSERT_TRUE(window->WaitListed());
    EXPECT_EQ(OnDisk(files.Root()).count(L"one.txt"), 1u);
    EXPECT_EQ(OnDisk(files.Root()).count(L"two.txt"), 1u);
    EXPECT_EQ(OnDisk(files.Path(L"Sub")).size(), 2u) << "copied, not moved";
    EXPECT_EQ(Rows(), OnDisk(files.Root()));
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

namespace {

// Runs inside a context menu's loop: closes the menu.
void CALLBACK CloseContextMenu(HWND, UINT, UINT_PTR, DWORD) { EndMenu(); }

} // namespace

// More rows than the list changes one by one with redraw on, and than a copy checks on the disk first:
// Ctrl+A selects them all, Ctrl+C puts every one on the clipboard, F5 keeps every one still there
// selected, and a click, a key or a right click after Ctrl+A leaves one row selected, with the list
// redrawing its rows again.
TEST_F(WorkingInPanes, AfterCtrlAOnAThousandRowsCtrlCTakesThemAllAndAClickOrAKeyLeavesOneRow) {
    const int many = 1001;
    files.AddFolder(L"Many");
    for (int i = 0; i < many; ++i) files.AddFile(L"Many\\row " + std::to_wstring(i) + L".txt");
    window->GoTo(files.Path(L"Many"));
    ASSERT_EQ(list->ItemCount(), many);
    HWND view = list->Handle();
    ::SetFocus(view);
    auto selectAll = [&] {
        HeldKey ctrl(VK_CONTROL);
        ASSERT_TRUE(Press(list, 'A'));
        ASSERT_EQ(ListView_GetSelectedCount(view), UINT(many));
    };
    auto click = [&](int row, UINT down, UINT up, WPARAM keys) {
        RECT label{};
        ASSERT_TRUE(ListView_GetItemRect(view, row, &label, LVIR_LABEL));
        const LPARAM at = MAKELPARAM((label.left + label.right) / 2, (label.top + label.bottom) / 2);
        PostMessageW(view, down, keys, at);
        PostMessageW(view, up, keys & ~WPARAM(MK_LBUTTON | MK_RBUTTON), at);
        Application->ProcessMessages();
    };
    auto selected = [&] {
        std::vector<int> rows;
        for (int i = ListView_GetNextItem(view, -1, LVNI_SELECTED); i >= 0;
             i = ListView_GetNextItem(view, i, LVNI_SELECTED))
            rows.push_back(i);
        return rows;
    };

    selectAll();
    {
        HeldKey ctrl(VK_CONTROL);
        ASSERT_TRUE(Press(list, 'C'));
    }
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE drop = GetClipboardData(CF_HDROP);
    const UINT copied = drop ? DragQueryFileW(static_cast<HDROP>(drop), 0xFFFFFFFF, nullptr, 0) : 0;
    std::wstring last(MAX_PATH, L'\0');
    if (copied) last.resize(DragQueryFileW(static_cast<HDROP>(drop), copied - 1, last.data(), MAX_PATH));
    CloseClipboard();
    EXPECT_EQ(copied, UINT(many)) << "every row is on the clipboard";
    EXPECT_EQ(U8(last), U8(files.Path(L"Many\\" + list->ItemName(many - 1))));

    // F5 after Ctrl+A, one item gone, one grown and one new meanwhile: every item still there stays
    // selected.
    selectAll();
    DeleteFileW(files.Path(L"Many\\row 3.txt").c_str());
    DeleteFileW(files.Path(L"Many\\row 4.txt").c_str());
    files.AddFile(L"Many\\row 4.txt", "grown");
    files.AddFile(L"Many\\row new.txt");
    EXPECT_TRUE(Press(list, VK_F5));
    ASSERT_TRUE(window->WaitListed());
    ASSERT_EQ(list->ItemCount(), many);
    const std::vector<int> kept = selected();
    EXPECT_EQ(kept.size(), size_t(many - 1));
    const int added = window->RowOf(L"row new.txt");
    EXPECT_EQ(std::count(kept.begin(), kept.end(), added), 0) << "the new item is not selected";

    struct Case {
        const char* what;
        std::function<void()> act;
        int row; // the one row selected afterwards
    };
    const Case cases[] = {
        {"a click on a row", [&] { click(5, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON); }, 5},
        {"the Home key", [&] { SendMessageW(view, WM_KEYDOWN, VK_HOME, 0); }, 0},
        {"a right click on a row that Ctrl+click took out of the selection",
         [&] {
             click(7, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON | MK_CONTROL);
             ASSERT_EQ(ListView_GetSelectedCount(view), UINT(many - 1));
             UINT_PTR timer = SetTimer(nullptr, 0, 300, CloseContextMenu);
             click(7, WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON);
             KillTimer(nullptr, timer);
         },
         7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        selectAll();
        c.act();
        EXPECT_EQ(selected(), std::vector<int>{c.row});
        // Redraw is on again: a row whose selection changes is to be painted.
        ValidateRect(view, nullptr);
        const int other = c.row == 1 ? 2 : 1;
        ListView_SetItemState(view, other, LVIS_SELECTED, LVIS_SELECTED);
        EXPECT_TRUE(GetUpdateRect(view, nullptr, FALSE)) << "the list no longer redraws its rows";
        ListView_SetItemState(view, other, 0, LVIS_SELECTED);
    }
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

// As Explorer does, a file's new extension is asked about first; No goes back to editing the name typed.
TEST_F(WorkingInPanes, ChangingAFilesExtensionAsksFirst) {
    files.AddFolder(L"Folder.old");
    struct Case {
        const char* what;
        std::wstring from, to;
        int answer;         // 0: no question is expected
        std::wstring after; // on disk afterwards
        std::wstring told;  // a part of the message, or "" when none is expected
    };
    const Case cases[] = {
        {"No keeps the file and edits the name typed again", L"gamma.txt", L"gamma.doc", IDNO, L"gamma.txt"},
        {"Yes renames it", L"gamma.txt", L"gamma.doc", IDYES, L"gamma.doc"},
        {"no extension left is a change too", L"beta.txt", L"beta", IDYES, L"beta"},
        {"the same extension asks nothing", L"alpha.txt", L"first.txt", 0, L"first.txt"},
        {"nor does a change of its case", L"first.txt", L"first.TXT", 0, L"first.TXT"},
        {"a folder has no extension to ask about", L"Folder.old", L"Folder.new", 0, L"Folder.new"},
        // No answer would help: refused before the question.
        {"a name taken", L"first.TXT", L"gamma.doc", 0, L"first.TXT", L"already"},
    };
    window->GoTo(files.Root());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errors.Clear();
        ASSERT_NO_FATAL_FAILURE(PressF2On(c.from));
        {
            Answering answering(c.answer ? c.answer : IDNO);
            TypeName(ListView_GetEditControl(list->Handle()), c.to, true);
            EXPECT_EQ(g_confirmed, c.answer != 0) << "asked about the extension";
        }
        ASSERT_TRUE(window->WaitListed());
        PumpUntilQuiet();
        EXPECT_EQ(OnDisk(files.Root()).count(c.after), 1u);
        EXPECT_EQ(Rows(), OnDisk(files.Root()));
        HWND edit = ListView_GetEditControl(list->Handle());
        if (c.answer == IDNO) {
            ASSERT_NE(edit, nullptr) << "No goes back to editing";
            wchar_t shown[MAX_PATH] = L"";
            GetWindowTextW(edit, shown, MAX_PATH);
            EXPECT_EQ(U8(shown), U8(c.to)) << "the name typed, to be mended";
            TypeName(edit, L"", false);
            PumpUntilQuiet();
        } else {
            EXPECT_EQ(edit, nullptr);
        }
        if (c.told.empty()) {
            EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
        } else {
            ASSERT_EQ(errors.messages.size(), 1u);
            EXPECT_NE(errors.messages[0].find(c.told), std::wstring::npos) << U8(errors.messages[0]);
        }
    }
}

TEST_F(WorkingInPanes, F2RenamesAFolderInTheTreeAndThePanesFollowIt) {
    files.AddFolder(L"Sub\\Inner");
    files.AddFolder(L"Taken");
    window->GoTo(files.Path(L"Sub"));
    TTreeNode* node = tree->Selected();
    ASSERT_NE(node, nullptr);
    ::SetFocus(tree->Handle());

    // Refused: the name is taken, and the folder keeps its name and its place.
    ASSERT_TRUE(Press(tree, VK_F2));
    TypeName(TreeView_GetEditControl(tree->Handle()), L"Taken", true);
    ASSERT_TRUE(window->WaitListed());
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_NE(errors.messages[0].find(L"already"), std::wstring::npos) << U8(errors.messages[0]);
    EXPECT_EQ(window->PanesNotAt(files.Path(L"Sub")), "");

    errors.Clear();
    ASSERT_TRUE(Press(tree, VK_F2));
    TypeName(TreeView_GetEditControl(tree->Handle()), L"Moved on", true);
    ASSERT_TRUE(window->WaitListed());
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
    EXPECT_EQ(GetFileAttributesW(files.Path(L"Sub").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(window->PanesNotAt(files.Path(L"Moved on")), "") << "the panes follow the folder renamed";
    EXPECT_EQ(U8(tree->Selected()->Text()), "Moved on");
    EXPECT_EQ(Rows(), OnDisk(files.Path(L"Moved on")));
    // The nodes below it name it by its new path.
    TTreeNode* inner = window->ChildNode(tree->Selected(), L"Inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(tree->SelectFolder(PidlOf(files.Path(L"Moved on\\Inner"))));
    ASSERT_TRUE(window->WaitListed());
    EXPECT_EQ(window->PanesNotAt(files.Path(L"Moved on\\Inner")), "");
}

// A folder renamed in the tree: its node moves to its place in the folder's order, in the window too,
// and F5 leaves it there.
TEST_F(WorkingInPanes, ANodeRenamedInTheTreeMovesToItsPlaceInTheFoldersOrder) {
    files.AddFolder(L"Alpha");
    files.AddFolder(L"Beta");
    window->GoTo(files.Path(L"Alpha"));
    TTreeNode* parent = tree->Selected()->Parent();
    auto shown = [&] {
        std::vector<std::wstring> names;
        for (HTREEITEM item = TreeView_GetChild(tree->Handle(), tree->ItemOf(parent)); item;
             item = TreeView_GetNextSibling(tree->Handle(), item))
            names.push_back(ShownText(tree->Handle(), item));
        return names;
    };
    ASSERT_EQ(shown(), (std::vector<std::wstring>{L"Alpha", L"Beta", L"Sub"}));
    ::SetFocus(tree->Handle());
    ASSERT_TRUE(Press(tree, VK_F2));
    TypeName(TreeView_GetEditControl(tree->Handle()), L"Zulu", true);
    ASSERT_TRUE(window->WaitListed());
    ASSERT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
    const std::vector<std::wstring> ordered{L"Beta", L"Sub", L"Zulu"};
    EXPECT_EQ(shown(), ordered);
    EXPECT_TRUE(Press(tree, VK_F5));
    ASSERT_TRUE(window->WaitListed());
    EXPECT_EQ(shown(), ordered);
    EXPECT_EQ(window->PanesNotAt(files.Path(L"Zulu")), "");
}

// F2 on the tree's node of a folder whose items the list (or the node itself) is still reading: the
// reading holds the folder open, and the rename waits for none of it.
TEST_F(WorkingInPanes, F2RenamesAFolderInTheTreeWhileItsItemsAreStillBeingRead) {
    for (int i = 0; i < 4000; ++i) files.AddFile(L"Sub\\item-" + std::to_wstring(i) + L".txt");
    for (int i = 0; i < 300; ++i) files.AddFolder(L"Sub\\folder-" + std::to_wstring(i));
    window->GoTo(files.Root());
    tree->OpenNodeWithinMs = 0;
    ASSERT_TRUE(tree->SelectFolder(PidlOf(files.Path(L"Sub"))));
    ASSERT_TRUE(list->Listing()) << "the list has read its folder already: no reading to rename under";
    // Its node opened: the tree reads its folders a slice at a time too.
    TreeView_Expand(tree->Handle(), tree->ItemOf(tree->Selected()), TVE_EXPAND);
    ASSERT_FALSE(tree->Selected()->ChildrenLoaded());
    ::SetFocus(tree->Handle());
    ASSERT_TRUE(Press(tree, VK_F2));
    TypeName(TreeView_GetEditControl(tree->Handle()), L"Renamed while read", true);
    ASSERT_TRUE(window->WaitListed());
    PumpUntilQuiet();
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
    EXPECT_EQ(GetFileAttributesW(files.Path(L"Sub").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(window->PanesNotAt(files.Path(L"Renamed while read")), "");
    EXPECT_EQ(list->ItemCount(), 4300);
}

// What Wine's shell gives as "Call failed" for a rename the file system refused is told in words.
TEST_F(WorkingInPanes, ARenameTheSystemRefusesIsToldInWords) {
    window->GoTo(files.Root());
    HANDLE held =
        CreateFileW(files.Path(L"beta.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    Select(L"beta.txt", true);
    ::SetFocus(list->Handle());
    ASSERT_TRUE(Press(list, VK_F2));
    TypeName(ListView_GetEditControl(list->Handle()), L"held.txt", true);
    ASSERT_TRUE(window->WaitListed());
    PumpUntilQuiet();
    CloseHandle(held);
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_EQ(errors.messages[0].find(L"Call failed"), std::wstring::npos) << U8(errors.messages[0]);
    EXPECT_NE(errors.messages[0].find(L"beta.txt"), std::wstring::npos) << U8(errors.messages[0]);
    EXPECT_EQ(Rows(), OnDisk(files.Root()));
}

} // namespace
