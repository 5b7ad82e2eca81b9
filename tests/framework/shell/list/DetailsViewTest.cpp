// The list's details view alone on a hidden form: the columns it reads from the folder's shell, the
// order of its rows by each column in both directions against the shell's own answers asked here at run
// time, and the selection and focus kept across a sort and a change of view.
#include "support/ShellFixture.h"

#include "core/shell_images.h"
#include "list/detail_values.h"
#include "list/shell_list_view.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <windows.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using namespace shell_fixture;
using handles::com_ptr;

namespace {

struct ShellColumn {
    std::wstring title;
    int format = 0;
    bool onByDefault = false;
};

// What the folder's shell says of its columns, asked here rather than of the list.
std::vector<ShellColumn> ColumnsOfShell(IShellFolder* folder) {
    std::vector<ShellColumn> columns;
    com_ptr<IShellFolder2> details = com_ptr<IShellFolder>::share(folder).query<IShellFolder2>();
    if (!details) return columns;
    for (UINT i = 0;; ++i) {
        SHELLDETAILS header{};
        if (FAILED(details->GetDetailsOf(nullptr, i, &header))) break;
        SHCOLSTATEF state = 0;
        details->GetDefaultColumnState(i, &state);
        columns.push_back({StrRetToString(header.str, nullptr), header.fmt & LVCFMT_JUSTIFYMASK,
                           (state & SHCOLSTATE_ONBYDEFAULT) != 0});
    }
    return columns;
}

// The cell's text as the list gives it into a buffer that holds another text already, as Wine's list
// view draws a row with the buffer it drew the last cell with: a cell left unwritten shows.
std::wstring CellText(HWND list, int row, int subItem) {
    wchar_t text[512] = L"the last cell drawn";
    ListView_GetItemText(list, row, subItem, text, 512);
    return text;
}

// A file of that size, made sparse (its end set, nothing written): no disk is used.
void MakeSparseFile(const std::wstring& path, unsigned long long size) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << U8(path);
    LARGE_INTEGER end{};
    end.QuadPart = LONGLONG(size);
    EXPECT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file)) << U8(path);
    CloseHandle(file);
}

// Written at that local time.
void SetWrittenLocal(const std::wstring& path, const SYSTEMTIME& local) {
    FILETIME localTime{}, written{};
    ASSERT_TRUE(SystemTimeToFileTime(&local, &localTime));
    ASSERT_TRUE(LocalFileTimeToFileTime(&localTime, &written));
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << U8(path);
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &written));
    CloseHandle(file);
}

void SetWritten(const std::wstring& path, int year, int month, int day) {
    SYSTEMTIME time{};
    time.wYear = WORD(year);
    time.wMonth = WORD(month);
    time.wDay = WORD(day);
    time.wHour = 12;
    FILETIME written{};
    SystemTimeToFileTime(&time, &written);
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << U8(path);
    SetFileTime(file, nullptr, nullptr, &written);
    CloseHandle(file);
}

class DetailsView : public ::testing::Test {
protected:
    DetailsView() { list->SetViewStyle(vsReport); }

    void Show(const std::wstring& path) {
        list->ShowFolder(PidlOf(path));
        ASSERT_TRUE(PumpUntil([&] { return !list->Listing(); })) << "still listing " << U8(path);
    }
    void Sort(size_t column, bool descending) {
        list->SortBy(column, descending);
        ASSERT_TRUE(PumpUntil([&] { return !list->Listing(); })) << "still sorting";
    }
    std::vector<std::wstring> Rows() const {
        std::vector<std::wstring> rows;
        for (int i = 0; i < list->ItemCount(); ++i) rows.push_back(list->ItemName(i));
        return rows;
    }
    size_t ColumnTitled(const std::wstring& title) const {
        for (size_t i = 0; i < list->Columns().size(); ++i)
            if (list->Columns()[i].title == title) return i;
        ADD_FAILURE() << "no column " << U8(title);
        return 0;
    }

