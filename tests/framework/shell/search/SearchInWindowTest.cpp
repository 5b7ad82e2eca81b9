// Finding by name in the main window: Ctrl+F, F3 and Ctrl+E show the search bar under the location box
// with the focus in its field; Enter searches below the folder shown and its results take the list's
// place, rows of many folders with a Folder column, in the list's order as they arrive, while the title,
// the location box and the tree stay at the folder searched; F2 renames a result against its own
// folder; Enter on a folder result goes there; Esc and Alt+Left bring back the folder's own rows with
// their selection; F5 searches again from the disk.
#include "support/ExceptionLog.h"
#include "support/MainWindow.h"

#include "application.h"
#include "list/result_rows.h"
#include "location/search_bar.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace shell_fixture;

namespace {

// Each test starts with the main window showing the root of a fresh tree, with the list, the
// search bar and an error log to check.
class SearchInWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // "report" is in names of three depths and in a folder's name; the rest match nothing.
        files.AddFile(L"report-a.txt", "12345");
        files.AddFile(L"notes.txt");
        files.AddFile(L"beta.txt");
        files.AddFolder(L"Sub");
        files.AddFile(L"Sub\\report-b.txt", std::string(3000, 'x'));
        files.AddFile(L"Sub\\taken.txt");
        files.AddFolder(L"Sub\\Reports");
        files.AddFile(L"Sub\\Reports\\REPORT-c.log", std::string(70000, 'x'));
        files.AddFile(L"Sub\\Reports\\other.txt");
        files.AddFile(L"Sub\\.report-hidden");
        window = std::make_unique<MainWindow>();
        list = window->list;
        // The bar is found among the form's controls by its type; if none is found, the assert
        // ends SetUp and the test body does not run.
        for (int i = 0; i < window->Form().ControlCount(); ++i)
            if (auto* found = dynamic_cast<TSearchBar*>(window->Form().Controls(i))) bar = found;
        ASSERT_NE(bar, nullptr) << "the main window has no search bar";
        window->GoTo(files.Root());
    }

    // A key as the user presses it: posted to the window with the focus, through the message loop
    // (the panes' and the form's shortcuts first).
    void Press(HWND target, WPARAM key, bool alt = false) {
        // Bit 29 of lParam is the context code that marks Alt as held, which a WM_SYSKEYDOWN for
        // Alt+Left carries.
        PostMessageW(target, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, alt ? LPARAM(1 << 29) : 0);
        PumpUntilQuiet();
    }
    void PressWithCtrl(HWND target, WPARAM key) {
        HeldKey ctrl(VK_CONTROL);
        Press(target, key);
    }
    HWND Field() { return bar->Field().Handle(); }
    // The field's text, Enter in it, and the search waited for to its end and its last rows.
    void SearchFor(const std::wstring& text) {
        // The bar is opened first so the field exists and is shown before its text is set.
        bar->Open();
        SetWindowTextW(Field(), text.c_str());
        Press(Field(), VK_RETURN);
        WaitForSearch();
    }
    void WaitForSearch() {
        // The search finishing, the status losing "Searching", and a quiet queue are waited for in
        // turn, so the rows delivered last are in the list before the caller reads it.
        ASSERT_TRUE(PumpUntil([&] { return bar->CurrentSearch() && bar->CurrentSearch()->Finished(); }));
        ASSERT_TRUE(PumpUntil([&] { return bar->Status().find(L"Searching") == std::wstring::npos; }));
        PumpUntilQuiet();
    }
    std::set<std::wstring> ResultPaths() const {
        std::set<std::wstring> paths;
        // A set, so the comparison ignores the order in which rows arrived.
        for (int row = 0; row < list->ItemCount(); ++row) paths.insert(list->ResultPath(row));
        return paths;
    }
    std::vector<std::wstring> RowNames() const {
        std::vector<std::wstring> names;
        for (int row = 0; row < list->ItemCount(); ++row) names.push_back(ShownText(list->Handle(), row));
        return names;
    }
    std::set<std::wstring> SelectedNames() const {
        std::set<std::wstring> names;
        // Starting at -1 gives the first selected row; -1 comes back once there are no more.
        for (int i = ListView_GetNextItem(list->Handle(), -1, LVNI_SELECTED); i >= 0;
             i = ListView_GetNextItem(list->Handle(), i, LVNI_SELECTED))
            names.insert(list->ItemName(i));
        return names;
    }
    int ResultRow(const std::wstring& relative) const {
        for (int row = 0; row < list->ItemCount(); ++row)
            if (list->ResultPath(row) == files.Path(relative)) return row;
        return -1;
    }
    void SelectOnly(int row) {
        // Index -1 applies the state to every row, so all selection and focus are cleared before
        // the one row gets both.
        ListView_SetItemState(list->Handle(), -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        ListView_SetItemState(list->Handle(), row, LVIS_SELECTED | LVIS_FOCUSED,
                              LVIS_SELECTED | LVIS_FOCUSED);
    }
    RECT BoundsInForm(HWND control) {
        RECT r{};
        GetWindowRect(control, &r);
        // Source nullptr means screen coordinates; the RECT is read as its two corner points.
        MapWindowPoints(nullptr, window->Form().Handle(), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    std::set<std::wstring> Expected() const {
        // The four paths SetUp's comment names, absolute, for comparison with ResultPaths.
        return {files.Path(L"report-a.txt"), files.Path(L"Sub\\report-b.txt"), files.Path(L"Sub\\Reports"),
                files.Path(L"Sub\\Reports\\REPORT-c.log")};
    }

    // Members are destroyed in reverse order, so the window goes before the tree whose files it
    // shows, and the error log outlives both.
    ExceptionLog errors;
    TempTree files;
    std::unique_ptr<MainWindow> window;
    TShellListView* list = nullptr;
    TSearchBar* bar = nullptr;
};

TEST_F(SearchInWindow, CtrlFF3AndCtrlEShowTheBarUnderTheLocationBoxWithTheFocusInItsField) {
    struct Case {
        const char* what;
        WPARAM key;
        bool ctrl;
        bool fromTree;
        bool escInList; // else in the field
    };
    // Each of the three keys is pressed from the list or the tree, and Esc is pressed in the field
    // or in the list.
    const Case cases[] = {{"Ctrl+F in the list, Esc in the field", 'F', true, false, false},
                          {"F3 in the tree, Esc in the field", VK_F3, false, true, false},
                          {"Ctrl+E in the tree, Esc in the list", 'E', true, true, true},
                          {"F3 in the list, Esc in the list", VK_F3, false, false, true}};
    // Taken before the bar is ever shown, so it gives the location box's place on its own.
    const RECT comboBounds = BoundsInForm(window->combo->Handle());
    RECT client{};
    GetClientRect(window->Form().Handle(), &client);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(IsWindowVisible(bar->Handle()))
            << "with no search asked for, the window is its three panes";
        // With the bar hidden, the list begins right under the location box; this also checks that
        // Esc from the previous case gave its room back.
        EXPECT_EQ(BoundsInForm(list->Handle()).top, comboBounds.bottom);
        HWND from = c.fromTree ? window->tree->Handle() : list->Handle();
        ::SetFocus(from);
        if (c.ctrl) PressWithCtrl(from, c.key);
        else Press(from, c.key);
        ASSERT_TRUE(IsWindowVisible(bar->Handle()));
        EXPECT_EQ(GetFocus(), Field());
        wchar_t cue[MAX_PATH] = L"";
        SendMessageW(Field(), EM_GETCUEBANNER, WPARAM(cue), MAX_PATH);
        // The field's cue text names the leaf of the folder shown, the root here.
        EXPECT_EQ(U8(cue), "Search in " + U8(LeafOf(files.Root())));
        // A second top-aligned control: the location box above it and the bar both span the window.
        const RECT barBounds = BoundsInForm(bar->Handle());
        EXPECT_EQ(barBounds.top, comboBounds.bottom);
        EXPECT_EQ(barBounds.left, 0);
        EXPECT_EQ(barBounds.right, client.right);
        EXPECT_EQ(BoundsInForm(window->combo->Handle()).right, client.right);
        EXPECT_EQ(BoundsInForm(list->Handle()).top, barBounds.bottom);
        EXPECT_EQ(BoundsInForm(window->tree->Handle()).top, barBounds.bottom);
        // For Esc in the list, the focus is moved there first, away from the field the bar gave it
        // to.
        if (c.escInList) ::SetFocus(list->Handle());
        Press(c.escInList ? list->Handle() : Field(), VK_ESCAPE);
        EXPECT_FALSE(IsWindowVisible(bar->Handle())) << "Esc with no search puts the bar away";
        // Whichever window got the Esc, the focus lands in the list.
        EXPECT_EQ(GetFocus(), list->Handle());
    }
    EXPECT_TRUE(errors.messages.empty());
}

TEST_F(SearchInWindow, ResultsOfManyFoldersTakeTheListsPlaceWhileThePanesStayAtTheFolderSearched) {
    ASSERT_NO_FATAL_FAILURE(SearchFor(L"report"));
    EXPECT_TRUE(list->ShowingResults());
    EXPECT_EQ(ResultPaths(), Expected()) << "every match below, whatever its case and depth; no hidden one";
    EXPECT_EQ(U8(bar->Status()), "4 found");
    // An empty string means every pane checked is at the root.
    EXPECT_EQ(window->PanesNotAt(files.Root()), "") << "the title, the location box and the tree";
    // The list's order: folders first, then the names (case ignored), whatever the walk's order.
    EXPECT_EQ(RowNames(),
              (std::vector<std::wstring>{L"Reports", L"report-a.txt", L"report-b.txt", L"REPORT-c.log"}));
    // A text with a wildcard matches whole names.
    ASSERT_NO_FATAL_FAILURE(SearchFor(L"*.log"));
    // A wildcard text must match the whole name, so only the .log file is found, and the folder
    // Reports no longer matches.
    EXPECT_EQ(ResultPaths(), std::set<std::wstring>{files.Path(L"Sub\\Reports\\REPORT-c.log")});
    EXPECT_EQ(U8(bar->Status()), "1 found");
    EXPECT_TRUE(errors.messages.empty());
}

TEST_F(SearchInWindow, TheDetailsViewShowsEachResultsFolder) {
    list->SetViewStyle(vsReport);
    ASSERT_NO_FATAL_FAILURE(SearchFor(L"report"));
    HWND header = ListView_GetHeader(list->Handle());
    std::vector<std::string> titles;
    for (int i = 0; i < Header_GetItemCount(header); ++i) {
        wchar_t text[64] = L"";
        HDITEMW item{HDI_TEXT};
        item.pszText = text;
        item.cchTextMax = 64;
        Header_GetItem(header, i, &item);
        titles.push_back(U8(text));
    }
    // While results show, a Folder column stands second, after Name.
    EXPECT_EQ(titles, (std::vector<std::string>{"Name", "Folder", "Size", "Date modified"}));
    ASSERT_EQ(list->ItemCount(), 4);
    for (int row = 0; row < list->ItemCount(); ++row) {
        wchar_t folder[MAX_PATH] = L"";
        ListView_GetItemText(list->Handle(), row, 1, folder, MAX_PATH);
        const std::wstring path = list->ResultPath(row);
        // Column 1 holds the result's folder, its path up to the last backslash:
        // root\Sub\report-b.txt shows root\Sub.
        EXPECT_EQ(U8(folder), U8(path.substr(0, path.find_last_of(L'\\')))) << U8(path);
    }
    // Back in the folder, its own columns.
    Press(list->Handle(), VK_ESCAPE);
    EXPECT_FALSE(list->ShowingResults());
    // With the results gone, the header has as many columns as the folder view shows, without the
    // Folder column.
    EXPECT_EQ(Header_GetItemCount(ListView_GetHeader(list->Handle())), int(list->ShownColumns().size()));
    EXPECT_TRUE(errors.messages.empty());
}

TEST_F(SearchInWindow, EscAltLeftAndEscInTheFieldBringBackTheFoldersRowsWithTheirSelection) {
    struct Case {
        const char* what;
        bool inField;
        bool altLeft;
    };
    const Case cases[] = {{"Esc in the list", false, false},
                          {"Esc in the field", true, false},
                          {"Alt+Left in the list", false, true},
                          {"Alt+Left in the field", true, true}};
    // Read once before any search; every case must end with these same rows.
    const std::vector<std::wstring> folderRows = RowNames();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // beta.txt is selected again before each search, so each case checks that the selection
        // comes back.
        SelectOnly(window->RowOf(L"beta.txt"));
        ASSERT_NO_FATAL_FAILURE(SearchFor(L"report"));
        ASSERT_TRUE(list->ShowingResults());
        HWND target = c.inField ? Field() : list->Handle();
        ::SetFocus(target);
        // Alt+Left goes as WM_SYSKEYDOWN with the Alt bit; Esc as a plain key.
        Press(target, c.altLeft ? VK_LEFT : VK_ESCAPE, c.altLeft);
        EXPECT_FALSE(list->ShowingResults());
        EXPECT_FALSE(IsWindowVisible(bar->Handle()));
        EXPECT_EQ(RowNames(), folderRows) << "the folder's own rows, not read again";
        EXPECT_EQ(SelectedNames(), std::set<std::wstring>{L"beta.txt"});
        EXPECT_EQ(GetFocus(), list->Handle());
        EXPECT_EQ(window->PanesNotAt(files.Root()), "") << "Alt+Left ends the search, not goes back";
    }
    EXPECT_TRUE(errors.messages.empty());
}

