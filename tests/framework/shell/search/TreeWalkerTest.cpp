// The walk below a folder on a tree of its own: hidden entries (and what is below a hidden folder) left
// out unless asked for, a link to a folder above met once and never followed, a folder that refuses its
// reading and one removed while the walk goes on passed over and counted, each entry met once, a path past
// MAX_PATH read in the \\?\ form, and a cancel seen between the entries of one folder.
#include "SearchTreeFixture.h"

#include "search/tree_walker.h"
#include "support/ShellFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <string>
#include <vector>

using namespace shell_fixture;
using namespace search_fixture;

namespace {

std::set<std::wstring> AsSet(const std::vector<std::wstring>& entries) {
    return {entries.begin(), entries.end()};
}

TEST(TreeWalker, LeavesOutHiddenFollowsNoLinkAndPassesOverWhatCannotBeRead) {
    TempTree tree;
    tree.AddFolder(L"a");
    tree.AddFile(L"a\\one.txt", "1");
    tree.AddFolder(L"a\\deep");
    tree.AddFile(L"a\\deep\\two.log", "22");
    tree.AddFile(L"hidden.txt", "x", true);
    tree.AddFile(L".dotfile", "x"); // hidden under Wine by its name
    tree.AddFolder(L"Hidden Folder", true);
    tree.AddFile(L"Hidden Folder\\inside.txt", "x");
    tree.AddFolder(L"refused");
    tree.AddFile(L"refused\\never.txt", "x");
    tree.AddFolder(L"gone");
    tree.AddFile(L"gone\\never.txt", "x");
    const bool linked = MakeFolderLink(tree.Path(L"a\\deep\\up"), L"../..");
    const std::wstring refused = tree.Path(L"refused"), gone = tree.Path(L"gone");

    // The folder "gone" is removed after the root's listing named it, just before its own reading.
    FaultScope faults([&](ShellCall call, const std::wstring& path) -> HRESULT {
        if (call != ShellCall::Enumerate) return S_OK;
        if (path == gone) TempTree::RemoveAll(gone);
        return path == refused ? HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED) : S_OK;
    });
    Met met(tree.Root());
    const WalkCounts counts = WalkBelow(tree.Root(), met);

    std::set<std::wstring> expected{L"a",       L"a\\one.txt", L"a\\deep", L"a\\deep\\two.log",
                                    L"refused", L"gone"};
    if (linked) expected.insert(L"a\\deep\\up");
    EXPECT_EQ(AsSet(met.entries), expected);
    EXPECT_EQ(met.entries.size(), expected.size()) << "an entry met twice";
    if (linked) {
        EXPECT_EQ(met.links, std::set<std::wstring>{L"a\\deep\\up"});
    } else {
        ADD_FAILURE() << "no link could be made here";
    }
    // The nearest first: the root's entries before what is below them.
    EXPECT_LT(std::find(met.entries.begin(), met.entries.end(), L"gone") - met.entries.begin(),
              std::find(met.entries.begin(), met.entries.end(), L"a\\one.txt") - met.entries.begin());

    EXPECT_EQ(counts.skipped, 2u);
    EXPECT_EQ(counts.foldersRead, 3u); // the root, a, a\deep
    EXPECT_FALSE(counts.cancelled);
    EXPECT_TRUE(counts.firstSkippedPath == refused || counts.firstSkippedPath == gone)
        << U8(counts.firstSkippedPath);
    EXPECT_TRUE(counts.firstSkipped == HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED) ||
                counts.firstSkipped == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));

    // Shown as the list can show them, the hidden entries are met and their folders walked; a root
    // named with a trailing backslash names its entries' folder as without one.
    WalkOptions withHidden;
    withHidden.withHidden = true;
    Met all(tree.Root());
    WalkBelow(tree.Root() + L"\\", all, withHidden);
    for (const wchar_t* hidden : {L"hidden.txt", L".dotfile", L"Hidden Folder", L"Hidden Folder\\inside.txt"})
        expected.insert(hidden);
    expected.erase(L"gone");
    EXPECT_EQ(AsSet(all.entries), expected);
}

TEST(TreeWalker, ReadsFoldersPastMaxPath) {
    TempTree tree;
    std::wstring relative;
    for (int depth = 0; depth < 6; ++depth) {
        relative += (relative.empty() ? L"" : L"\\") + std::wstring(60, wchar_t(L'a' + depth));
        ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + tree.Path(relative)).c_str(), nullptr));
    }
    ASSERT_GT(tree.Path(relative).size(), size_t(MAX_PATH));
    const std::wstring file = L"\\\\?\\" + tree.Path(relative + L"\\far.txt");
    HANDLE made = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(made, INVALID_HANDLE_VALUE);
    CloseHandle(made);

    Met met(tree.Root());
    const WalkCounts counts = WalkBelow(tree.Root(), met);
    EXPECT_EQ(counts.skipped, 0u);
    EXPECT_EQ(met.entries.size(), 7u);
    EXPECT_EQ(met.entries.back(), relative + L"\\far.txt");
    // The tree removes itself by its short paths: the long ones go first.
    for (std::wstring path = L"\\\\?\\" + tree.Path(relative); path.size() > tree.Path(L"").size() + 70;
         path.erase(path.rfind(L'\\'))) {
        DeleteFileW((path + L"\\far.txt").c_str());
        RemoveDirectoryW(path.c_str());
    }
}

// A cancel set while one folder is read ends the walk at its next entry, not at the folder's end.
TEST(TreeWalker, StopsBetweenTheEntriesOfAFolder) {
    TempTree tree;
    for (int i = 0; i < 50; ++i) tree.AddFile(L"file" + std::to_wstring(i) + L".txt");
    tree.AddFolder(L"later");
    tree.AddFile(L"later\\never.txt");
    std::atomic<bool> cancel{false};
    struct CancelAtTen final : WalkVisitor {
        std::atomic<bool>& cancel;
        size_t met = 0;
        explicit CancelAtTen(std::atomic<bool>& flag) : cancel(flag) {}
        void Folder(const std::wstring&) override {}
        void Entry(std::wstring_view, const FolderEntries::Entry&) override {
            if (++met == 10) cancel = true;
        }
    } visitor(cancel);
    WalkOptions options;
    options.cancel = &cancel;
    const WalkCounts counts = WalkBelow(tree.Root(), visitor, options);
    EXPECT_TRUE(counts.cancelled);
    EXPECT_EQ(visitor.met, 10u);
    EXPECT_EQ(counts.skipped, 0u);
}

} // namespace