    // Folders and files of set sizes, dates and extensions, with ties in each column, so that an order
    // that ignores a column, lets its ties fall anyhow or mixes the groups shows.
    void MakeMixedFixture() {
        struct Entry {
            const wchar_t* name;
            int size; // -1: a folder
            int year, month;
        };
        const Entry entries[] = {
            {L"Zeta", -1, 2021, 3},    {L"alpha", -1, 2019, 5},  {L"Mid", -1, 2021, 3},
            {L"b.txt", 10, 2020, 1},   {L"c.doc", 1, 2023, 7},   {L"A.bin", 5000, 2021, 2},
            {L"d.TXT", 300, 2019, 4},  {L"e", 5, 2022, 6},       {L"f.bin", 5, 2021, 2},
            {L"g.csv", 2048, 2018, 1}, {L"h.doc", 1, 2020, 1},   {L"i.xyzfoo", 70000, 2024, 9},
            {L"Readme", 10, 2023, 7},  {L"zz.txt", 0, 2017, 12},
        };
        for (const Entry& e : entries) {
            if (e.size < 0) files.AddFolder(e.name);
            else files.AddFile(e.name, std::string(size_t(e.size), 'x'));
        }
        for (const Entry& e : entries) SetWritten(files.Path(e.name), e.year, e.month, 1);
    }

    ExceptionLog errors;
    TempTree files;
    LonePane<TShellListView> host;
    TShellListView* list = host.pane;
};