// A search's results belong to no tab: a new tab, or another shown, ends the search, and the tab left
// keeps its folder's rows and selection.
TEST_F(SearchInWindow, ATabOpenedOrShownWhileResultsShowEndsTheSearch) {
    // The root's rows and selection from before the search, to be found again in the first tab.
    const std::vector<std::wstring> folderRows = RowNames();
    SelectOnly(window->RowOf(L"beta.txt"));
    ASSERT_NO_FATAL_FAILURE(SearchFor(L"report"));
    ASSERT_TRUE(list->ShowingResults());
    ::SetFocus(list->Handle());
    // Ctrl+T opens a new tab while the results are shown.
    PressWithCtrl(list->Handle(), 'T');
    ASSERT_TRUE(window->WaitListed());
    EXPECT_EQ(window->tabs->Count(), 2u);
    EXPECT_FALSE(list->ShowingResults()) << "the new tab shows the results";
    EXPECT_FALSE(IsWindowVisible(bar->Handle())) << "the bar stays without its search";
    EXPECT_EQ(RowNames(), folderRows);
    // With two tabs and the new one shown, Ctrl+Tab is expected to bring back the first, index 0.
    PressWithCtrl(list->Handle(), VK_TAB);
    ASSERT_TRUE(window->WaitListed());
    EXPECT_EQ(window->tabs->ShownIndex(), 0u);
    EXPECT_EQ(RowNames(), folderRows) << "the first tab's own rows";
    EXPECT_EQ(SelectedNames(), std::set<std::wstring>{L"beta.txt"});
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

TEST_F(SearchInWindow, EnterOnAFolderResultGoesThereAndThePanesFollow) {
    ASSERT_NO_FATAL_FAILURE(SearchFor(L"report"));
    // -1 when the folder is not among the results; the assert stops the test there.
    const int row = ResultRow(L"Sub\\Reports");
    ASSERT_GE(row, 0);
    SelectOnly(row);
    ::SetFocus(list->Handle());
    Press(list->Handle(), VK_RETURN);
    ASSERT_TRUE(window->WaitListed());
    EXPECT_EQ(window->PanesNotAt(files.Path(L"Sub\\Reports")), "");
    EXPECT_FALSE(list->ShowingResults());
    EXPECT_FALSE(IsWindowVisible(bar->Handle()));
    const std::vector<std::wstring> rows = RowNames();
    // The rows are those of Sub\Reports itself, compared as a set so their order does not matter.
    EXPECT_EQ(std::set<std::wstring>(rows.begin(), rows.end()),
              (std::set<std::wstring>{L"other.txt", L"REPORT-c.log"}));
    // Back goes to the folder searched, with its own rows.
    Press(list->Handle(), VK_LEFT, true);
    ASSERT_TRUE(window->WaitListed());
    EXPECT_EQ(window->PanesNotAt(files.Root()), "");
    EXPECT_GE(window->RowOf(L"notes.txt"), 0);
    EXPECT_TRUE(errors.messages.empty());
}

TEST_F(SearchInWindow, F2RenamesAResultAgainstItsOwnFolder) {
    // Added after SetUp, at the root, so it is in the folder searched but not in Sub, the result's
    // folder.
    files.AddFile(L"taken-here.txt"); // in the folder searched, not in the result's
    struct Case {
        const char* what;
        std::wstring to;
        std::wstring told; // a part of the message expected, "" for none
    };
    // The failing case comes first, so report-b.txt is still the one result when the second case
    // renames it.
    const Case cases[] = {
        {"a name taken in the result's own folder", L"taken.txt", L"already"},
        {"a name taken only in the folder searched", L"taken-here.txt", L""},
    };
    // "report-b" matches only Sub\report-b.txt, so the list has a single row.
    ASSERT_NO_FATAL_FAILURE(SearchFor(L"report-b"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errors.Clear();
        ASSERT_EQ(list->ItemCount(), 1);
        SelectOnly(0);
        ::SetFocus(list->Handle());
        const std::wstring before = list->ResultPath(0);
        Press(list->Handle(), VK_F2);
        HWND edit = ListView_GetEditControl(list->Handle());
        ASSERT_NE(edit, nullptr) << "F2 opened no edit box";
        SetWindowTextW(edit, c.to.c_str());
        // The key and its character both go straight to the edit box to end the label edit as a
        // typed Enter would.
        SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
        SendMessageW(edit, WM_CHAR, L'\r', 0);
        ASSERT_TRUE(window->WaitListed());
        PumpUntilQuiet();
        ASSERT_TRUE(list->ShowingResults()) << "a rename keeps the results";
        if (c.told.empty()) {
            EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages.front());
            // The new name must exist in Sub, the result's folder, not at the root.
            EXPECT_EQ(GetFileAttributesW(files.Path(L"Sub\\" + c.to).c_str()) != INVALID_FILE_ATTRIBUTES,
                      true);
            EXPECT_EQ(U8(list->ResultPath(0)), U8(files.Path(L"Sub\\" + c.to)));
            EXPECT_EQ(U8(ShownText(list->Handle(), 0)), U8(c.to));
        } else {
            // The refusal must produce exactly one message, containing "already".
            ASSERT_EQ(errors.messages.size(), 1u);
            EXPECT_NE(errors.messages[0].find(c.told), std::wstring::npos) << U8(errors.messages[0]);
            EXPECT_EQ(U8(list->ResultPath(0)), U8(before)) << "nothing renamed";
            EXPECT_NE(GetFileAttributesW(before.c_str()), INVALID_FILE_ATTRIBUTES);
        }
    }
}

// Filled by the timer callback, which has no context argument, and read by the delete test.
std::wstring g_question;

// Runs inside the question of a delete: answers Yes, keeping what it asked.
void CALLBACK AnswerYes(HWND, UINT, UINT_PTR, DWORD) {
    // "#32770" is the class of standard dialogs; the callback does nothing until such a dialog is
    // visible.
    HWND dialog = FindWindowW(L"#32770", nullptr);
    if (!dialog || !IsWindowVisible(dialog)) return;
    // The texts of all the dialog's children are joined so the test can search the question's
    // wording.
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t text[512] = L"";
        GetWindowTextW(child, text, 512);
        g_question += text;
    }
    // Clicks Yes as the dialog's button would, through WM_COMMAND with BN_CLICKED.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0);
}

