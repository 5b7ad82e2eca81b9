// The place the list shows, without a window: a folder's cells as the list words them (sizes, dates
// and types from the disk, past what the shell's own words can say), its rows in the order of the name,
// size and date columns both ways with the folders first, and the selection and the focused item found
// again among the rows of a reading again, an item gone dropping out.
#include "support/ShellFixture.h"

#include "list/list_model.h"
#include "reading/slice_pump.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace shell_fixture;
using handles::com_ptr;

namespace {

const double kNoDeadline = std::numeric_limits<double>::infinity();

using Names = std::vector<std::wstring>;

// Written at that local time.
void SetWrittenLocal(const std::wstring& path, SYSTEMTIME local) {
    FILETIME localTime{}, written{};
    ASSERT_TRUE(SystemTimeToFileTime(&local, &localTime));
    ASSERT_TRUE(LocalFileTimeToFileTime(&localTime, &written));
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << U8(path);
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &written));
    CloseHandle(file);
}

// A file of that size, its end set and nothing written (sparse: no disk is used).
void MakeSizedFile(const std::wstring& path, unsigned long long size) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << U8(path);
    LARGE_INTEGER end{};
    end.QuadPart = LONGLONG(size);
    EXPECT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file)) << U8(path);
    CloseHandle(file);
}

class ListModelOfAFolder : public ::testing::Test {
protected:
    ListModelOfAFolder() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~ListModelOfAFolder() override {
        model.reset();
        CoUninitialize();
    }

    // The folder listed whole, as the list lists it, and put in the order chosen.
    void List(const std::wstring& path, bool again = false) {
        model->Begin(TShellFolder::FromPidl(PidlOf(path)), again, nullptr, FolderListing::Options{});
        while (!model->StepListing(kNoDeadline)) {}
        if (model->Publish(nullptr, true)) RunSort(true);
    }
    void RunSort(bool afterListing) {
        if (!model->BeginSort(afterListing)) return;
        while (!model->StepSort(kNoDeadline)) {}
        model->SetOrder(model->TakeOrder());
    }
    void Sort(size_t column, bool descending) {
        ASSERT_TRUE(model->ChooseSort(column, descending));
        RunSort(false);
    }
    Names Rows() const {
        Names names;
        for (int row = 0; row < model->Rows().Count(); ++row) names.push_back(model->ItemName(row));
        return names;
    }
    int RowNamed(const std::wstring& name) const {
        const Names names = Rows();
        auto at = std::find(names.begin(), names.end(), name);
        return at == names.end() ? -1 : int(at - names.begin());
    }
    size_t ColumnTitled(const std::wstring& title) const {
        for (size_t i = 0; i < model->Columns().size(); ++i)
            if (model->Columns()[i].title == title) return i;
        ADD_FAILURE() << "no column " << U8(title);
        return 0;
    }
    // The place among the shown columns (a subitem) of one of the folder's columns, shown if it is not.
    int PlaceOf(size_t column) {
        model->ShowColumn(column, true);
        const auto& shown = model->ShownColumns();
        return int(std::find(shown.begin(), shown.end(), column) - shown.begin());
    }

    TempTree files;
    std::unique_ptr<ListModel> model = std::make_unique<ListModel>();
};

