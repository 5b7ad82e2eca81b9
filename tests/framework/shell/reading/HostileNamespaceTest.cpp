// The panes over a namespace that works against them: names in several scripts and of 255 characters,
// paths past 260 characters, names that differ only in case or end in dots and spaces, broken and
// looping symbolic links, an empty folder and one of 10,000 subfolders (the tree made by
// tools/make-hostile-fixture.sh, which CTest runs first), shell calls made to fail through the
// framework's fault hook, and navigation faster than a big folder can be listed.
#include "support/MainWindow.h"
#include "support/NoticeLog.h"

#include "application.h"
#include "core/shell_faults.h"
#include "error.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace shell_fixture;

namespace {

std::wstring HostileRoot() { return TempFolder() + L"\\folvane-hostile"; }

// The names the file system itself gives for a folder's visible entries: what the list must show.
std::set<std::wstring> OnDisk(const std::wstring& folder) {
    std::set<std::wstring> names;
    for (const DiskEntry& entry : EntriesOnDisk(folder))
        if (!entry.hidden) names.insert(entry.name);
    return names;
}

// The rows' names as the list hands them to the window.
std::vector<std::wstring> RowNames(TShellListView* list) {
    std::vector<std::wstring> names;
    for (int i = 0; i < list->ItemCount(); ++i) names.push_back(list->ItemName(i));
    return names;
}

// What the program's message loop does with an exception a move throws.
void AsTheLoopDoes(const std::function<void()>& move) {
    try {
        move();
    } catch (...) {
        Application->HandleException(nullptr);
    }
}

enum class Told { Nothing, Message, Notice };

bool Contains(const std::wstring& text, const std::wstring& part) {
    return text.find(part) != std::wstring::npos;
}

} // namespace

class HostileNamespace : public ::testing::Test {
protected:
    void SetUp() override {
        root = HostileRoot();
        ASSERT_NE(GetFileAttributesW(Path(L"small").c_str()), INVALID_FILE_ATTRIBUTES)
            << "no fixture at " << U8(root) << ": tools/make-hostile-fixture.sh makes it";
        window = std::make_unique<MainWindow>();
        tree = window->tree;
        combo = window->combo;
        list = window->list;
        notices = std::make_unique<NoticeLog>(tree);
    }
    void TearDown() override {
        notices.reset();
        window.reset();
    }

    std::wstring Path(const std::wstring& relative) const {
        return relative.empty() ? root : root + L"\\" + relative;
    }

    // The title, the tree, the location box and the list all name the same folder.
    void ExpectPanesAgreeAt(const std::wstring& path) { EXPECT_EQ(window->PanesNotAt(path), ""); }

    // The list shows exactly the folder's own entries, each by a readable name.
    void ExpectListsWhatIsOnDisk(const std::wstring& path, const std::wstring& leftOut = {}) {
        std::set<std::wstring> disk = OnDisk(path);
        disk.erase(leftOut);
        std::vector<std::wstring> rows = RowNames(list);
        std::set<std::wstring> shown(rows.begin(), rows.end());
        EXPECT_EQ(rows.size(), shown.size()) << "a row appears twice";
        for (const std::wstring& name : rows) {
            EXPECT_FALSE(name.empty());
            if (!disk.count(name)) ADD_FAILURE() << "a row that is not on disk: " << U8(name);
        }
        for (const std::wstring& name : disk)
            if (!shown.count(name)) ADD_FAILURE() << "missing from the list: " << U8(name);
    }

    std::wstring root;
    std::unique_ptr<MainWindow> window;
    TShellTreeView* tree = nullptr;
    TShellComboBox* combo = nullptr;
    TShellListView* list = nullptr;
    ExceptionLog errors;                // message boxes
    std::unique_ptr<NoticeLog> notices; // what the panes tell without blocking
};