TEST_F(SearchInWindow, DeleteTakesTheResultsSelectedInEveryFolderAndTheirRowsGo) {
    ASSERT_NO_FATAL_FAILURE(SearchFor(L"report"));
    const int root = ResultRow(L"report-a.txt"), sub = ResultRow(L"Sub\\report-b.txt");
    ASSERT_GE(root, 0);
    ASSERT_GE(sub, 0);
    SelectOnly(sub);
    // Adds the root's result to the selection without clearing it, so two rows of two folders are
    // selected.
    ListView_SetItemState(list->Handle(), root, LVIS_SELECTED, LVIS_SELECTED);
    ::SetFocus(list->Handle());
    g_question.clear();
    // A thread timer with no window: its callback runs from any loop that dispatches this thread's
    // messages, including the question's modal loop, every 200 ms.
    const UINT_PTR timer = SetTimer(nullptr, 0, 200, AnswerYes);
    {
        HeldKey shift(VK_SHIFT); // for good: Wine's Trash is not what this is about
        Press(list->Handle(), VK_DELETE);
    }
    // Killed once the press has returned, so no later dialog is answered.
    KillTimer(nullptr, timer);
    // The question counts both results, though they lie in different folders.
    EXPECT_NE(g_question.find(L"these 2 items"), std::wstring::npos) << U8(g_question);
    ASSERT_TRUE(window->WaitListed());
    // Four results less the two deleted leaves two rows; up to ten seconds are allowed.
    ASSERT_TRUE(PumpUntil([&] { return list->ItemCount() == 2; }, 10000)) << list->ItemCount();
    EXPECT_EQ(GetFileAttributesW(files.Path(L"report-a.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesW(files.Path(L"Sub\\report-b.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(ResultPaths(), (std::set<std::wstring>{files.Path(L"Sub\\Reports"),
                                                     files.Path(L"Sub\\Reports\\REPORT-c.log")}));
    EXPECT_TRUE(list->ShowingResults());
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages.front());
}

TEST_F(SearchInWindow, F5SearchesAgainFromTheDisk) {
    ASSERT_NO_FATAL_FAILURE(SearchFor(L"report"));
    ASSERT_EQ(ResultPaths(), Expected());
    // The disk changes after the first search: one match added and one removed, so the count stays
    // 4, 4 − 1 + 1.
    files.AddFile(L"Sub\\Reports\\report-new.txt");
    ASSERT_TRUE(DeleteFileW(files.Path(L"report-a.txt").c_str()));
    // Kept to tell that F5 put a new search in its place.
    const FolderSearch* first = bar->CurrentSearch();
    ::SetFocus(list->Handle());
    Press(list->Handle(), VK_F5);
    ASSERT_NE(bar->CurrentSearch(), first) << "F5 starts the search again";
    // The new search is asked to read the disk.
    EXPECT_TRUE(bar->CurrentSearch()->Request().readDisk);
    ASSERT_NO_FATAL_FAILURE(WaitForSearch());
    std::set<std::wstring> expected = Expected();
    expected.erase(files.Path(L"report-a.txt"));
    expected.insert(files.Path(L"Sub\\Reports\\report-new.txt"));
    EXPECT_EQ(ResultPaths(), expected);
    EXPECT_EQ(U8(bar->Status()), "4 found");
    EXPECT_TRUE(errors.messages.empty());
}

TEST_F(SearchInWindow, ASortChosenWhileRowsArriveHoldsForThoseStillToCome) {
    // Enough matches in enough folders that they come in more than one batch.
    files.AddFolder(L"many");
    // 40 folders × 25 files give the 1000 results asserted below.
    for (int folder = 0; folder < 40; ++folder) {
        const std::wstring name = L"many\\f" + std::to_wstring(folder);
        files.AddFolder(name);
        for (int file = 0; file < 25; ++file)
            files.AddFile(name + L"\\hit" + std::to_wstring(file) + L".dat",
                          std::string(size_t((folder * 37 + file * 101) % 997), 'x'));
    }
    list->SetViewStyle(vsReport);
    bar->Open();
    SetWindowTextW(Field(), L"hit");
    // Only the key is pressed here, without waiting for the search, so the sort below comes while
    // rows still arrive.
    Press(Field(), VK_RETURN);
    // The header's click, while the search has only begun.
    ASSERT_TRUE(list->ShowingResults());
    // With true the rows are expected largest first, as the check below reads them.
    list->SortBy(ResultRows::Size, true);
    ASSERT_NO_FATAL_FAILURE(WaitForSearch());
    ASSERT_EQ(list->ItemCount(), 1000);
    // Starts at the largest value so row 0 always passes.
    uint64_t last = UINT64_MAX;
    for (int row = 0; row < list->ItemCount(); ++row) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        ASSERT_TRUE(GetFileAttributesExW(list->ResultPath(row).c_str(), GetFileExInfoStandard, &data));
        // Sizes are at most 996 bytes, so the low part of the size holds all of them.
        const uint64_t size = data.nFileSizeLow;
        ASSERT_LE(size, last) << "row " << row << ": the largest first, the rows that came later too";
        last = size;
    }
    // The sort chosen mid-search is still the list's sort column at the end.
    EXPECT_EQ(list->SortColumn(), size_t(ResultRows::Size));
    EXPECT_TRUE(errors.messages.empty());
}

} // namespace
