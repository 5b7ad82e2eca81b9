// A folder's listing without a window: the items come out the same, in the same order and with the same
// records, whether a step may take no time at all or as long as it likes; each kind asked for, hidden
// ones only when asked, and the record of an entry as the directory holds it.
#include "support/ShellFixture.h"

#include "core/shell_folder.h"
#include "reading/folder_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace shell_fixture;

namespace {

// The outcome of one listing: names, records and child items collected for comparison, with
// folders before files in `sizes` and `attributes`.
struct Read {
    // Kept alive so the cloned child items can still be compared and named through its shell
    // folder after the listing is gone.
    std::unique_ptr<TShellFolder> folder;
    // Clones of the listed children, for the CompareIDs checks made after the listing is
    // destroyed.
    std::vector<ChildPidl> folderItems, fileItems;
    std::vector<std::wstring> folders, files;
    // One entry per item, folders first and then files, so file i sits at index folders.size() +
    // i.
    std::vector<uint64_t> sizes;
    std::vector<uint32_t> attributes;
    // Counts every call to Step, including the one that returns true, so one uninterrupted listing
    // counts 1.
    int steps = 0;
    // What the listing reported through SortsByKeys once it was done.
    bool byKeys = false;
};

// Lists the folder, each step given `stepMs` (0: the deadline is past before it starts).
Read ListFolder(const std::wstring& path, const FolderListing::Options& options, double stepMs) {
    Read read;
    read.folder = TShellFolder::FromPidl(PidlOf(path));
    FolderListing listing(*read.folder, nullptr, options);
    // Each Step gets an absolute deadline, the slice clock now plus `stepMs`; infinity is passed
    // unchanged. With 0, every step after the first is cut short. Step returns true once the
    // listing is finished.
    for (bool done = false; !done; ++read.steps)
        done = listing.Step(stepMs == std::numeric_limits<double>::infinity() ? stepMs
                                                                              : SliceClockMs() + stepMs);
    read.byKeys = listing.SortsByKeys();
    // Appends each item's parsing name and record in the listing's order, so `sizes` and
    // `attributes` line up with `folders` followed by `files`.
    auto names = [&](const ListedItems& items, std::vector<std::wstring>& out, std::vector<ChildPidl>& kept) {
        for (size_t i = 0; i < items.Size(); ++i) {
            out.push_back(NameOf(listing.Folder(), items.Child(i), SHGDN_INFOLDER | SHGDN_FORPARSING));
            read.sizes.push_back(items.Record(i).size);
            read.attributes.push_back(items.Record(i).attributes);
            kept.push_back(ChildPidl::CloneOf(items.Child(i)));
        }
    };
    // Folders must be taken before files, because `sizes` and `attributes` are indexed in that
    // order.
    names(listing.TakeFolders(), read.folders, read.folderItems);
    names(listing.TakeFiles(), read.files, read.fileItems);
    return read;
}

TEST(FolderListing, ReadsTheSameItemsInTheSameOrderWhateverAStepMayTake) {
    TempTree files;
    AddNamesThatSortHard(files);
    // File i holds i bytes (0 to 399), so a record matched to the wrong item shows up as a size
    // mismatch.
    for (int i = 0; i < 400; ++i)
        files.AddFile(L"bulk " + std::to_wstring(i) + L".txt", std::string(size_t(i), 'x'));
    struct Case {
        const char* what;
        FolderListing::Options options;
    };
    const Case cases[] = {
        {"folders and files, sorted (the list's)", {.types = otFolders | otNonFolders, .sorted = true}},
        {"folders and files as read", {.types = otFolders | otNonFolders, .sorted = false}},
        {"folders only", {.types = otFolders}},
        {"folders and hidden ones, as the tree reads them",
         {.types = otFolders | otHidden,
          .bindAlone = false,
          .kindsAsAsked = true,
          .operation = L"Listing the folders of"}},
        {"files and hidden ones", {.types = otNonFolders | otHidden}},
    };
    const double forever = std::numeric_limits<double>::infinity();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same folder and options, read once in a single step and once with each step given no
        // time.
        const Read whole = ListFolder(files.Root(), c.options, forever);
        const Read sliced = ListFolder(files.Root(), c.options, 0);
        EXPECT_EQ(whole.folders, sliced.folders);
        EXPECT_EQ(whole.files, sliced.files);
        EXPECT_EQ(whole.sizes, sliced.sizes);
        EXPECT_EQ(whole.attributes, sliced.attributes);
        // With an infinite deadline the listing should need fewer calls. If the sliced read needs
        // no more calls, no step was interrupted, and the equality checks above prove nothing.
        EXPECT_GT(sliced.steps, whole.steps) << "no step was cut short";
        EXPECT_EQ(whole.folders.empty(), !(c.options.types & otFolders));
        EXPECT_EQ(whole.files.empty(), !(c.options.types & otNonFolders));
        // What the directory holds, kind by kind.
        std::vector<std::wstring> onDisk[2];
        // onDisk[0] holds the folders and onDisk[1] the files. Hidden entries count only when
        // otHidden is asked for.
        for (const DiskEntry& entry : EntriesOnDisk(files.Root()))
            if (!entry.hidden || (c.options.types & otHidden))
                onDisk[entry.folder ? 0 : 1].push_back(entry.name);
        EXPECT_EQ(whole.folders.size(), (c.options.types & otFolders) ? onDisk[0].size() : 0u);
        EXPECT_EQ(whole.files.size(), (c.options.types & otNonFolders) ? onDisk[1].size() : 0u);
        // Each adjacent pair must compare as less than or equal; equal names may appear in either
        // order here.
        if (c.options.sorted) {
            // In the folder's own order, as the shell compares.
            IShellFolder* folder = whole.folder->ShellFolder();
            for (const std::vector<ChildPidl>* items : {&whole.folderItems, &whole.fileItems})
                for (size_t i = 1; i < items->size(); ++i)
                    EXPECT_LE(CompareItems(folder, (*items)[i - 1].get(), (*items)[i].get()), 0)
                        << "at " << i;
        }
    }
}