TEST_F(HostileNamespace, ListsEveryItemByItsOwnNameAndTitlesTheFolderByItsPath) {
    struct Case {
        const char* what;
        std::wstring folder;
        size_t atLeast;            // entries the file system must show, or the case proves nothing
        std::wstring leftOut = {}; // an entry whose full path passes MAX_PATH: told once, not listed
    };
    const Case cases[] = {
        {"CJK, right-to-left, combining marks, outside the BMP", L"scripts", 14},
        // C:\windows\temp\folvane-hostile\long\ and 255 characters pass MAX_PATH (see below).
        {"a name of 255 characters", L"long", 1, std::wstring(255, L'L')},
        {"names that differ only in case", L"case", 5},
        {"leading and trailing spaces and dots", L"spaces", 4},
        {"broken, looping and good symbolic links", L"links", 2},
        {"an empty folder", L"empty", 0},
        {"10,000 subfolders", L"many", 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring path = Path(c.folder);
        ASSERT_GE(OnDisk(path).size(), c.atLeast);
        errors.Clear();
        notices->Clear();
        ASSERT_NO_THROW(window->GoTo(path)) << "the panes did not get there in time";
        ExpectPanesAgreeAt(path);
        ExpectListsWhatIsOnDisk(path, c.leftOut);
        for (int row = 0; row < std::min(list->ItemCount(), 50); ++row) {
            std::wstring shown = ShownText(list->Handle(), row);
            EXPECT_EQ(U8(shown), U8(list->ItemName(row))) << "row " << row << " is shown by another name";
        }
        // The tree, expanded, shows the folder's subfolders by the same names.
        TTreeNode* node = tree->Selected();
        ASSERT_NE(node, nullptr);
        AsTheLoopDoes([&] { tree->ExpandNode(node); });
        for (TTreeNode* child : node->Children()) {
            EXPECT_FALSE(child->Text().empty());
            if (!c.leftOut.empty() && child->Text() == c.leftOut)
                ADD_FAILURE() << "the tree shows what the list left out";
            if (child->Text().find(L'?') != std::wstring::npos && !OnDisk(path).count(child->Text()))
                ADD_FAILURE() << "a node shown by a placeholder: " << U8(child->Text());
        }
        if (c.folder == L"many") {
            EXPECT_EQ(node->Children().size(), 10000u);
        }
        // Only looked at: no message box, and an entry left out is told once, for the list and the tree
        // together, in the list's balloon.
        for (const std::wstring& message : errors.messages) ADD_FAILURE() << "a message box: " << U8(message);
        if (!c.leftOut.empty()) {
            ASSERT_EQ(notices->messages.size(), 1u) << "told once, not by each pane";
            const std::wstring& notice = notices->messages[0];
            EXPECT_TRUE(Contains(notice, c.leftOut)) << U8(notice);
            EXPECT_TRUE(Contains(notice, SystemMessage(HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE))));
            EXPECT_EQ(U8(list->NoticeText()), U8(notice)) << "the list shows it";
        } else {
            for (const std::wstring& notice : notices->messages) ADD_FAILURE() << "told: " << U8(notice);
        }
    }
}

TEST_F(HostileNamespace, OpensEachOddlyNamedFolderFromTheListAndTitlesIt) {
    // Opened as a user does, from the row: a typed path would lose trailing dots and spaces on the way.
    const std::wstring cases[] = {L"spaces\\ leading space",
                                  L"spaces\\trailing space ",
                                  L"spaces\\trailing dot.",
                                  L"spaces\\dots...",
                                  L"scripts\\smile \U0001F600",
                                  L"scripts\\\u05E2\u05D1\u05E8\u05D9\u05EA",
                                  L"scripts\\e\u0301te\u0301 combining",
                                  L"links\\good",
                                  L"links\\up"};
    for (const std::wstring& relative : cases) {
        SCOPED_TRACE(U8(relative));
        const std::wstring path = Path(relative);
        window->GoTo(path.substr(0, path.find_last_of(L'\\')));
        int row = window->RowOf(LeafOf(path));
        ASSERT_GE(row, 0);
        AsTheLoopDoes([&] { list->OpenItem(row); });
        ASSERT_TRUE(window->WaitListed());
        ExpectPanesAgreeAt(path);
        ExpectListsWhatIsOnDisk(path);
        EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
        errors.Clear();
    }
}

