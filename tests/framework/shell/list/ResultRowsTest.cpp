// A search's results as the list's rows, without a window: results that come in batches are put where
// the order chosen puts them, so that the rows shown are always the order a sort of them all gives;
// every row keeps its own folder; a rename keeps the row; the items no longer on the disk go. And what
// the search bar says of a search.
#include "support/ShellFixture.h"

#include "list/result_rows.h"
#include "search/search_status.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace shell_fixture;

namespace {

struct Found {
    std::wstring folder, name;
    bool isFolder;
    uint64_t size, written;
};

FoundItems Batch(const std::vector<Found>& items) {
    FoundItems batch;
    for (const Found& item : items) {
        batch.AddFolder(item.folder);
        batch.Add(item.name, item.isFolder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE, item.size,
                  item.written);
    }
    return batch;
}

std::vector<std::wstring> Shown(const ResultRows& rows, const std::vector<ResultRows::Item>& order) {
    std::vector<std::wstring> shown;
    for (ResultRows::Item item : order) shown.push_back(rows.PathOf(item));
    return shown;
}

// Three batches as a walk brings them: a folder's items, then its subfolders', files and folders mixed,
// names of one text in many folders and of other cases.
const std::vector<std::vector<Found>> kBatches = {
    {{L"C:\\w", L"report.txt", false, 300, 5},
     {L"C:\\w", L"Reports", true, 0, 9},
     {L"C:\\w", L"a-report.log", false, 10, 7}},
    {{L"C:\\w\\b", L"report.txt", false, 20, 1},
     {L"C:\\w\\b", L"REPORT2.txt", false, 300, 8},
     {L"C:\\w\\a", L"report.txt", false, 5, 3}},
    {{L"C:\\w\\a\\deep", L"reports-2", true, 0, 2}, {L"C:\\w\\a", L"b-report.doc", false, 7000, 4}},
};

TEST(ResultRows, RowsThatArriveGoWhereTheOrderChosenPutsThem) {
    struct Case {
        const char* what;
        size_t column;
        bool descending;
        std::vector<std::wstring> expected;
    };
    const Case cases[] = {
        {"by name: folders first, a name's rows in their folders' order",
         ResultRows::Name,
         false,
         {L"C:\\w\\Reports", L"C:\\w\\a\\deep\\reports-2", L"C:\\w\\a-report.log", L"C:\\w\\a\\b-report.doc",
          L"C:\\w\\report.txt", L"C:\\w\\a\\report.txt", L"C:\\w\\b\\report.txt", L"C:\\w\\b\\REPORT2.txt"}},
        {"by name, reversed",
         ResultRows::Name,
         true,
         {L"C:\\w\\a\\deep\\reports-2", L"C:\\w\\Reports", L"C:\\w\\b\\REPORT2.txt", L"C:\\w\\b\\report.txt",
          L"C:\\w\\a\\report.txt", L"C:\\w\\report.txt", L"C:\\w\\a\\b-report.doc", L"C:\\w\\a-report.log"}},
        {"by size, the same sizes in name order",
         ResultRows::Size,
         false,
         {L"C:\\w\\Reports", L"C:\\w\\a\\deep\\reports-2", L"C:\\w\\a\\report.txt", L"C:\\w\\a-report.log",
          L"C:\\w\\b\\report.txt", L"C:\\w\\report.txt", L"C:\\w\\b\\REPORT2.txt",
          L"C:\\w\\a\\b-report.doc"}},
        {"by size, reversed: the same sizes still in name order",
         ResultRows::Size,
         true,
         {L"C:\\w\\Reports", L"C:\\w\\a\\deep\\reports-2", L"C:\\w\\a\\b-report.doc", L"C:\\w\\report.txt",
          L"C:\\w\\b\\REPORT2.txt", L"C:\\w\\b\\report.txt", L"C:\\w\\a-report.log",
          L"C:\\w\\a\\report.txt"}},
        {"by folder",
         ResultRows::Folder,
         false,
         {L"C:\\w\\Reports", L"C:\\w\\a\\deep\\reports-2", L"C:\\w\\a-report.log", L"C:\\w\\report.txt",
          L"C:\\w\\a\\b-report.doc", L"C:\\w\\a\\report.txt", L"C:\\w\\b\\report.txt",
          L"C:\\w\\b\\REPORT2.txt"}},
        {"by date",
         ResultRows::Written,
         false,
         {L"C:\\w\\a\\deep\\reports-2", L"C:\\w\\Reports", L"C:\\w\\b\\report.txt", L"C:\\w\\a\\report.txt",
          L"C:\\w\\a\\b-report.doc", L"C:\\w\\report.txt", L"C:\\w\\a-report.log", L"C:\\w\\b\\REPORT2.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResultRows rows;
        std::vector<ResultRows::Item> order;
        for (const std::vector<Found>& batch : kBatches) {
            const ResultRows::Item first = ResultRows::Item(rows.Count());
            rows.Append(Batch(batch));
            order = rows.Merged(order, first, c.column, c.descending);
            // After each batch the rows are what a sort of all that came gives, not the walk's order.
            EXPECT_EQ(Shown(rows, order), Shown(rows, rows.Ordered(c.column, c.descending)));
        }
        std::vector<std::string> shown, expected;
        for (const std::wstring& path : Shown(rows, order)) shown.push_back(U8(path));
        for (const std::wstring& path : c.expected) expected.push_back(U8(path));
        EXPECT_EQ(shown, expected);
    }
}

TEST(ResultRows, EachRowKeepsItsOwnFolderAndItsNameWhenRenamed) {
    ResultRows rows;
    for (const std::vector<Found>& batch : kBatches) rows.Append(Batch(batch));
    const ListedItems listed = rows.Listed();
    ASSERT_EQ(listed.Size(), rows.Count());
    for (ResultRows::Item item = 0; item < rows.Count(); ++item) {
        EXPECT_TRUE(ILIsEmpty(listed.Child(item))) << "a result's identifier is made when a command needs it";
        EXPECT_EQ(rows.Text(item, ResultRows::Folder), rows.FolderOf(item));
        EXPECT_EQ(rows.PathOf(item), rows.FolderOf(item) + L"\\" + rows.NameOf(item));
        EXPECT_EQ(rows.Text(item, ResultRows::Size).empty(), rows.IsFolder(item)) << "a folder has no size";
        EXPECT_EQ((listed.Record(item).attributes & FILE_ATTRIBUTE_DIRECTORY) != 0, rows.IsFolder(item));
    }
    // The three "report.txt" of three folders are three rows, each with its folder.
    EXPECT_EQ(U8(rows.PathOf(0)), "C:\\w\\report.txt");
    EXPECT_EQ(U8(rows.PathOf(3)), "C:\\w\\b\\report.txt");
    EXPECT_EQ(U8(rows.PathOf(5)), "C:\\w\\a\\report.txt");
    rows.Rename(3, L"renamed.txt");
    EXPECT_EQ(U8(rows.PathOf(3)), "C:\\w\\b\\renamed.txt");
    EXPECT_EQ(U8(rows.PathOf(0)), "C:\\w\\report.txt") << "the same name in another folder stays";
    EXPECT_EQ(U8(rows.Text(3, ResultRows::Name)), "renamed.txt");
}

TEST(ResultRows, ResultsNoLongerOnTheDiskGo) {
    TempTree files;
    files.AddFolder(L"sub");
    files.AddFile(L"kept.txt");
    files.AddFile(L"sub\\gone.txt");
    files.AddFile(L"sub\\renamed-away.txt");
    files.AddFolder(L"sub\\deeper");
    files.AddFile(L"sub\\deeper\\gone-too.txt");
    files.AddFile(L"root-gone.txt");
    ResultRows rows;
    rows.Append(Batch({{files.Root(), L"kept.txt", false, 0, 0},
                       {files.Root(), L"root-gone.txt", false, 0, 0},
                       {files.Path(L"sub"), L"gone.txt", false, 0, 0},
                       {files.Path(L"sub"), L"renamed-away.txt", false, 0, 0},
                       {files.Path(L"sub\\deeper"), L"gone-too.txt", false, 0, 0},
                       {files.Root(), L"sub", true, 0, 0}}));
    EXPECT_FALSE(rows.DropGone()) << "all are there";
    ASSERT_TRUE(DeleteFileW(files.Path(L"sub\\gone.txt").c_str()));
    ASSERT_TRUE(MoveFileW(files.Path(L"sub\\renamed-away.txt").c_str(), files.Path(L"sub\\new.txt").c_str()));
    ASSERT_TRUE(DeleteFileW(files.Path(L"sub\\deeper\\gone-too.txt").c_str()));
    ASSERT_TRUE(DeleteFileW(files.Path(L"root-gone.txt").c_str()));
    auto left = [&] {
        std::vector<std::string> names;
        for (ResultRows::Item item = 0; item < rows.Count(); ++item) names.push_back(U8(rows.NameOf(item)));
        return names;
    };
    // A command changed "sub" (its path in another case, with a trailing backslash): what is in it or
    // below it is looked for, the rest is left as it is.
    std::wstring changed = files.Path(L"SUB\\");
    const std::vector<std::wstring> folders{changed};
    EXPECT_TRUE(rows.DropGone(&folders));
    EXPECT_EQ(left(), (std::vector<std::string>{"kept.txt", "root-gone.txt", "sub"}));
    EXPECT_TRUE(rows.DropGone());
    EXPECT_EQ(left(), (std::vector<std::string>{"kept.txt", "sub"}));
}

TEST(SearchStatus, SaysHowManyWereFoundAndTheFoldersSkippedOnce) {
    struct Case {
        size_t found;
        bool running;
        size_t skipped;
        bool cancelled;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {0, true, 0, false, L"Searching\u2026 0 found"},
        {1234, true, 3, false, L"Searching\u2026 1,234 found"}, // the folders skipped are told at the end
        {0, false, 0, false, L"0 found"},
        {1234567, false, 0, false, L"1,234,567 found"},
        {12, false, 1, false, L"12 found; 1 folder could not be read"},
        {12, false, 1500, false, L"12 found; 1,500 folders could not be read"},
        {7, false, 0, true, L"7 found (stopped)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(U8(SearchStatusText(c.found, c.running, c.skipped, c.cancelled)), U8(c.expected));
}

} // namespace
