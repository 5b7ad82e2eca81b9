// A search on its own thread: the names that match below a folder, each with its folder and what the
// list shows of it, handed over in batches as they are found (the listener told once per batch taken),
// the count found as it runs, the folders that could not be read at the end, and a cancel that ends it
// while a folder is still being read.
#include "search/folder_search.h"
#include "support/ShellFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>

using namespace shell_fixture;

namespace {

TEST(FolderSearch, HandsOverEveryMatchWithWhatTheListShows) {
    TempTree tree;
    tree.AddFolder(L"Logs");
    tree.AddFolder(L"Logs\\old");
    tree.AddFile(L"Logs\\server.log", "12345");
    tree.AddFile(L"Logs\\old\\server-1.LOG", "1");
    tree.AddFile(L"Logs\\notes.txt", "x");
    tree.AddFile(L"catalog.txt", "x");
    tree.AddFile(L"hidden.log", "x", true);
    tree.AddFolder(L"refused");
    const std::wstring refused = tree.Path(L"refused");
    FaultScope faults([&](ShellCall, const std::wstring& path) {
        return path == refused ? HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED) : S_OK;
    });

    KeptNames kept;
    std::atomic<int> told{0}, finished{0};
    FoundItems items;
    std::unique_ptr<FolderSearch> search;
    search = FolderSearch::Start({tree.Root(), L"LOG"}, {[&] { ++told; }, [&] { ++finished; }}, &kept);
    ASSERT_TRUE(search->Wait(20000));
    search->TakeResults(items);
    EXPECT_EQ(finished.load(), 1);
    EXPECT_GE(told.load(), 1);

    // "Logs" (a folder), the two log files, "catalog.txt"; not the hidden one.
    std::map<std::wstring, size_t> byPath;
    for (size_t i = 0; i < items.Count(); ++i) byPath[items.PathOf(i)] = i;
    ASSERT_EQ(byPath.size(), 4u);
    ASSERT_EQ(items.Count(), 4u);
    EXPECT_EQ(search->Found(), 4u);
    const size_t folder = byPath.at(tree.Path(L"Logs")), file = byPath.at(tree.Path(L"Logs\\server.log"));
    EXPECT_TRUE(items.IsFolder(folder));
    EXPECT_EQ(items.FolderOf(folder), tree.Root());
    EXPECT_FALSE(items.IsFolder(file));
    EXPECT_EQ(items.FolderOf(file), tree.Path(L"Logs"));
    EXPECT_EQ(items.NameOf(file), L"server.log");
    EXPECT_EQ(items.SizeOf(file), 5u);
    const FILETIME written = WriteTimeOf(tree.Path(L"Logs\\server.log"));
    EXPECT_EQ(items.WrittenOf(file).dwLowDateTime, written.dwLowDateTime);
    EXPECT_EQ(items.WrittenOf(file).dwHighDateTime, written.dwHighDateTime);
    EXPECT_EQ(byPath.count(tree.Path(L"Logs\\old\\server-1.LOG")), 1u);
    EXPECT_EQ(byPath.count(tree.Path(L"catalog.txt")), 1u);