TEST_F(HostileNamespace, TellsApartFoldersWhoseNamesDifferOnlyInCase) {
    // Each holds a file named after it, so the listing shows which of the three the panes went to.
    for (const wchar_t* name : {L"Case", L"CASE", L"case"}) {
        SCOPED_TRACE(U8(name));
        const std::wstring path = Path(L"case\\") + name;
        ASSERT_NO_THROW(window->GoTo(path));
        ExpectPanesAgreeAt(path);
        ExpectListsWhatIsOnDisk(path);
        EXPECT_GE(window->RowOf(std::wstring(L"in-") + name + L".txt"), 0);
        EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
    }
    // Where only one name matches, a path typed in another case still finds it, by its own name.
    std::wstring typed = Path(L"SMALL");
    CharUpperBuffW(typed.data(), 2);
    combo->GoToPath(typed);
    ASSERT_TRUE(window->WaitListed());
    ExpectPanesAgreeAt(Path(L"small"));
}

// Under Wine the shell stops at MAX_PATH: C:\windows\temp\folvane-hostile\deep and 7 steps of 31
// characters make a path of 253 characters, which is listed and titled; its child (284 characters) is
// made by the folder from its path cut at 259 characters (an item named "level"), and the tree's
// enumeration gives nothing. So the 7th step is the deepest the panes go; listing it leaves the 8th out
// and says why, once.
TEST_F(HostileNamespace, GoesAsDeepAsTheShellReachesAndReportsTheFirstStepPastItOnce) {
    const int deepestReachable = 7;
    std::wstring path = Path(L"deep");
    window->GoTo(path);
    int depth = 0;
    // The step past the limit may be told by the listing or by a pane that paints a name it cannot read:
    // each folder is done once the queue is empty.
    ASSERT_TRUE(PumpUntilQuiet());
    while (list->ItemCount() == 1 && notices->messages.empty()) {
        ExpectPanesAgreeAt(path);
        std::wstring next = path + L"\\" + list->ItemName(0);
        AsTheLoopDoes([&] { list->OpenItem(0); });
        ASSERT_TRUE(window->WaitListed());
        ASSERT_TRUE(PumpUntilQuiet());
        path = next;
        ++depth;
        ASSERT_LE(depth, 200);
    }
    ExpectPanesAgreeAt(path);
    EXPECT_EQ(list->ItemCount(), 0) << "the step past the limit is left out, not shown by a cut name";
    EXPECT_EQ(depth, deepestReachable)
        << "the deepest folder reached is " << U8(path) << " (" << path.size() << " characters)";
    EXPECT_LT(path.size(), size_t(MAX_PATH));
    EXPECT_TRUE(errors.messages.empty()) << "a message box while only browsing: " << U8(errors.messages[0]);
    ASSERT_EQ(notices->messages.size(), 1u) << "the step past the limit is told once";
    EXPECT_TRUE(Contains(notices->messages[0], L"level-008")) << U8(notices->messages[0]);
    EXPECT_TRUE(Contains(notices->messages[0], SystemMessage(HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE))))
        << U8(notices->messages[0]);

    // The tree stops at the same place: opening the deepest node from the folder above (where the list
    // has nothing to tell) shows no folder named by a cut path, and tells so once, however often it is
    // opened.
    TTreeNode* deepest = tree->Selected();
    ASSERT_NE(deepest, nullptr);
    const std::wstring above = path.substr(0, path.rfind(L'\\'));
    AsTheLoopDoes([&] { tree->SelectFolder(PidlOf(above)); });
    ASSERT_TRUE(window->WaitListed());
    ExpectPanesAgreeAt(above);
    notices->Clear();
    for (int opened = 0; opened < 2; ++opened) {
        AsTheLoopDoes([&] { tree->ExpandNode(deepest); });
        ASSERT_TRUE(PumpUntilQuiet());
        TreeView_Expand(tree->Handle(), tree->ItemOf(deepest), TVE_COLLAPSE);
    }
    for (TTreeNode* child : deepest->Children())
        ADD_FAILURE() << "a node past the limit: " << U8(child->Text()) << " at "
                      << U8(PathOf(child->Data()));
    ASSERT_EQ(notices->messages.size(), 1u) << "the tree's step past the limit is told once";
    EXPECT_TRUE(Contains(notices->messages[0], path + L"\\level-008")) << U8(notices->messages[0]);
    EXPECT_TRUE(errors.messages.empty()) << "a message box while only browsing: " << U8(errors.messages[0]);
    ExpectPanesAgreeAt(above);
}

