// The folders that a whole listing of a directory found, taken by a node of that folder instead of
// reading the directory again while the directory is unchanged: proved by a folder made behind the
// listing's back with the directory's write time put back, which a node that takes the kept folders
// does not show. Anything else reads the disk: a directory written since, one written just before it
// was listed, another choice of hidden folders, a reading that does not take them (F5's), a second node.
#include "support/ShellFixture.h"

#include "core/shell_folder.h"
#include "reading/child_folder_reader.h"
#include "reading/folder_listing.h"
#include "reading/kept_folders.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace shell_fixture;

namespace {

const double kNoDeadline = std::numeric_limits<double>::infinity();

// The list's whole listing of the folder, its folders kept as the list keeps them.
void ListAndKeep(KeptFolders& kept, const std::wstring& path, bool withHidden) {
    std::unique_ptr<TShellFolder> folder = TShellFolder::FromPidl(PidlOf(path));
    FolderListing::Options options;
    options.types = otFolders | otNonFolders | (withHidden ? otHidden : 0);
    FolderListing listing(*folder, nullptr, options);
    while (!listing.Step(kNoDeadline)) {} // binding is a step of its own
    listing.KeepFolders(kept);
}

// The folders a node's reading gives, by name.
std::vector<std::wstring> NodeFolders(KeptFolders& kept, const std::wstring& path, bool withHidden,
                                      bool takesKept) {
    std::unique_ptr<TShellFolder> folder = TShellFolder::FromPidl(PidlOf(path));
    ChildFolderReader reader(*folder, nullptr, withHidden, takesKept ? &kept : nullptr);
    EXPECT_TRUE(reader.Step(kNoDeadline));
    reader.TakeFolders();
    return reader.TakePlainNames();
}

using Names = std::vector<std::wstring>;

TEST(KeptFolders, ANodeTakesWhatTheListingFoundOnlyWhileTheDirectoryIsUnchanged) {
    TempTree tree;
    tree.AddFolder(L"a");
    tree.AddFolder(L"b");
    tree.AddFolder(L"hidden", true);
    tree.AddFile(L"file.txt", "x");
    const std::wstring root = tree.Root();
    const FILETIME old = HourAgo();
    KeptFolders kept;
    ASSERT_TRUE(SetWriteTime(root, old));

    // Unchanged: the node takes the kept folders (the one made behind the listing's back, with the
    // write time put back, is not among them), once; the next node reads the disk.
    ListAndKeep(kept, root, false);
    tree.AddFolder(L"c");
    ASSERT_TRUE(SetWriteTime(root, old));
    EXPECT_EQ(NodeFolders(kept, root, false, true), (Names{L"a", L"b"}));
    EXPECT_EQ(NodeFolders(kept, root, false, true), (Names{L"a", L"b", L"c"}));

    // A reading that does not take them (F5's) reads the disk; a node still takes them after it.
    ListAndKeep(kept, root, false);
    tree.AddFolder(L"d");
    ASSERT_TRUE(SetWriteTime(root, old));
    EXPECT_EQ(NodeFolders(kept, root, false, false), (Names{L"a", L"b", L"c", L"d"}));
    EXPECT_EQ(NodeFolders(kept, root, false, true), (Names{L"a", L"b", L"c"}));

    // Written since (a folder made, the time left as it is): the disk is read.
    ListAndKeep(kept, root, false);
    tree.AddFolder(L"e");
    EXPECT_EQ(NodeFolders(kept, root, false, true), (Names{L"a", L"b", L"c", L"d", L"e"}));

    // Kept without the hidden folders, asked with them: the disk is read.
    ASSERT_TRUE(SetWriteTime(root, old));
    ListAndKeep(kept, root, false);
    tree.AddFolder(L"f");
    ASSERT_TRUE(SetWriteTime(root, old));
    EXPECT_EQ(NodeFolders(kept, root, true, true), (Names{L"a", L"b", L"c", L"d", L"e", L"f", L"hidden"}));

    // Written just before the listing began: nothing is kept, since a change within the same step of a
    // coarse clock would leave the write time as it was.
    tree.AddFolder(L"g");
    const FILETIME justBefore = WriteTimeOf(root);
    ListAndKeep(kept, root, false);
    tree.AddFolder(L"h");
    ASSERT_TRUE(SetWriteTime(root, justBefore));
    EXPECT_EQ(NodeFolders(kept, root, false, true), (Names{L"a", L"b", L"c", L"d", L"e", L"f", L"g", L"h"}));
}

} // namespace