TEST_F(ListModelOfAFolder, WordsEachCellFromTheDiskWhereTheShellsWordsAreWrong) {
    struct Case {
        const wchar_t* name;
        long long bytes; // -1: a folder
        SYSTEMTIME written;
        const wchar_t* size; // as the list words it
        const wchar_t* date;
    };
    // In the rows' order: the folder first, then the files by name.
    const Case cases[] = {
        {L"a folder", -1, {2010, 10, 0, 10, 9, 30, 0, 0}, L"", L"10/10/2010 9:30 AM"},
        {L"b.txt", 1025, {1970, 6, 0, 15, 12, 0, 0, 0}, L"2 KB", L"6/15/1970 12:00 PM"},
        {L"c.txt", 0, {2019, 2, 0, 28, 23, 59, 0, 0}, L"0 KB", L"2/28/2019 11:59 PM"},
        {L"d.bin", 5ll << 30, {2026, 12, 0, 17, 18, 5, 0, 0}, L"5,242,880 KB", L"12/17/2026 6:05 PM"},
    };
    for (const Case& c : cases) {
        if (c.bytes < 0) files.AddFolder(c.name);
        else MakeSizedFile(files.Path(c.name), (unsigned long long)(c.bytes));
        SetWrittenLocal(files.Path(c.name), c.written);
    }
    List(files.Root());
    ASSERT_EQ(Rows(), (Names{L"a folder", L"b.txt", L"c.txt", L"d.bin"}));
    EXPECT_EQ(model->Rows().FolderCount(), 1);

    const int size = PlaceOf(ColumnTitled(L"Size")), date = PlaceOf(ColumnTitled(L"Modified")),
              type = PlaceOf(ColumnTitled(L"Type"));
    com_ptr<IShellFolder2> details = model->SharedShellFolder().query<IShellFolder2>();
    ASSERT_TRUE(details);
    const UINT typeColumn = model->Columns()[ColumnTitled(L"Type")].shellColumn;
    for (int row = 0; row < model->Rows().Count(); ++row) {
        const Case& c = cases[row];
        SCOPED_TRACE(U8(c.name));
        EXPECT_EQ(model->DetailText(row, 0), c.name);
        EXPECT_EQ(U8(model->DetailText(row, size)), U8(c.size));
        EXPECT_EQ(U8(model->DetailText(row, date)), U8(c.date));
        // A type is the shell's word for it, asked once per extension: b.txt's and c.txt's are one.
        SHELLDETAILS value{};
        ASSERT_HRESULT_SUCCEEDED(details->GetDetailsOf(model->Rows().Child(row), typeColumn, &value));
        EXPECT_EQ(U8(model->DetailText(row, type)), U8(StrRetToString(value.str, model->Rows().Child(row))));
        // Asked twice, a cell says the same (what was kept of it is its own).
        EXPECT_EQ(U8(model->DetailText(row, size)), U8(c.size));
    }
    // Past the rows or the columns shown: nothing, never another cell's text.
    EXPECT_EQ(model->DetailText(int(std::size(cases)), 0), L"");
    EXPECT_EQ(model->DetailText(0, int(model->ShownColumns().size())), L"");
    EXPECT_EQ(model->DetailText(-1, 0), L"");
}