TEST_F(HostileNamespace, ReportsAnItemThatVanishedWhileShownOnceWhenOpened) {
    const std::wstring parent = Path(L"vanishing");
    TempTree::RemoveAll(parent);
    ASSERT_TRUE(CreateDirectoryW(parent.c_str(), nullptr));
    struct Case {
        const char* what;
        std::wstring name;
        bool folder;
    };
    const Case cases[] = {{"a folder", L"gone folder", true}, {"a file", L"gone file.txt", false}};
    for (const Case& c : cases) {
        std::wstring path = parent + L"\\" + c.name;
        if (c.folder) ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
        else CloseHandle(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    }
    window->GoTo(parent);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int row = window->RowOf(c.name);
        ASSERT_GE(row, 0);
        TempTree::RemoveAll(parent + L"\\" + c.name);
        errors.Clear();
        AsTheLoopDoes([&] { list->OpenItem(row); });
        ASSERT_TRUE(window->WaitListed());
        // A second message could only come from one already posted: none is left once the queue is empty.
        ASSERT_TRUE(PumpUntil([&] { return !errors.messages.empty(); }, 10000)) << "nothing was reported";
        ASSERT_TRUE(PumpUntilQuiet());
        ASSERT_EQ(errors.messages.size(), 1u) << "one clear message";
        EXPECT_TRUE(Contains(errors.messages[0], c.name)) << U8(errors.messages[0]);
        EXPECT_EQ(window->PanesNotAtTheTreesFolder(), "");
        window->GoTo(parent);
    }
    window->GoTo(root);
    TempTree::RemoveAll(parent);
}