    EXPECT_EQ(search->Skipped(), 1u);
    std::wstring skipped;
    EXPECT_EQ(search->FirstSkipped(skipped), HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
    EXPECT_EQ(skipped, refused);
    EXPECT_FALSE(search->Cancelled());

    // A wildcard, as a new search: the whole name.
    search = FolderSearch::Start({tree.Root(), L"server-?.log"}, {}, &kept);
    ASSERT_TRUE(search->Wait(20000));
    FoundItems wild;
    search->TakeResults(wild);
    ASSERT_EQ(wild.Count(), 1u);
    EXPECT_EQ(wild.PathOf(0), tree.Path(L"Logs\\old\\server-1.LOG"));
}

// Batches taken while the search runs join up: each result keeps its own folder, whichever batch
// brought it, and the listener is told again only after a batch was taken.
TEST(FolderSearch, BatchesTakenWhileItRunsKeepEachResultsFolder) {
    TempTree tree;
    for (int f = 0; f < 20; ++f) {
        const std::wstring folder = L"folder" + std::to_wstring(f);
        tree.AddFolder(folder);
        for (int i = 0; i < 30; ++i) tree.AddFile(folder + L"\\match" + std::to_wstring(i) + L".txt");
    }
    KeptNames kept;
    FoundItems items;
    std::atomic<int> told{0}, waiting{0};
    auto search = FolderSearch::Start({tree.Root(), L"match"}, {[&] { ++told, ++waiting; }, {}}, &kept);
    int batches = 0;
    while (!search->Finished() || waiting) {
        if (waiting.exchange(0)) {
            search->TakeResults(items);
            ++batches;
        }
        Sleep(0);
    }
    search->TakeResults(items);
    EXPECT_EQ(items.Count(), 600u);
    EXPECT_EQ(told.load(), batches) << "told once per batch taken";
    for (size_t i = 0; i < items.Count(); ++i) {
        const std::wstring name(items.NameOf(i));
        EXPECT_EQ(GetFileAttributesW(items.PathOf(i).c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u)
            << U8(items.PathOf(i));
        EXPECT_EQ(name.rfind(L"match", 0), 0u);
    }
}

// Cancelled from its first result, in a folder of many entries: it ends there, with what it had found.
TEST(FolderSearch, CancelEndsItWhileAFolderIsRead) {
    TempTree tree;
    for (int i = 0; i < 2000; ++i) tree.AddFile(L"file" + std::to_wstring(i) + L".txt");
    KeptNames kept;
    std::unique_ptr<FolderSearch> search;
    std::atomic<FolderSearch*> running{nullptr};
    search = FolderSearch::Start({tree.Root(), L"file"},
                                 {[&] {
                                      while (!running) Sleep(0);
                                      running.load()->Cancel();
                                  },
                                  {}},
                                 &kept);
    running = search.get();
    ASSERT_TRUE(search->Wait(20000));
    EXPECT_TRUE(search->Cancelled());
    EXPECT_LT(search->Found(), 2000u);
    EXPECT_EQ(kept.FoldersHeld(), 0u) << "a folder read in part is not kept";
}

// Let go while the platform's one long call reads a folder (held here by the fault hook), a search
// returns at once and tells its listener nothing more; its thread ends by itself once the call is done.
TEST(FolderSearch, LetGoItReturnsAtOnceAndTellsNothingMore) {
    TempTree tree;
    tree.AddFile(L"found.txt");
    tree.AddFolder(L"slow");
    tree.AddFile(L"slow\\found too.txt");
    const std::wstring slow = tree.Path(L"slow");
    HANDLE inCall = CreateEventW(nullptr, TRUE, FALSE, nullptr),
           release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> callEnded{false};
    FaultScope faults([&](ShellCall, const std::wstring& path) {
        if (path == slow) {
            SetEvent(inCall);
            WaitForSingleObject(release, 20000);
            callEnded = true;
        }
        return S_OK;
    });
    static KeptNames* kept = new KeptNames; // the thread may outlive the test's scope by a moment
    std::atomic<int> told{0};
    auto search = FolderSearch::Start({tree.Root(), L"found"}, {[&] { ++told; }, [&] { ++told; }}, kept);
    ASSERT_EQ(WaitForSingleObject(inCall, 20000), WAIT_OBJECT_0);
    const int toldBefore = told;
    const ULONGLONG start = GetTickCount64();
    search.reset();
    EXPECT_LT(GetTickCount64() - start, 1000u);
    SetEvent(release);
    for (int wait = 0; wait < 2000 && !callEnded; ++wait) Sleep(1);
    Sleep(200); // the rest of the walk: one small folder
    EXPECT_EQ(told.load(), toldBefore);
    CloseHandle(inCall);
    CloseHandle(release);
}

} // namespace