TEST_F(ListModelOfAFolder, SortsByNameSizeAndDateBothWaysWithTheFoldersFirst) {
    struct Entry {
        const wchar_t* name;
        int size; // -1: a folder
        WORD year;
    };
    // Sizes and dates that run against the names and against each other; the folders' sizes tie.
    const Entry entries[] = {
        {L"Folder Y", -1, 2015},   {L"folder x", -1, 2021},    {L"apple.txt", 300, 2022},
        {L"Berry.doc", 100, 2018}, {L"cherry.bin", 200, 2019}, {L"date.txt", 1, 2024},
    };
    for (const Entry& e : entries) {
        if (e.size < 0) files.AddFolder(e.name);
        else files.AddFile(e.name, std::string(size_t(e.size), 'x'));
        SetWrittenLocal(files.Path(e.name), {e.year, 3, 0, 1, 12, 0, 0, 0});
    }
    List(files.Root());
    ASSERT_EQ(model->Rows().FolderCount(), 2);
    // The name order is the shell's (Wine's differs from Windows'): asked of it here.
    IShellFolder* shell = model->ShellFolder();
    std::map<std::wstring, ChildPidl> child;
    for (int row = 0; row < model->Rows().Count(); ++row)
        child[model->ItemName(row)] = model->Rows().ChildPidlAt(row);
    auto byName = [&](Names names) {
        std::sort(names.begin(), names.end(), [&](const std::wstring& a, const std::wstring& b) {
            return short(HRESULT_CODE(shell->CompareIDs(0, child[a].get(), child[b].get()))) < 0;
        });
        return names;
    };
    const Names folders = byName({L"Folder Y", L"folder x"});
    const Names files_ = byName({L"apple.txt", L"Berry.doc", L"cherry.bin", L"date.txt"});
    auto reversed = [](Names names) {
        std::reverse(names.begin(), names.end());
        return names;
    };
    auto joined = [](Names a, const Names& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    EXPECT_EQ(Rows(), joined(folders, files_));

    struct Case {
        const wchar_t* column; // nullptr: the name's, the first
        bool descending;
        Names expected;
    };
    const Case cases[] = {
        {nullptr, true, joined(reversed(folders), reversed(files_))},
        {nullptr, false, joined(folders, files_)},
        // The folders have no size: they keep the name order, either way round.
        {L"Size", false, joined(folders, {L"date.txt", L"Berry.doc", L"cherry.bin", L"apple.txt"})},
        {L"Size", true, joined(folders, {L"apple.txt", L"cherry.bin", L"Berry.doc", L"date.txt"})},
        {L"Modified",
         false,
         {L"Folder Y", L"folder x", L"Berry.doc", L"cherry.bin", L"apple.txt", L"date.txt"}},
        {L"Modified",
         true,
         {L"folder x", L"Folder Y", L"date.txt", L"apple.txt", L"cherry.bin", L"Berry.doc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.column ? c.column : L"name") + (c.descending ? " descending" : " ascending"));
        const size_t column = c.column ? ColumnTitled(c.column) : 0;
        Sort(column, c.descending);
        EXPECT_EQ(Rows(), c.expected);
        EXPECT_EQ(model->SortColumn(), column);
        EXPECT_EQ(model->SortDescending(), c.descending);
        for (int row = 0; row < model->Rows().Count(); ++row)
            EXPECT_EQ(model->Rows().IsFolder(row), row < 2) << "row " << row;
    }
    // The order chosen holds when the folder is read again.
    List(files.Root(), true);
    EXPECT_EQ(Rows(), cases[std::size(cases) - 1].expected);
}

TEST_F(ListModelOfAFolder, KeepsTheSelectionAndTheFocusWithTheirItemsAcrossAReadingAgain) {
    struct Case {
        const char* what;
        Names selected;
        std::wstring focused;
        Names removed, added;
        Names selectedAfter;
        std::wstring focusedAfter; // "": none
    };
    const Case cases[] = {
        {"nothing changed", {L"b.txt", L"d.txt"}, L"d.txt", {}, {}, {L"b.txt", L"d.txt"}, L"d.txt"},
        {"an item gone drops out, one made before them moves them down",
         {L"b.txt", L"c.txt", L"d.txt"},
         L"c.txt",
         {L"b.txt"},
         {L"a0.txt"},
         {L"c.txt", L"d.txt"},
         L"c.txt"},
        {"the focused item gone", {L"a.txt", L"e.txt"}, L"e.txt", {L"e.txt"}, {}, {L"a.txt"}, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        for (const wchar_t* name : {L"a.txt", L"b.txt", L"c.txt", L"d.txt", L"e.txt"})
            tree.AddFile(name, "x");
        model = std::make_unique<ListModel>();
        List(tree.Root());
        std::vector<int> rows;
        for (const std::wstring& name : c.selected) rows.push_back(RowNamed(name));
        for (const std::wstring& name : c.added) tree.AddFile(name, "y");
        for (const std::wstring& name : c.removed) ASSERT_TRUE(DeleteFileW(tree.Path(name).c_str()));

        const int focused = RowNamed(c.focused);
        model->Begin(TShellFolder::FromPidl(PidlOf(tree.Root())), true, nullptr, FolderListing::Options{});
        // The rows shown stay until the new ones are ready.
        ASSERT_TRUE(model->Refreshing());
        model->KeepSelection(rows, focused);
        while (!model->StepListing(kNoDeadline)) {}
        EXPECT_EQ(model->Rows().Count(), 5) << "the old rows went before the new ones were ready";
        model->Publish(nullptr, true);
        EXPECT_FALSE(model->Refreshing());

        const std::vector<bool> kept = model->KeptRows();
        ASSERT_EQ(kept.size(), size_t(model->Rows().Count()));
        Names selectedAfter;
        for (int row = 0; row < model->Rows().Count(); ++row)
            if (kept[size_t(row)]) selectedAfter.push_back(model->ItemName(row));
        EXPECT_EQ(selectedAfter, c.selectedAfter);
        const int focusedAfter = model->KeptFocusRow();
        EXPECT_EQ(focusedAfter < 0 ? L"" : model->ItemName(focusedAfter), c.focusedAfter);
    }
}

} // namespace