// Sorted by the names' keys, the items come out exactly as a stable sort by the folder's CompareIDs puts
// them, from the order the directory gives them in: the ties too (names the folder finds equal, such as
// the two CJK names it compares as "???????").
TEST(FolderListing, SortsInTheOrderOfAStableSortByTheFoldersCompareIDs) {
    TempTree files;
    AddNamesThatSortHard(files);
    for (const wchar_t* name : {L"a2.txt", L"a10.txt", L"A02.txt", L"r\u00e9sum\u00e9.doc", L"Resume.doc",
                                L"res-ume", L"a'b", L"(a)", L"\u00df.txt", L"ss.txt", L"\u0153uvre",
                                L"\u65e5\u672c.txt", L"\u03b1.txt", L"~tilde", L"_under"})
        files.AddFile(name, "x");
    for (const wchar_t* name : {L"a2", L"A10", L"\u00c6sop", L"aesop2", L"\u4e2d\u6587"})
        files.AddFolder(name);
    // 7919 shares no factor with 300, so i*7919 % 300 visits each of 0..299 once, out of order
    // (i=1 gives "bulk 119.txt").
    for (int i = 0; i < 300; ++i) files.AddFile(L"bulk " + std::to_wstring(i * 7919 % 300) + L".txt", "x");
    const double forever = std::numeric_limits<double>::infinity();
    const FolderListing::Options asRead{.types = otFolders | otNonFolders | otHidden, .sorted = false};
    FolderListing::Options sorted = asRead;
    sorted.sorted = true;
    // An unsorted read gives the directory's own order, which the stable sort below keeps among
    // ties.
    const Read read = ListFolder(files.Root(), asRead, forever);
    IShellFolder* folder = read.folder->ShellFolder();
    auto stableSorted = [&](const std::vector<ChildPidl>& items) {
        std::vector<size_t> order(items.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        // Sorting indices with a strict less-than keeps pairs the folder finds equal in the order
        // the directory gave them.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return CompareItems(folder, items[a].get(), items[b].get()) < 0;
        });
        std::vector<std::wstring> names;
        for (size_t i : order)
            names.push_back(NameOf(folder, items[i].get(), SHGDN_INFOLDER | SHGDN_FORPARSING));
        return names;
    };
    const std::vector<std::wstring> folders = stableSorted(read.folderItems),
                                    fileNames = stableSorted(read.fileItems);
    // The keyed sort must give the same result whether the listing runs in one step or in the
    // shortest possible steps.
    for (double stepMs : {forever, 0.0}) {
        SCOPED_TRACE(stepMs == 0 ? "in the shortest steps" : "in one step");
        const Read listed = ListFolder(files.Root(), sorted, stepMs);
        EXPECT_TRUE(listed.byKeys) << "sorted by a CompareIDs call per pair";
        EXPECT_EQ(listed.folders, folders);
        EXPECT_EQ(listed.files, fileNames);
    }
}

TEST(FolderListing, KeepsWhatTheDirectorySaysOfEachEntry) {
    TempTree files;
    files.AddFolder(L"sub");
    files.AddFile(L"ten.txt", std::string(10, 'x'));
    files.AddFile(L"empty.txt");
    files.AddFile(L"hidden.txt", "abc", true);
    // Read in the shortest steps, so the records must survive being carried across slices.
    const Read read = ListFolder(files.Root(), {.types = otFolders | otNonFolders | otHidden}, 0);
    ASSERT_EQ(read.folders, std::vector<std::wstring>{L"sub"});
    ASSERT_EQ(read.files.size(), 3u);
    EXPECT_TRUE(read.attributes[0] & FILE_ATTRIBUTE_DIRECTORY);
    for (size_t i = 0; i < read.files.size(); ++i) {
        SCOPED_TRACE(U8(read.files[i]));
        // The only folder, "sub", holds records index 0, so file i is at 1 + i.
        const size_t at = 1 + i;
        EXPECT_FALSE(read.attributes[at] & FILE_ATTRIBUTE_DIRECTORY);
        // The file order is not fixed here, so the expected size is chosen by name: 10 for
        // ten.txt, 3 for hidden.txt's "abc", and 0 for empty.txt.
        const uint64_t size = read.files[i] == L"ten.txt" ? 10 : read.files[i] == L"hidden.txt" ? 3 : 0;
        EXPECT_EQ(read.sizes[at], size);
        EXPECT_EQ((read.attributes[at] & FILE_ATTRIBUTE_HIDDEN) != 0, read.files[i] == L"hidden.txt");
    }
}

} // namespace
