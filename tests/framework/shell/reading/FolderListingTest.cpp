// A folder's listing without a window: the items come out the same, in the same order and with the same
// records, whether a step may take no time at all or as long as it likes; each kind asked for, hidden
// ones only when asked, and the record of an entry as the directory holds it.
#include "support/ShellFixture.h"

#include "core/shell_folder.h"
#include "reading/folder_listing.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace shell_fixture;

namespace {

struct Read {
    std::unique_ptr<TShellFolder> folder;
    std::vector<ChildPidl> folderItems, fileItems;
    std::vector<std::wstring> folders, files;
    std::vector<uint64_t> sizes;
    std::vector<uint32_t> attributes;
    int steps = 0;
};

// Lists the folder, each step given `stepMs` (0: the deadline is past before it starts).
Read ListFolder(const std::wstring& path, const FolderListing::Options& options, double stepMs) {
    Read read;
    read.folder = TShellFolder::FromPidl(PidlOf(path));
    FolderListing listing(*read.folder, nullptr, options);
    for (bool done = false; !done; ++read.steps)
        done = listing.Step(stepMs == std::numeric_limits<double>::infinity() ? stepMs
                                                                              : SliceClockMs() + stepMs);
    auto names = [&](std::vector<ListedItem> items, std::vector<std::wstring>& out,
                     std::vector<ChildPidl>& kept) {
        for (ListedItem& item : items) {
            out.push_back(NameOf(listing.Folder(), item.child.get(), SHGDN_INFOLDER | SHGDN_FORPARSING));
            read.sizes.push_back(item.record.size);
            read.attributes.push_back(item.record.attributes);
            kept.push_back(std::move(item.child));
        }
    };
    names(listing.TakeFolders(), read.folders, read.folderItems);
    names(listing.TakeFiles(), read.files, read.fileItems);
    return read;
}

TEST(FolderListing, ReadsTheSameItemsInTheSameOrderWhateverAStepMayTake) {
    TempTree files;
    AddNamesThatSortHard(files);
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
        const Read whole = ListFolder(files.Root(), c.options, forever);
        const Read sliced = ListFolder(files.Root(), c.options, 0);
        EXPECT_EQ(whole.folders, sliced.folders);
        EXPECT_EQ(whole.files, sliced.files);
        EXPECT_EQ(whole.sizes, sliced.sizes);
        EXPECT_EQ(whole.attributes, sliced.attributes);
        EXPECT_GT(sliced.steps, whole.steps) << "no step was cut short";
        EXPECT_EQ(whole.folders.empty(), !(c.options.types & otFolders));
        EXPECT_EQ(whole.files.empty(), !(c.options.types & otNonFolders));
        // What the directory holds, kind by kind.
        std::vector<std::wstring> onDisk[2];
        for (const DiskEntry& entry : EntriesOnDisk(files.Root()))
            if (!entry.hidden || (c.options.types & otHidden))
                onDisk[entry.folder ? 0 : 1].push_back(entry.name);
        EXPECT_EQ(whole.folders.size(), (c.options.types & otFolders) ? onDisk[0].size() : 0u);
        EXPECT_EQ(whole.files.size(), (c.options.types & otNonFolders) ? onDisk[1].size() : 0u);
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

TEST(FolderListing, KeepsWhatTheDirectorySaysOfEachEntry) {
    TempTree files;
    files.AddFolder(L"sub");
    files.AddFile(L"ten.txt", std::string(10, 'x'));
    files.AddFile(L"empty.txt");
    files.AddFile(L"hidden.txt", "abc", true);
    const Read read = ListFolder(files.Root(), {.types = otFolders | otNonFolders | otHidden}, 0);
    ASSERT_EQ(read.folders, std::vector<std::wstring>{L"sub"});
    ASSERT_EQ(read.files.size(), 3u);
    EXPECT_TRUE(read.attributes[0] & FILE_ATTRIBUTE_DIRECTORY);
    for (size_t i = 0; i < read.files.size(); ++i) {
        SCOPED_TRACE(U8(read.files[i]));
        const size_t at = 1 + i;
        EXPECT_FALSE(read.attributes[at] & FILE_ATTRIBUTE_DIRECTORY);
        const uint64_t size = read.files[i] == L"ten.txt" ? 10 : read.files[i] == L"hidden.txt" ? 3 : 0;
        EXPECT_EQ(read.sizes[at], size);
        EXPECT_EQ((read.attributes[at] & FILE_ATTRIBUTE_HIDDEN) != 0, read.files[i] == L"hidden.txt");
    }
}

} // namespace
