// The list's rows as a model, without a window: the items kept from one reading of a folder (a
// selection, the focused row) are found among the rows of the next one, by the folder's own comparison,
// whatever has changed on the disk meanwhile and in whatever order the rows are shown; what is kept of
// an item stays with the item when the order changes.
#include "support/ShellFixture.h"

#include "core/shell_folder.h"
#include "list/list_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace shell_fixture;

namespace {

class ListRowsOfAFolder : public ::testing::Test {
protected:
    // The folder read whole into rows, folders first, each kind in the folder's order.
    ListRows Read() {
        folder = TShellFolder::FromPidl(PidlOf(files.Root()));
        FolderListing listing(*folder, nullptr, FolderListing::Options{});
        while (!listing.Step(std::numeric_limits<double>::infinity())) {}
        ListRows rows;
        rows.Assign(listing.TakeFolders(), listing.TakeFiles(), true);
        return rows;
    }
    std::wstring Name(const ListRows& rows, int row) const {
        return NameOf(folder->ShellFolder(), rows.Child(row), SHGDN_INFOLDER | SHGDN_FORPARSING);
    }
    int RowNamed(const ListRows& rows, const std::wstring& name) const {
        for (int row = 0; row < rows.Count(); ++row)
            if (Name(rows, row) == name) return row;
        return -1;
    }
    int Find(const ListRows& rows, const ChildPidl& kept) const {
        IShellFolder* shell = folder->ShellFolder();
        return rows.Find(kept.get(),
                         [shell](PCUITEMID_CHILD a, PCUITEMID_CHILD b) { return CompareItems(shell, a, b); });
    }

    TempTree files;
    std::unique_ptr<TShellFolder> folder;
};

TEST_F(ListRowsOfAFolder, FindTheItemsKeptFromTheLastReadingAmongTheNewRows) {
    struct Case {
        const char* what;
        std::wstring kept;
        std::function<void(const TempTree&)> meanwhile;
        bool found;
    };
    const Case cases[] = {
        {"a file still there", L"b.txt", [](const TempTree&) {}, true},
        {"a folder still there", L"Folder B", [](const TempTree&) {}, true},
        {"a file written to meanwhile (its size and time in its identifier change)", L"b.txt",
         [](const TempTree& tree) {
             DeleteFileW(tree.Path(L"b.txt").c_str());
             tree.AddFile(L"b.txt", std::string(5000, 'y'));
         },
         true},
        {"a file with new ones before it", L"m.txt",
         [](const TempTree& tree) {
             for (const wchar_t* name : {L"a1.txt", L"a2.txt", L"A Folder"}) tree.AddFile(name);
         },
         true},
        {"a file deleted", L"c.txt", [](const TempTree& tree) { DeleteFileW(tree.Path(L"c.txt").c_str()); },
         false},
        {"a file renamed", L"d.txt",
         [](const TempTree& tree) { MoveFileW(tree.Path(L"d.txt").c_str(), tree.Path(L"e.txt").c_str()); },
         false},
        {"a folder removed", L"Folder C",
         [](const TempTree& tree) { TempTree::RemoveAll(tree.Path(L"Folder C")); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const wchar_t* name : {L"Folder B", L"Folder C"}) files.AddFolder(name);
        for (const wchar_t* name : {L"b.txt", L"c.txt", L"d.txt", L"m.txt"}) files.AddFile(name, "x");
        const ListRows before = Read();
        const int row = RowNamed(before, c.kept);
        ASSERT_GE(row, 0);
        const ChildPidl kept = before.ChildPidlAt(row);
        c.meanwhile(files);
        const ListRows after = Read();
        const int found = Find(after, kept);
        if (c.found) {
            ASSERT_GE(found, 0) << "the item kept is not found";
            EXPECT_EQ(U8(Name(after, found)), U8(c.kept));
        } else {
            EXPECT_EQ(found, -1) << U8(Name(after, found));
        }
        for (const DiskEntry& entry : EntriesOnDisk(files.Root()))
            TempTree::RemoveAll(files.Path(entry.name));
    }
}

TEST_F(ListRowsOfAFolder, AnOtherOrderMovesTheRowsAndWhatIsKeptOfEachItemStaysWithIt) {
    for (const wchar_t* name : {L"Folder", L"a.txt", L"b.txt", L"c.txt"})
        (std::wstring(name).find(L'.') == std::wstring::npos) ? files.AddFolder(name) : files.AddFile(name);
    ListRows rows = Read();
    ASSERT_EQ(rows.Count(), 4);
    ASSERT_EQ(rows.FolderCount(), 1);
    const std::vector<std::wstring> named{Name(rows, 0), Name(rows, 1), Name(rows, 2), Name(rows, 3)};
    for (int row = 0; row < rows.Count(); ++row) {
        rows.KeepName(row, L"name of " + named[size_t(row)]);
        rows.KeepIcon(row, row * 10);
    }
    const ChildPidl kept = rows.ChildPidlAt(2);
    rows.SetOrder({3, 2, 1, 0}); // the last first, as a details view sorted the other way would show them
    for (int row = 0; row < rows.Count(); ++row) {
        SCOPED_TRACE(row);
        const int was = 3 - row;
        EXPECT_EQ(U8(Name(rows, row)), U8(named[size_t(was)]));
        ASSERT_NE(rows.Name(row), nullptr);
        EXPECT_EQ(U8(*rows.Name(row)), U8(L"name of " + named[size_t(was)]));
        EXPECT_EQ(rows.Icon(row), was * 10);
        EXPECT_EQ(rows.IsFolder(row), was == 0);
        EXPECT_EQ(rows.RowOf(rows.ItemAt(row)), row);
    }
    EXPECT_EQ(Find(rows, kept), 1) << "the item is found in the row that now shows it";
    // Renamed in place, an item forgets what was kept of it, and only it.
    PCUITEMID_CHILD other = rows.Child(0);
    rows.Rename(1, rows.ChildPidlAt(1));
    EXPECT_EQ(rows.Name(1), nullptr);
    EXPECT_FALSE(rows.Icon(1).has_value());
    EXPECT_NE(rows.Name(0), nullptr);
    EXPECT_EQ(rows.Child(0), other) << "another row's identifier moved when one was renamed";
    // Back in the items' own order, each row shows its own item again.
    rows.SetOrder({0, 1, 2, 3});
    for (int row = 0; row < rows.Count(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(U8(Name(rows, row)), U8(named[size_t(row)]));
        EXPECT_EQ(rows.ItemAt(row), ListRows::Item(row));
        EXPECT_EQ(rows.RowOf(ListRows::Item(row)), row);
    }
    EXPECT_THROW(rows.ItemAt(rows.Count()), std::out_of_range);
}

} // namespace