TEST_F(HostileNamespace, AFailingShellCallIsReportedOnceAndThePanesGoOn) {
    const std::wstring small = Path(L"small");
    const HRESULT errorsTried[] = {E_ACCESSDENIED, HRESULT_FROM_WIN32(ERROR_NOT_READY),
                                   HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), E_FAIL};
    struct Case {
        ShellCall call;
        const char* what;
        std::wstring item; // the item the hook fails for, and that the message names
        bool prefix;       // the hook fails for every item whose name starts with item
        Told told;
        std::function<void()> act;
        std::function<void()> check = nullptr; // what the panes show meanwhile
    };
    auto toSmall = [&] { tree->SelectFolder(PidlOf(small)); };
    // A folder bound once stays bound for the panes that show it: its bind is tried on a new folder.
    const std::wstring fresh = Path(L"fresh-");
    int freshMade = 0;
    struct RemovedAtTheEnd {
        const std::wstring& prefix;
        const int& made;
        ~RemovedAtTheEnd() {
            for (int i = 0; i < made; ++i) TempTree::RemoveAll(prefix + std::to_wstring(i));
        }
    } removed{fresh, freshMade};
    auto toFresh = [&] {
        const std::wstring folder = fresh + std::to_wstring(freshMade++);
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        tree->Reread({PidlOf(root)});
        tree->SelectFolder(PidlOf(folder));
    };
    // A call that fails for what the user did is a message box; a name found wanting while the user
    // only looks is a notice.
    // The folders in links, drawn anew in the tree: opened again, and scrolled into view.
    window->GoTo(root);
    TTreeNode* links = window->ChildNode(tree->Selected(), L"links");
    ASSERT_NE(links, nullptr);
    auto openLinks = [&] {
        TreeView_Expand(tree->Handle(), tree->ItemOf(links), TVE_COLLAPSE);
        tree->ExpandNode(links);
        ASSERT_FALSE(links->Children().empty());
        TreeView_EnsureVisible(tree->Handle(), tree->ItemOf(links->Children().back()));
        RedrawWindow(tree->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    };
    auto shownInTree = [&](const std::wstring& name) {
        for (TTreeNode* child : links->Children())
            if (ShownText(tree->Handle(), tree->ItemOf(child)) == name) return true;
        return false;
    };
    const Case cases[] = {
        {ShellCall::Enumerate, "listing the folder", small, false, Told::Message, toSmall},
        {ShellCall::Bind, "opening the folder", fresh, true, Told::Message, toFresh},
        {ShellCall::Name, "the name of every row", L"small-", true, Told::Notice,
         [&] {
             toSmall();
             window->WaitListed();
             RedrawWindow(list->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
         },
         [&] {
             ASSERT_GT(list->ItemCount(), 0);
             EXPECT_EQ(U8(ShownText(list->Handle(), 0)), "?") << "a row whose name fails shows a placeholder";
         }},
        {ShellCall::Name, "the name of a folder in the tree", L"target", false, Told::Notice, openLinks,
         [&] { EXPECT_TRUE(shownInTree(L"?")) << "a node whose name fails shows a placeholder"; }},
        // Without attributes the folder is read through the shell's enumerator instead; nothing to tell.
        {ShellCall::Attributes, "the folder's attributes", small, false, Told::Nothing, toSmall},
        {ShellCall::ContextMenu, "the menu of a row", L"small-00.txt", false, Told::Message,
         [&] {
             toSmall();
             window->WaitListed();
             ListView_SetItemState(list->Handle(), 0, LVIS_SELECTED | LVIS_FOCUSED,
                                   LVIS_SELECTED | LVIS_FOCUSED);
             SendMessageW(list->Handle(), WM_CONTEXTMENU, WPARAM(list->Handle()), LPARAM(-1));
         }},
    };
    for (const Case& c : cases) {
        for (HRESULT error : errorsTried) {
            SCOPED_TRACE(std::string(c.what) + ", " + U8(SystemMessage(error)));
            window->GoTo(root);
            errors.Clear();
            notices->Clear();
            {
                int calls = 0;
                FaultScope fault([&](ShellCall call, const std::wstring& item) {
                    bool hit = call == c.call && (c.prefix ? item.rfind(c.item, 0) == 0 : item == c.item);
                    calls += hit;
                    return hit ? error : S_OK;
                });
                AsTheLoopDoes(c.act);
                ASSERT_TRUE(window->WaitListed()) << "the list hangs";
                // A second report could only come from a message already posted, and none is left once
                // the queue is empty.
                const std::vector<std::wstring>& told =
                    c.told == Told::Notice ? notices->messages : errors.messages;
                PumpUntil([&] { return c.told == Told::Nothing || !told.empty(); }, 10000);
                ASSERT_TRUE(PumpUntilQuiet());
                EXPECT_GT(calls, 0) << "the call was never made";
                ASSERT_EQ(errors.messages.size(), c.told == Told::Message ? 1u : 0u)
                    << (errors.messages.empty() ? "" : U8(errors.messages[0]));
                ASSERT_EQ(notices->messages.size(), c.told == Told::Notice ? 1u : 0u)
                    << (notices->messages.empty() ? "" : U8(notices->messages[0]));
                if (c.told != Told::Nothing) {
                    EXPECT_TRUE(Contains(told[0], c.item)) << U8(told[0]);
                    EXPECT_TRUE(Contains(told[0], SystemMessage(error))) << U8(told[0]);
                }
                if (c.check) c.check();
                EXPECT_EQ(window->PanesNotAtTheTreesFolder(), "") << "the panes show one place";
            }
            // The hook gone, the same folder and another are shown in full.
            errors.Clear();
            notices->Clear();
            window->GoTo(Path(L"scripts"));
            window->GoTo(small);
            ExpectPanesAgreeAt(small);
            ExpectListsWhatIsOnDisk(small);
            openLinks();
            EXPECT_TRUE(shownInTree(L"target")) << "a name that failed is read again once it can be";
            EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
            EXPECT_TRUE(notices->messages.empty()) << U8(notices->messages[0]);
        }
    }
}

TEST_F(HostileNamespace, NavigatingAwayFromABigFolderBeingListedNeverShowsItsRows) {
    const std::wstring big = Path(L"big"), small = Path(L"small");
    const std::set<std::wstring> bigNames = OnDisk(big), smallNames = OnDisk(small);
    ASSERT_GE(bigNames.size(), 3000u);
    ASSERT_EQ(smallNames.size(), 20u);
    const std::set<std::wstring> rootNames = OnDisk(root);
    // Whether the rows present now (the first, the middle and the last) belong to the folder the list
    // says it shows: the big folder, the small one, or the root that the list's moves start from.
    auto rowsBelong = [&]() -> testing::AssertionResult {
        std::wstring at = PathOf(list->RootFolder());
        const std::set<std::wstring>* own = at == big     ? &bigNames
                                            : at == small ? &smallNames
                                            : at == root  ? &rootNames
                                                          : nullptr;
        if (!own) return testing::AssertionFailure() << "the list shows " << U8(at);
        int count = list->ItemCount();
        if (size_t(count) > own->size())
            return testing::AssertionFailure()
                   << count << " rows in " << U8(at) << ", which holds " << own->size();
        for (int row : {0, count / 2, count - 1})
            if (row >= 0 && row < count && !own->count(list->ItemName(row)))
                return testing::AssertionFailure()
                       << "row " << U8(list->ItemName(row)) << " is not in " << U8(at);
        return testing::AssertionSuccess();
    };
    // One message at a time: a pump that empties the queue would let the whole listing run (each slice
    // posts the next) before the next move.
    auto watch = [&](int messages) {
        for (int i = 0; i < messages; ++i) {
            MSG message;
            if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) break;
            TranslateMessage(&message);
            DispatchMessageW(&message);
            testing::AssertionResult belong = rowsBelong();
            EXPECT_TRUE(belong);
            if (!belong) break;
        }
    };
    struct Move {
        const char* how;
        std::function<void(const std::wstring&)> go;
    };
    const Move moves[] = {
        {"tree", [&](const std::wstring& path) { tree->SelectFolder(PidlOf(path)); }},
        {"location box", [&](const std::wstring& path) { combo->GoToPath(path); }},
        {"list",
         [&](const std::wstring& path) {
             window->GoTo(root);
             list->OpenItem(window->RowOf(LeafOf(path)));
         }},
    };
    const int pauses[] = {0, 1, 3, 10, 30}; // messages let through between moves
    int step = 0;
    bool leftWhileListing = false; // or the bursts never caught the big folder half listed
    for (int burst = 0; burst < 4; ++burst) {
        for (const std::wstring& target : {big, small, big, small, big, small}) {
            const Move& move = moves[step % 3];
            SCOPED_TRACE(std::string(move.how) + " to " + U8(target));
            leftWhileListing |= list->Listing() && PathOf(list->RootFolder()) == big && target == small;
            move.go(target);
            EXPECT_TRUE(rowsBelong());
            watch(pauses[step % 5]);
            ++step;
        }
    }
    EXPECT_TRUE(leftWhileListing);
    ASSERT_TRUE(window->WaitListed());
    EXPECT_TRUE(rowsBelong());
    ExpectPanesAgreeAt(small);
    ExpectListsWhatIsOnDisk(small);
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}