// The columns of a folder are the ones its shell declares, shown as it shows them by default, with the
// shell's titles and alignment, the first (the name) on the left.
TEST_F(DetailsView, ShowsTheColumnsTheFoldersShellDeclares) {
    files.AddFile(L"one.txt", "1");
    struct Case {
        const char* what;
        std::wstring parsingName;
    };
    const Case cases[] = {
        {"a file-system folder", files.Root()},
        {"My Computer", L"::{20d04fe0-3aea-1069-a2d8-08002b30309d}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Show(c.parsingName);
        std::unique_ptr<TShellFolder> folder = TShellFolder::FromPidl(PidlOf(c.parsingName));
        const std::vector<ShellColumn> shell = ColumnsOfShell(folder->ShellFolder());
        ASSERT_GE(shell.size(), 2u) << "the shell declares no details";
        ASSERT_EQ(list->Columns().size(), shell.size());
        std::vector<ShellColumn> shown;
        for (size_t i = 0; i < shell.size(); ++i) {
            EXPECT_EQ(U8(list->Columns()[i].title), U8(shell[i].title));
            if (i == 0 || shell[i].onByDefault) shown.push_back(shell[i]);
        }
        HWND header = ListView_GetHeader(list->Handle());
        ASSERT_TRUE(header);
        ASSERT_EQ(Header_GetItemCount(header), int(shown.size()));
        for (int place = 0; place < int(shown.size()); ++place) {
            wchar_t title[128] = {};
            LVCOLUMNW column{};
            column.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH;
            column.pszText = title;
            column.cchTextMax = 128;
            ASSERT_TRUE(ListView_GetColumn(list->Handle(), place, &column));
            EXPECT_EQ(U8(title), U8(shown[size_t(place)].title));
            EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, place == 0 ? LVCFMT_LEFT : shown[size_t(place)].format)
                << "column " << place;
            EXPECT_GT(column.cx, 0);
        }
    }
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

// The values are the shell's own words for each item (a file's type too, which the list asks once per
// extension); what the shell has none for (a folder's size) is a blank cell, and nothing is reported.
TEST_F(DetailsView, ShowsTheShellsValuesAndABlankWhereItHasNone) {
    files.AddFolder(L"inner");
    files.AddFolder(L"folder.txt");
    for (const wchar_t* name : {L"note.txt", L"other.TXT", L"picture.png", L"no extension", L"run.exe",
                                L"link.lnk", L"archive.tar.gz", L"dotted."})
        files.AddFile(name, "hello");
    Show(files.Root());
    std::unique_ptr<TShellFolder> folder = TShellFolder::FromPidl(PidlOf(files.Root()));
    com_ptr<IShellFolder2> details =
        com_ptr<IShellFolder>::share(folder->ShellFolder()).query<IShellFolder2>();
    ASSERT_TRUE(details);
    ASSERT_EQ(list->ItemCount(), 10);
    for (int row = 0; row < list->ItemCount(); ++row) {
        for (size_t place = 1; place < list->ShownColumns().size(); ++place) {
            SHELLDETAILS value{};
            const UINT column = list->Columns()[list->ShownColumns()[place]].shellColumn;
            std::wstring expected;
            if (SUCCEEDED(details->GetDetailsOf(list->ItemID(row), column, &value)))
                expected = StrRetToString(value.str, list->ItemID(row));
            EXPECT_EQ(U8(CellText(list->Handle(), row, int(place))), U8(expected))
                << "row " << row << ", column " << U8(list->Columns()[list->ShownColumns()[place]].title);
        }
    }
    const size_t sizeColumn = ColumnTitled(L"Size");
    const int sizePlace =
        int(std::find(list->ShownColumns().begin(), list->ShownColumns().end(), sizeColumn) -
            list->ShownColumns().begin());
    EXPECT_EQ(CellText(list->Handle(), 0, sizePlace), L"") << "a folder has no size";
    EXPECT_NE(CellText(list->Handle(), list->FolderCount(), sizePlace), L"") << "a file has one";
    ASSERT_TRUE(PumpUntilQuiet());
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

// A file-system item's size and date are its own, in the shell's words: the same text as the shell's
// where the shell's is right, and the true one where Wine's is wrong (tests/wine/shell_detail_texts.cpp):
// a size past 4 GiB, which the shell wraps, and a date before 1980, which it gives as 1/1/1601. Each
// cell is written whatever the buffer held, so no row shows another row's text.
TEST_F(DetailsView, ShowsTrueSizesAndDatesInTheShellsWords) {
    struct Case {
        const wchar_t* name;
        long long bytes; // -1: a folder
        WORD year, month, day, hour, minute;
        const wchar_t* sizeText; // nullptr: the shell's own text, right for this one
        const wchar_t* dateText;
    };
    // In the order the rows are listed (folders first, by name), so that each wrong one is drawn
    // after a right one.
    const Case cases[] = {
        {L"a folder of 2010", -1, 2010, 10, 10, 9, 30, L"", nullptr},
        {L"b folder of 1970", -1, 1970, 1, 2, 3, 4, L"", L"1/2/1970 3:04 AM"},
        {L"a small file", 1025, 2010, 10, 10, 9, 30, nullptr, nullptr},
        {L"b five gigabytes", 5ll << 30, 2026, 12, 17, 18, 5, L"5,242,880 KB", nullptr},
        {L"c empty", 0, 2019, 2, 28, 23, 59, nullptr, nullptr},
        {L"d 123,456,789,012 bytes", 123456789012ll, 2020, 6, 15, 12, 0, L"120,563,271 KB", nullptr},
        {L"e of 1970", 10, 1970, 6, 15, 12, 0, nullptr, L"6/15/1970 12:00 PM"},
        {L"f a million", 1234567, 1980, 1, 2, 0, 0, nullptr, nullptr},
        {L"g of 1979", 4294967295ll, 1979, 12, 31, 23, 58, nullptr, L"12/31/1979 11:58 PM"},
    };
    for (const Case& c : cases) {
        if (c.bytes < 0) files.AddFolder(c.name);
        else MakeSparseFile(files.Path(c.name), (unsigned long long)(c.bytes));
        SetWrittenLocal(files.Path(c.name), {c.year, c.month, 0, c.day, c.hour, c.minute, 0, 0});
    }
    Show(files.Root());
    ASSERT_EQ(list->ItemCount(), int(std::size(cases)));
    std::unique_ptr<TShellFolder> folder = TShellFolder::FromPidl(PidlOf(files.Root()));
    com_ptr<IShellFolder2> details =
        com_ptr<IShellFolder>::share(folder->ShellFolder()).query<IShellFolder2>();
    ASSERT_TRUE(details);
    auto placeOf = [&](size_t column) {
        return int(std::find(list->ShownColumns().begin(), list->ShownColumns().end(), column) -
                   list->ShownColumns().begin());
    };
    const size_t sizeColumn = ColumnTitled(L"Size"), dateColumn = ColumnTitled(L"Modified");
    for (int row = 0; row < list->ItemCount(); ++row) {
        const Case& c = cases[row];
        SCOPED_TRACE(U8(c.name));
        ASSERT_EQ(list->ItemName(row), c.name);
        for (auto [column, expected] :
             {std::pair{sizeColumn, c.sizeText}, std::pair{dateColumn, c.dateText}}) {
            std::wstring text = expected ? expected : L"";
            if (!expected) {
                SHELLDETAILS value{};
                ASSERT_HRESULT_SUCCEEDED(
                    details->GetDetailsOf(list->ItemID(row), list->Columns()[column].shellColumn, &value));
                text = StrRetToString(value.str, list->ItemID(row));
            }
            EXPECT_EQ(U8(CellText(list->Handle(), row, placeOf(column))), U8(text))
                << U8(list->Columns()[column].title);
        }
    }
    // What the list is told for the wrong ones is not what the shell says: the test shows the fault.
    SHELLDETAILS shellSays{};
    ASSERT_HRESULT_SUCCEEDED(
        details->GetDetailsOf(list->ItemID(3), list->Columns()[sizeColumn].shellColumn, &shellSays));
    EXPECT_NE(StrRetToString(shellSays.str, list->ItemID(3)), cases[3].sizeText);
    ASSERT_TRUE(PumpUntilQuiet());
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

// The desktop's files come from the shell's enumerator, with no record of the listing's: their size and
// date are read from the disk by their paths, as true as a folder's.
TEST_F(DetailsView, ShowsTrueSizesAndDatesOnTheDesktop) {
    wchar_t desktop[MAX_PATH] = {};
    ASSERT_HRESULT_SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, desktop));
    const std::wstring big = std::wstring(desktop) + L"\\five gigabytes on the desktop.dat";
    const std::wstring old = std::wstring(desktop) + L"\\of 1970 on the desktop.txt";
    struct Removed {
        std::vector<std::wstring> paths;
        ~Removed() {
            for (const std::wstring& path : paths) DeleteFileW(path.c_str());
        }
    } removed{{big, old}};
    MakeSparseFile(big, 5ull << 30);
    MakeSparseFile(old, 10);
    SetWrittenLocal(old, {1970, 6, 0, 15, 12, 0, 0, 0});
    list->ShowFolder(AbsolutePidl::Desktop());
    ASSERT_TRUE(PumpUntil([&] { return !list->Listing(); }));
    auto placeOf = [&](size_t column) {
        return int(std::find(list->ShownColumns().begin(), list->ShownColumns().end(), column) -
                   list->ShownColumns().begin());
    };
    const size_t sizeColumn = ColumnTitled(L"Size"), dateColumn = ColumnTitled(L"Modified");
    std::map<std::wstring, int> rowOf;
    for (int row = 0; row < list->ItemCount(); ++row) rowOf[list->ItemName(row)] = row;
    ASSERT_TRUE(rowOf.count(L"five gigabytes on the desktop.dat") &&
                rowOf.count(L"of 1970 on the desktop.txt"));
    EXPECT_EQ(U8(CellText(list->Handle(), rowOf[L"five gigabytes on the desktop.dat"], placeOf(sizeColumn))),
              "5,242,880 KB");
    EXPECT_EQ(U8(CellText(list->Handle(), rowOf[L"of 1970 on the desktop.txt"], placeOf(dateColumn))),
              "6/15/1970 12:00 PM");
    ASSERT_TRUE(PumpUntilQuiet());
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

// My Computer's drives show their own size and free space, worded as the shell words them: Wine's
// shell cuts both to 32 bits (a disk of 252 GB reads "3.97 GB").
TEST_F(DetailsView, ShowsADrivesTrueSpace) {
    const std::wstring computer = L"::{20d04fe0-3aea-1069-a2d8-08002b30309d}";
    Show(computer);
    const size_t totalColumn = ColumnTitled(L"Size"), freeColumn = ColumnTitled(L"Size available");
    list->ShowColumn(totalColumn, true);
    list->ShowColumn(freeColumn, true);
    auto placeOf = [&](size_t column) {
        return int(std::find(list->ShownColumns().begin(), list->ShownColumns().end(), column) -
                   list->ShownColumns().begin());
    };
    std::unique_ptr<TShellFolder> folder = TShellFolder::FromPidl(PidlOf(computer));
    com_ptr<IShellFolder2> details =
        com_ptr<IShellFolder>::share(folder->ShellFolder()).query<IShellFolder2>();
    int drives = 0;
    for (int row = 0; row < list->ItemCount(); ++row) {
        const std::wstring root = NameOf(folder->ShellFolder(), list->ItemID(row), SHGDN_FORPARSING);
        if (root.size() != 3 || root[1] != L':') continue;
        SCOPED_TRACE(U8(root));
        ++drives;
        ULARGE_INTEGER available{}, total{};
        ASSERT_TRUE(GetDiskFreeSpaceExW(root.c_str(), &available, &total, nullptr));
        const std::wstring totalText = CellText(list->Handle(), row, placeOf(totalColumn));
        const std::wstring freeText = CellText(list->Handle(), row, placeOf(freeColumn));
        EXPECT_EQ(U8(totalText), U8(ByteSizeText(total.QuadPart)));
        // The free space moves while tests write; the text is the one of a moment just before or after.
        ULARGE_INTEGER availableAfter{};
        ASSERT_TRUE(GetDiskFreeSpaceExW(root.c_str(), &availableAfter, nullptr, nullptr));
        EXPECT_TRUE(freeText == ByteSizeText(available.QuadPart) ||
                    freeText == ByteSizeText(availableAfter.QuadPart))
            << U8(freeText) << " for " << available.QuadPart << " bytes free";
        if (total.HighPart != 0) {
            SHELLDETAILS shellSays{};
            ASSERT_HRESULT_SUCCEEDED(details->GetDetailsOf(
                list->ItemID(row), list->Columns()[totalColumn].shellColumn, &shellSays));
            EXPECT_NE(StrRetToString(shellSays.str, list->ItemID(row)), totalText)
                << "the shell words a drive past 4 GiB right: the list need not";
        }
    }
    EXPECT_GE(drives, 1) << "My Computer shows no drive";
    ASSERT_TRUE(PumpUntilQuiet());
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

// Each column in both directions: folders before files, each group in the column's order, ties in the
// name order both ways (a descending order turns the column's comparison round, not the rows, as
// Explorer does); the header shows the arrow. The
// order expected is the shell's own CompareIDs(column), asked here, where the shell orders by the column
// at all; Wine's orders every column by name (tests/wine/compare_ids_column_fault.cpp), and there the
// size, date and type orders expected are those of the values the fixture set and the shell's type names.
TEST_F(DetailsView, SortsByEveryColumnBothWaysFoldersFirst) {
    MakeMixedFixture();
    Show(files.Root());
    const std::vector<std::wstring> byName = Rows();
    const int folders = list->FolderCount();
    ASSERT_EQ(folders, 3);
    std::unique_ptr<TShellFolder> folder = TShellFolder::FromPidl(PidlOf(files.Root()));
    IShellFolder* shell = folder->ShellFolder();
    com_ptr<IShellFolder2> details = com_ptr<IShellFolder>::share(shell).query<IShellFolder2>();
    // The children as the test's own folder object names them, by name.
    std::map<std::wstring, ChildPidl> child;
    for (int row = 0; row < list->ItemCount(); ++row)
        child[byName[size_t(row)]] = list->Rows().ChildPidlAt(row);
    std::map<std::wstring, WIN32_FILE_ATTRIBUTE_DATA> disk;
    for (const std::wstring& name : byName)
        GetFileAttributesExW(files.Path(name).c_str(), GetFileExInfoStandard, &disk[name]);

    const size_t sizeColumn = ColumnTitled(L"Size"), typeColumn = ColumnTitled(L"Type"),
                 dateColumn = ColumnTitled(L"Modified");
    for (size_t column = 0; column < list->Columns().size(); ++column) {
        const UINT shellColumn = list->Columns()[column].shellColumn;
        auto byShell = [&](const std::wstring& a, const std::wstring& b) {
            HRESULT hr = shell->CompareIDs(shellColumn, child[a].get(), child[b].get());
            return short(HRESULT_CODE(hr)) < 0;
        };
        auto typeOf = [&](const std::wstring& name) {
            SHELLDETAILS value{};
            details->GetDetailsOf(child[name].get(), list->Columns()[typeColumn].shellColumn, &value);
            return StrRetToString(value.str, child[name].get());
        };
        auto byValue = [&](const std::wstring& a, const std::wstring& b) {
            const WIN32_FILE_ATTRIBUTE_DATA &x = disk[a], &y = disk[b];
            if (column == sizeColumn) return x.nFileSizeLow < y.nFileSizeLow;
            if (column == dateColumn) return CompareFileTime(&x.ftLastWriteTime, &y.ftLastWriteTime) < 0;
            return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, typeOf(a).c_str(), -1,
                                  typeOf(b).c_str(), -1) == CSTR_LESS_THAN;
        };
        // Descending turns each comparison round, so ties keep the name order both ways.
        auto expected = [&](bool down) {
            auto turned = [down](auto less) {
                return [less, down](const std::wstring& a, const std::wstring& b) {
                    return down ? less(b, a) : less(a, b);
                };
            };
            std::vector<std::wstring> order = byName;
            std::stable_sort(order.begin(), order.begin() + folders, turned(byShell));
            std::stable_sort(order.begin() + folders, order.end(), turned(byShell));
            std::vector<std::wstring> ascendingByShell = byName;
            std::stable_sort(ascendingByShell.begin(), ascendingByShell.begin() + folders, byShell);
            std::stable_sort(ascendingByShell.begin() + folders, ascendingByShell.end(), byShell);
            const bool shellOrdersByColumn = ascendingByShell != byName;
            const bool valued = column == sizeColumn || column == dateColumn || column == typeColumn;
            if (valued && !shellOrdersByColumn) {
                order = byName;
                std::stable_sort(order.begin() + folders, order.end(), turned(byValue));
                if (column != typeColumn)
                    std::stable_sort(order.begin(), order.begin() + folders, turned(byValue));
            }
            return order;
        };
        const std::vector<std::wstring> ascending = expected(false), descending = expected(true);

        for (bool down : {false, true}) {
            SCOPED_TRACE(U8(list->Columns()[column].title) + (down ? " descending" : " ascending"));
            Sort(column, down);
            EXPECT_EQ(Rows(), down ? descending : ascending);
            EXPECT_EQ(list->FolderCount(), folders);
            for (int row = 0; row < list->ItemCount(); ++row)
                EXPECT_EQ(list->Rows().IsFolder(row), row < folders) << "row " << row;
            HWND header = ListView_GetHeader(list->Handle());
            for (int place = 0; place < Header_GetItemCount(header); ++place) {
                HDITEMW item{};
                item.mask = HDI_FORMAT;
                Header_GetItem(header, place, &item);
                const bool sorted = list->ShownColumns()[size_t(place)] == column;
                EXPECT_EQ((item.fmt & HDF_SORTUP) != 0, sorted && !down) << "header " << place;
                EXPECT_EQ((item.fmt & HDF_SORTDOWN) != 0, sorted && down) << "header " << place;
            }
        }
    }
    // The size order is that of the sizes, whatever the shell: the fixture's files by size.
    Sort(sizeColumn, false);
    const std::vector<std::wstring> rows = Rows();
    EXPECT_EQ(std::vector<std::wstring>(rows.begin() + folders, rows.begin() + folders + 3),
              (std::vector<std::wstring>{L"zz.txt", L"c.doc", L"h.doc"}));
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

// A click on a header sorts by its column, a second one reverses; the order holds in the next folder
// that has the column, falls back to the names in one that lacks it, and comes back after it.
TEST_F(DetailsView, AHeaderClickSortsAndTheOrderHoldsAcrossFolders) {
    MakeMixedFixture();
    files.AddFile(L"Mid\\large.txt", std::string(900, 'x'));
    files.AddFile(L"Mid\\small.txt", "x");
    files.AddFile(L"Mid\\medium.txt", std::string(90, 'x'));
    Show(files.Root());
    const size_t sizeColumn = ColumnTitled(L"Size");
    const int place = int(std::find(list->ShownColumns().begin(), list->ShownColumns().end(), sizeColumn) -
                          list->ShownColumns().begin());
    auto click = [&] {
        NMLISTVIEW click{};
        click.hdr = {list->Handle(), UINT_PTR(GetDlgCtrlID(list->Handle())), UINT(LVN_COLUMNCLICK)};
        click.iItem = -1;
        click.iSubItem = place;
        SendMessageW(GetParent(list->Handle()), WM_NOTIFY, click.hdr.idFrom, LPARAM(&click));
        ASSERT_TRUE(PumpUntil([&] { return !list->Listing(); }));
    };
    click();
    EXPECT_EQ(list->SortColumn(), sizeColumn);
    EXPECT_FALSE(list->SortDescending());
    click();
    EXPECT_TRUE(list->SortDescending());
    EXPECT_EQ(Rows().back(), L"zz.txt");

    Show(files.Path(L"Mid"));
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"large.txt", L"medium.txt", L"small.txt"}));
    // A folder without the column is in name order; the next one with it is in its order again, the
    // same way round.
    Show(L"::{20d04fe0-3aea-1069-a2d8-08002b30309d}\\::{21ec2020-3aea-1069-a2dd-08002b30309d}");
    ASSERT_GE(list->Columns().size(), 2u) << "the Control Panel has a name and comments";
    EXPECT_EQ(list->SortColumn(), 0u) << "the Control Panel has no size column";
    EXPECT_FALSE(list->SortDescending());
    Show(files.Root());
    EXPECT_EQ(list->SortColumn(), sizeColumn);
    EXPECT_TRUE(list->SortDescending());
    EXPECT_EQ(Rows().back(), L"zz.txt");
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

// The selected rows, the focused one and the selection mark are the same items after a sort and after a
// change of view.
TEST_F(DetailsView, KeepsTheSelectionAndTheFocusAcrossASortAndAChangeOfView) {
    MakeMixedFixture();
    Show(files.Root());
    HWND window = list->Handle();
    auto named = [&](const std::wstring& name) {
        const std::vector<std::wstring> rows = Rows();
        return int(std::find(rows.begin(), rows.end(), name) - rows.begin());
    };
    for (const wchar_t* name : {L"A.bin", L"e", L"Mid"})
        ListView_SetItemState(window, named(name), LVIS_SELECTED, LVIS_SELECTED);
    ListView_SetItemState(window, named(L"e"), LVIS_FOCUSED, LVIS_FOCUSED);
    auto expectKept = [&] {
        std::vector<std::wstring> selected;
        for (int row = ListView_GetNextItem(window, -1, LVNI_SELECTED); row >= 0;
             row = ListView_GetNextItem(window, row, LVNI_SELECTED))
            selected.push_back(list->ItemName(row));
        std::sort(selected.begin(), selected.end());
        EXPECT_EQ(selected, (std::vector<std::wstring>{L"A.bin", L"Mid", L"e"}));
        const int focused = ListView_GetNextItem(window, -1, LVNI_FOCUSED);
        ASSERT_GE(focused, 0);
        EXPECT_EQ(list->ItemName(focused), L"e");
    };
    const size_t dateColumn = ColumnTitled(L"Modified");
    const int before = named(L"e");
    Sort(dateColumn, true);
    EXPECT_NE(named(L"e"), before) << "the sort left the row in place: the test shows nothing";
    expectKept();
    for (TViewStyle style : {vsList, vsIcon, vsSmallIcon, vsReport}) {
        SCOPED_TRACE(int(style));
        list->SetViewStyle(style);
        ASSERT_TRUE(PumpUntilQuiet());
        expectKept();
    }
    Sort(0, false);
    expectKept();
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

// Large icons are the shell's own large ones, from its large system image list.
TEST_F(DetailsView, LargeIconsComeFromTheShellsLargeImageList) {
    files.AddFile(L"one.txt", "1");
    Show(files.Root());
    list->SetViewStyle(vsIcon);
    ASSERT_EQ(GetWindowLongW(list->Handle(), GWL_STYLE) & LVS_TYPEMASK, LVS_ICON);
    HIMAGELIST large = ListView_GetImageList(list->Handle(), LVSIL_NORMAL);
    EXPECT_EQ(large, SystemImageList(false));
    int largeWidth = 0, largeHeight = 0, smallWidth = 0, smallHeight = 0;
    ImageList_GetIconSize(large, &largeWidth, &largeHeight);
    ImageList_GetIconSize(ListView_GetImageList(list->Handle(), LVSIL_SMALL), &smallWidth, &smallHeight);
    EXPECT_GT(largeWidth, smallWidth);
    EXPECT_EQ(U8(CellText(list->Handle(), 0, 0)), "one.txt");
}

// The row at the top of the details view is the same item after a sort: the view scrolls with it.
TEST_F(DetailsView, TheTopRowStaysWithItsItemAcrossASort) {
    // Sizes that run against the names, so the size order turns the rows around.
    for (int i = 0; i < 200; ++i) {
        wchar_t name[32];
        swprintf(name, 32, L"f%03d.dat", i);
        files.AddFile(name, std::string(size_t(200 - i), 'x'));
    }
    Show(files.Root());
    HWND window = list->Handle();
    ASSERT_EQ(list->ItemCount(), 200);
    RECT row{};
    ASSERT_TRUE(ListView_GetItemRect(window, 0, &row, LVIR_BOUNDS));
    ListView_Scroll(window, 0, 50 * (row.bottom - row.top));
    ASSERT_TRUE(PumpUntilQuiet());
    const int top = ListView_GetTopIndex(window);
    ASSERT_GT(top, 0) << "the view did not scroll";
    const std::wstring topName = list->ItemName(top);
    Sort(ColumnTitled(L"Size"), false);
    ASSERT_NE(list->ItemName(top), topName) << "the sort left the row in place: the test shows nothing";
    EXPECT_EQ(list->ItemName(ListView_GetTopIndex(window)), topName);
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

} // namespace
