// The transfer engine against a tree of its own in the temp folder, without a window: what a copy, a
// move and a delete leave, each file whole; what a Cancel at each point leaves; a failing item and a
// name taken, with each answer. The undo of what they did is in TransferUndoTest.cpp.
#include "commands/transfer/file_copy.h"
#include "TransferFixture.h"

#include <algorithm>
#include <atomic>

namespace {

using namespace transfer_fixture;
using shell_fixture::TempTree;

// A source tree of every kind the engine meets: folders in folders, an empty folder, an empty file, a
// read-only one, small files and one big enough to be copied block by block.
void AddSources(const TempTree& tree) {
    // The sources all sit under src, so a test can take the whole tree or name src\Folder and
    // src\loose.txt as two separate sources.
    tree.AddFolder(L"src");
    tree.AddFolder(L"src\\Folder");
    tree.AddFolder(L"src\\Folder\\Inner");
    tree.AddFolder(L"src\\Folder\\Empty");
    tree.AddFile(L"src\\Folder\\a.txt", "alpha");
    tree.AddFile(L"src\\Folder\\Inner\\b.txt", Filler(5000, 'b'));
    tree.AddFile(L"src\\Folder\\Inner\\nothing.txt");
    // big.bin is three times kBigFile plus 123 bytes, so its size is no multiple of kBigFile; the
    // CopyBlock hooks below find it by its leaf name to stop or fail a copy partway through this
    // file.
    tree.AddFile(L"src\\Folder\\big.bin", Filler(3 * kBigFile + 123, 'z'));
    // Forty small files, many0.txt to many39.txt, of 100 to 139 bytes; the byte total checked in
    // the progress test and the "many1" prefix checked in the Skip-for-all test both depend on
    // these sizes and names.
    for (int i = 0; i < 40; ++i)
        tree.AddFile(L"src\\Folder\\many" + std::to_wstring(i) + L".txt", Filler(100 + i, char(i)));
    tree.AddFile(L"src\\loose.txt", "loose");
    // The read-only flag is set only after a.txt is written; the copy test then expects the copy
    // of a.txt to carry the flag too.
    SetFileAttributesW(tree.Path(L"src\\Folder\\a.txt").c_str(), FILE_ATTRIBUTE_READONLY);
}

TEST(TransferEngine, CopiesEveryItemWholeWithOneWorkerOrSeveral) {
    // The same copy runs with one worker and with three, and both runs must leave the same tree.
    for (unsigned workers : {1u, 3u}) {
        SCOPED_TRACE("workers: " + std::to_string(workers));
        TempTree tree;
        AddSources(tree);
        tree.AddFolder(L"dst");
        // The tree of src is taken before the copy, so it can be compared with both dst and src
        // afterwards.
        const auto before = TreeOf(tree.Path(L"src"));
        const TransferResult result = RunToEnd({TransferKind::Copy,
                                                {tree.Path(L"src\\Folder"), tree.Path(L"src\\loose.txt")},
                                                tree.Path(L"dst"),
                                                workers});
        // On failure, Names lists the failed items in the assertion message.
        EXPECT_TRUE(result.Whole()) << Names(result.failed);
        EXPECT_EQ(TreeOf(tree.Path(L"dst")), before);
        EXPECT_EQ(TreeOf(tree.Path(L"src")), before) << "a copy leaves its sources";
        EXPECT_TRUE(GetFileAttributesW(tree.Path(L"dst\\Folder\\a.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
        // The undo takes the folder made as one item, and the loose file.
        ASSERT_EQ(result.undo.kind, UndoRecord::Kind::Copy);
        // There is one undo step per source given: src\Folder is undone as one item, whatever it
        // holds, and loose.txt as the other, in the order the sources were given.
        ASSERT_EQ(result.undo.steps.size(), 2u);
        EXPECT_EQ(result.undo.steps[0].to, tree.Path(L"dst\\Folder"));
        EXPECT_EQ(result.undo.steps[1].to, tree.Path(L"dst\\loose.txt"));
        // TreeOf(src) holds Folder, everything in it and loose.txt, which are exactly the two
        // sources and their contents, so every entry counts as one item done.
        EXPECT_EQ(result.itemsDone, before.size());
    }
}

TEST(TransferEngine, ProgressCountsFirstAndEndsAtTheTotal) {
    TempTree tree;
    AddSources(tree);
    tree.AddFolder(L"dst");
    std::atomic<int> notices{0};
    auto questions = std::make_shared<ScriptedQuestions>();
    std::unique_ptr<TransferJob> job =
        TransferJob::Start({TransferKind::Copy, {tree.Path(L"src")}, tree.Path(L"dst")}, questions,
                           {[&] { ++notices; }, [&] { ++notices; }});
    // Wait gives up after 30 seconds, so a stuck job fails the test instead of hanging it.
    ASSERT_TRUE(job->Wait(30000));
    const TransferProgress progress = job->Progress();
    // The one source here is src itself, so the item count is every entry under src plus one for
    // src.
    const auto items = TreeOf(tree.Path(L"src")).size() + 1;
    EXPECT_EQ(progress.itemsTotal, items);
    EXPECT_EQ(progress.itemsDone, items);
    // Bytes are the file sizes only: 5 for a.txt, 5000 for b.txt, 0 for nothing.txt,
    // 3*kBigFile+123 for big.bin, 5 for loose.txt, and the forty manyN files at 100+i bytes, which
    // is 40*100 + (0+1+...+39) = 4000 + 780.
    EXPECT_EQ(progress.bytesTotal, 5 + 5000 + 3 * kBigFile + 123 + 5 + 40 * 100 + 39 * 40 / 2);
    EXPECT_EQ(progress.bytesDone, progress.bytesTotal);
    EXPECT_GE(notices.load(), 2) << "told when the work begins and when it ends";
}

TEST(TransferEngine, MovesEveryItemWithinAVolumeAndAcrossOne) {
    for (bool across : {false, true}) {
        SCOPED_TRACE(across ? "across volumes" : "within a volume");
        TempTree tree;
        AddSources(tree);
        tree.AddFolder(L"dst");
        const auto before = TreeOf(tree.Path(L"src"));
        // Another volume, as the system tells it to a move: the engine copies, then removes.
        TransferFaultScope fault([&](TransferCall call, const std::wstring&) -> DWORD {
            // Only in the "across" pass does every MoveItem call fail with ERROR_NOT_SAME_DEVICE.
            // A hook result of 0 lets the real call go ahead.
            return across && call == TransferCall::MoveItem ? ERROR_NOT_SAME_DEVICE : 0;
        });
        const TransferResult result = RunToEnd({TransferKind::Move,
                                                {tree.Path(L"src\\Folder"), tree.Path(L"src\\loose.txt")},
                                                tree.Path(L"dst")});
        EXPECT_TRUE(result.Whole()) << Names(result.failed);
        EXPECT_EQ(TreeOf(tree.Path(L"dst")), before);
        // TreeOf of src being empty means src\Folder and loose.txt are gone, not just their files.
        EXPECT_TRUE(TreeOf(tree.Path(L"src")).empty()) << "the sources are gone, their folders too";
        ASSERT_EQ(result.undo.kind, UndoRecord::Kind::Move);
        if (!across) {
            // Only a move within a volume is held to two steps; the step count across volumes is
            // left unchecked.
            EXPECT_EQ(result.undo.steps.size(), 2u) << "each source moved whole";
        }
    }
}

TEST(TransferEngine, DeletesForGoodReadOnlyItemsTooAndLeavesNoUndo) {
    TempTree tree;
    AddSources(tree);
    // Inner is made read-only so the delete has to clear the flag on a folder as well as on a.txt.
    SetFileAttributesW(tree.Path(L"src\\Folder\\Inner").c_str(), FILE_ATTRIBUTE_READONLY);
    tree.AddFile(L"keep.txt", "kept");
    const TransferResult result =
        RunToEnd({TransferKind::Delete, {tree.Path(L"src\\Folder"), tree.Path(L"src\\loose.txt")}, L""});
    EXPECT_TRUE(result.Whole()) << Names(result.failed);
    EXPECT_TRUE(result.undo.Empty());
    EXPECT_FALSE(There(tree.Path(L"src\\Folder")));
    EXPECT_FALSE(There(tree.Path(L"src\\loose.txt")));
    // src itself stays, because only two of its entries were named as sources.
    EXPECT_TRUE(There(tree.Path(L"src")));
    EXPECT_EQ(ContentsOf(tree.Path(L"keep.txt")), "kept");
}

TEST(TransferEngine, ACopyIntoItsOwnFolderIsNamedAsACopyWithoutAsking) {
    TempTree tree;
    tree.AddFile(L"a.txt", "one");
    // "a - Copy.txt" is already taken, so the copy of a.txt must move on to "a - Copy (2).txt" and
    // leave the taken file as it was.
    tree.AddFile(L"a - Copy.txt", "taken");
    tree.AddFolder(L"Folder");
    tree.AddFile(L"Folder\\in.txt", "in");
    const TransferResult result =
        RunToEnd({TransferKind::Copy, {tree.Path(L"a.txt"), tree.Path(L"Folder")}, tree.Root()});
    EXPECT_TRUE(result.Whole());
    EXPECT_EQ(ContentsOf(tree.Path(L"a - Copy (2).txt")), "one");
    EXPECT_EQ(ContentsOf(tree.Path(L"a - Copy.txt")), "taken");
    EXPECT_EQ(ContentsOf(tree.Path(L"Folder - Copy\\in.txt")), "in");
    // A move there is nothing to do.
    const TransferResult moved = RunToEnd({TransferKind::Move, {tree.Path(L"a.txt")}, tree.Root()});
    EXPECT_TRUE(moved.Whole());
    EXPECT_EQ(ContentsOf(tree.Path(L"a.txt")), "one");
}

TEST(TransferEngine, AFolderIsNotCopiedIntoItselfNorAFileOntoAFolder) {
    TempTree tree;
    tree.AddFolder(L"Folder");
    tree.AddFolder(L"Folder\\Inner");
    tree.AddFile(L"Folder\\x.txt", "x");
    tree.AddFolder(L"dst");
    tree.AddFolder(L"dst\\x.txt");
    auto questions = std::make_shared<ScriptedQuestions>();
    // A Skip answer is ready, but the test expects it never to be asked for.
    questions->failureAnswers = {{FailureAnswer::Skip}};
    TransferResult result =
        RunToEnd({TransferKind::Copy, {tree.Path(L"Folder")}, tree.Path(L"Folder\\Inner")}, questions);
    ASSERT_EQ(result.failed.size(), 1u);
    EXPECT_NE(U8(result.failed[0].reason).find("cannot go into itself"), std::string::npos);
    EXPECT_TRUE(questions->failureAsked.empty()) << "asking again would meet the same";
    EXPECT_FALSE(There(tree.Path(L"Folder\\Inner\\Folder")));

    // A folder named with a backslash at its end is the folder; a drive's root is no item to copy.
    result = RunToEnd({TransferKind::Copy, {tree.Path(L"Folder\\Inner\\"), L"C:\\"}, tree.Path(L"dst")},
                      questions);
    ASSERT_EQ(result.failed.size(), 1u);
    EXPECT_EQ(U8(result.failed[0].path), "C:\\");
    EXPECT_TRUE(There(tree.Path(L"dst\\Inner")));

    // Nor into a folder that is not there.
    result = RunToEnd({TransferKind::Copy, {tree.Path(L"Folder\\x.txt")}, tree.Path(L"gone")}, questions);
    ASSERT_EQ(result.failed.size(), 1u);
    EXPECT_EQ(result.failed[0].path, tree.Path(L"gone"));
    EXPECT_FALSE(There(tree.Path(L"gone")));
    EXPECT_TRUE(questions->failureAsked.empty());

    // dst\x.txt is a folder, made in the setup, so copying the file x.txt onto it fails that one
    // item after one question.
    result = RunToEnd({TransferKind::Copy, {tree.Path(L"Folder\\x.txt")}, tree.Path(L"dst")}, questions);
    ASSERT_EQ(questions->failureAsked.size(), 1u) << "a folder where the file would go fails that item";
    EXPECT_EQ(result.failed.size(), 1u);
    // TreeOf counts folders too: dst holds the folder x.txt and the Inner copied earlier.
    EXPECT_EQ(TreeOf(tree.Path(L"dst")).size(), 2u) << "the folder x.txt and Inner, as they were";
}

// What a Cancel leaves: every file in the target whole, what was done still done, the sources of a
// copy untouched.
void ExpectWholeWhereThere(const TempTree& tree, const std::map<std::wstring, std::string>& sources) {
    // Each file under dst\Folder is looked up under the same relative path in the source map,
    // which is keyed from src, so "Folder\" is put in front of it.
    for (const auto& [path, contents] : TreeOf(tree.Path(L"dst\\Folder"))) {
        const auto source = sources.find(L"Folder\\" + path);
        ASSERT_NE(source, sources.end()) << U8(path) << " is no source's copy";
        // Sizes are compared before contents so that a short, partly copied file shows up as "not
        // whole".
        EXPECT_EQ(contents.size(), source->second.size()) << U8(path) << " is not whole";
        EXPECT_TRUE(contents == source->second) << U8(path) << " differs from its source";
    }
}

// The Cancel is made from inside the question, before any copy has begun.
TEST(TransferEngine, ACancelBeforeAnythingIsCopiedLeavesNothing) {
    TempTree tree;
    AddSources(tree);
    tree.AddFolder(L"dst");
    JobCell cell;
    auto questions = std::make_shared<ScriptedQuestions>();
    // The first source is gone: its question holds the engine before the first copy.
    questions->whenAsked = [&] { cell.Get().Cancel(); };
    questions->failureAnswers = {{FailureAnswer::Skip}};
    const TransferResult result =
        RunToEnd({TransferKind::Copy, {tree.Path(L"gone.txt"), tree.Path(L"src\\Folder")}, tree.Path(L"dst")},
                 questions, &cell);
    EXPECT_TRUE(result.cancelled);
    // dst stays empty, so not even src\Folder was made.
    EXPECT_TRUE(TreeOf(tree.Path(L"dst")).empty());
    EXPECT_TRUE(result.undo.steps.empty());
}

TEST(TransferEngine, ACancelHalfwayThroughAFileRemovesThatFileAndKeepsWhatWasDone) {
    TempTree tree;
    AddSources(tree);
    tree.AddFolder(L"dst");
    const auto sources = TreeOf(tree.Path(L"src"));
    JobCell cell;
    std::atomic<int> blocks{0};
    // The hook cancels the job at the first CopyBlock on big.bin, while part of big.bin has
    // already been written in the target.
    TransferFaultScope fault([&](TransferCall call, const std::wstring& path) -> DWORD {
        // After the big file's first block: its copy holds part of it.
        if (call == TransferCall::CopyBlock && shell_fixture::LeafOf(path) == L"big.bin" && ++blocks == 1)
            cell.Get().Cancel();
        return 0;
    });
    const TransferResult result =
        RunToEnd({TransferKind::Copy, {tree.Path(L"src\\Folder")}, tree.Path(L"dst")}, nullptr, &cell);
    EXPECT_TRUE(result.cancelled);
    // The count of one shows that the Cancel takes effect before any further block of big.bin is
    // copied.
    EXPECT_EQ(blocks.load(), 1) << "no block is copied after the Cancel";
    // The partly written copy of big.bin is removed, not left behind.
    EXPECT_FALSE(There(tree.Path(L"dst\\Folder\\big.bin")));
    ExpectWholeWhereThere(tree, sources);
    EXPECT_EQ(TreeOf(tree.Path(L"src")), sources);
    // What was done is in the undo record: the folder made.
    ASSERT_EQ(result.undo.steps.size(), 1u);
}

TEST(TransferEngine, ACancelBetweenFilesLeavesTheFilesDoneWhole) {
    for (unsigned workers : {1u, 3u}) {
        SCOPED_TRACE("workers: " + std::to_string(workers));
        TempTree tree;
        AddSources(tree);
        tree.AddFolder(L"dst");
        const auto sources = TreeOf(tree.Path(L"src"));
        JobCell cell;
        std::atomic<int> copies{0};
        TransferFaultScope fault([&](TransferCall call, const std::wstring&) -> DWORD {
            // The job is cancelled on the tenth CopyFile call, after some files are done and while
            // others are still to come.
            if (call == TransferCall::CopyFile && ++copies == 10) cell.Get().Cancel();
            return 0;
        });
        const TransferResult result = RunToEnd(
            {TransferKind::Copy, {tree.Path(L"src\\Folder")}, tree.Path(L"dst"), workers}, nullptr, &cell);
        EXPECT_TRUE(result.cancelled);
        const auto copied = TreeOf(tree.Path(L"dst\\Folder"));
        // Bounds on how much was copied: more than three entries must be there, and fewer than the
        // source count minus one.
        EXPECT_GT(copied.size(), 3u);
        EXPECT_LT(copied.size(), sources.size() - 1);
        ExpectWholeWhereThere(tree, sources);
        EXPECT_EQ(TreeOf(tree.Path(L"src")), sources);
    }
}

TEST(TransferEngine, ACancelledMoveLeavesEveryItemWholeInOnePlaceOrBoth) {
    // The move is cancelled at the 1st or the 8th file copied, or, for 30, at any block of
    // big.bin.
    for (int cancelAt : {1, 8, 30}) {
        SCOPED_TRACE("cancelled at file " + std::to_string(cancelAt));
        TempTree tree;
        AddSources(tree);
        tree.AddFolder(L"dst");
        const auto sources = TreeOf(tree.Path(L"src\\Folder"));
        JobCell cell;
        std::atomic<int> copies{0};
        TransferFaultScope fault([&](TransferCall call, const std::wstring& path) -> DWORD {
            // Every MoveItem fails as if the target were on another volume, so the move must copy
            // and then remove each item, and a Cancel can catch an item halfway.
            if (call == TransferCall::MoveItem) return ERROR_NOT_SAME_DEVICE;
            if ((call == TransferCall::CopyFile && ++copies == cancelAt) ||
                (call == TransferCall::CopyBlock && cancelAt == 30 &&
                 shell_fixture::LeafOf(path) == L"big.bin"))
                cell.Get().Cancel();
            return 0;
        });
        const TransferResult result =
            RunToEnd({TransferKind::Move, {tree.Path(L"src\\Folder")}, tree.Path(L"dst")}, nullptr, &cell);
        EXPECT_TRUE(result.cancelled);
        // left is what is still in the source and moved is what reached the target, both keyed by
        // path relative to Folder.
        const auto left = TreeOf(tree.Path(L"src\\Folder")), moved = TreeOf(tree.Path(L"dst\\Folder"));
        for (const auto& [path, contents] : sources) {
            SCOPED_TRACE(U8(path));
            const auto here = left.find(path), there = moved.find(path);
            // Each source entry must still exist in at least one of the two places, and wherever
            // it exists, with its full contents.
            EXPECT_TRUE(here != left.end() || there != moved.end()) << "lost";
            if (here != left.end()) {
                EXPECT_TRUE(here->second == contents);
            }
            if (there != moved.end()) {
                EXPECT_TRUE(there->second == contents);
            }
        }
        // Nothing may show up in the target that has no source.
        for (const auto& entry : moved) EXPECT_TRUE(sources.count(entry.first)) << U8(entry.first);
        // After a Cancel, fewer entries may reach the target than there were in the source.
        EXPECT_LT(moved.size(), sources.size());
    }
}

TEST(TransferEngine, PauseHoldsTheWorkUntilResumed) {
    TempTree tree;
    AddSources(tree);
    tree.AddFolder(L"dst");
    JobCell cell;
    // A manual-reset event, not yet signalled; the hook sets it once it has paused the job, so the
    // test knows the pause is in place.
    HANDLE paused = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> blocks{0};
    TransferFaultScope fault([&](TransferCall call, const std::wstring&) -> DWORD {
        // The pause is set from inside the engine, at big.bin's first block, so the job is paused
        // in the middle of a file.
        if (call == TransferCall::CopyBlock && ++blocks == 1) {
            cell.Get().Pause(true);
            SetEvent(paused);
        }
        return 0;
    });
    auto questions = std::make_shared<ScriptedQuestions>();
    std::unique_ptr<TransferJob> job = TransferJob::Start(
        {TransferKind::Copy, {tree.Path(L"src\\Folder")}, tree.Path(L"dst"), 1}, questions);
    // Start returns before the hook fires, so the job is put in the cell right away and the hook
    // can reach it.
    cell.Set(job.get());
    ASSERT_EQ(WaitForSingleObject(paused, 30000), WAIT_OBJECT_0);
    // A 300 ms Wait that returns false shows that the job has not finished while it is paused.
    EXPECT_FALSE(job->Wait(300)) << "a paused copy does not go on";
    EXPECT_TRUE(job->Progress().paused);
    EXPECT_EQ(job->Progress().current, tree.Path(L"src\\Folder\\big.bin")) << "the file in hand is named";
    // Still one block, so nothing more was copied during the pause.
    EXPECT_EQ(blocks.load(), 1);
    // After Pause(false) the job goes on and must complete with everything copied.
    job->Pause(false);
    ASSERT_TRUE(job->Wait(30000));
    EXPECT_TRUE(job->Result().Whole());
    EXPECT_EQ(TreeOf(tree.Path(L"dst\\Folder")), TreeOf(tree.Path(L"src\\Folder")));
    CloseHandle(paused);
}

// A failing item, through the fault hook: access denied before a copy begins, the disk full halfway.
TEST(TransferEngine, AFailingItemIsAskedAboutWithTryAgainSkipAndCancel) {
    // Each case names the call that fails on big.bin, the error it returns, the one scripted
    // answer, and whether big.bin ends up copied and the job cancelled.
    const struct {
        const char* what;
        TransferCall call;
        DWORD error;
        std::vector<Choice<FailureAnswer>> answers;
        bool copied, cancelled;
    } cases[] = {
        {"access denied, tried again",
         TransferCall::CopyFile,
         ERROR_ACCESS_DENIED,
         {{FailureAnswer::TryAgain}},
         true,
         false},
        {"access denied, skipped",
         TransferCall::CopyFile,
         ERROR_ACCESS_DENIED,
         {{FailureAnswer::Skip}},
         false,
         false},
        {"access denied, cancelled",
         TransferCall::CopyFile,
         ERROR_ACCESS_DENIED,
         {{FailureAnswer::Cancel}},
         false,
         true},
        {"the disk full halfway, tried again",
         TransferCall::CopyBlock,
         ERROR_DISK_FULL,
         {{FailureAnswer::TryAgain}},
         true,
         false},
        {"the disk full halfway, skipped",
         TransferCall::CopyBlock,
         ERROR_DISK_FULL,
         {{FailureAnswer::Skip}},
         false,
         false},
        {"the disk full halfway, cancelled",
         TransferCall::CopyBlock,
         ERROR_DISK_FULL,
         {{FailureAnswer::Cancel}},
         false,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        AddSources(tree);
        tree.AddFolder(L"dst");
        std::atomic<int> faults{0};
        // The first attempt at big.bin fails; a second one goes through.
        TransferFaultScope fault([&](TransferCall call, const std::wstring& path) -> DWORD {
            // Only the first matching call on big.bin fails, because && stops early and the
            // counter goes up only for matching calls; the retry after TryAgain then goes through.
            return call == c.call && shell_fixture::LeafOf(path) == L"big.bin" && ++faults == 1 ? c.error : 0;
        });
        auto questions = std::make_shared<ScriptedQuestions>();
        // One scripted answer per case, and exactly one question is expected.
        questions->failureAnswers.assign(c.answers.begin(), c.answers.end());
        const TransferResult result =
            RunToEnd({TransferKind::Copy, {tree.Path(L"src\\Folder")}, tree.Path(L"dst"), 1}, questions);
        ASSERT_EQ(questions->failureAsked.size(), 1u);
        EXPECT_EQ(questions->failureAsked[0].error, c.error);
        EXPECT_EQ(questions->failureAsked[0].path, tree.Path(L"src\\Folder\\big.bin"));
        EXPECT_EQ(result.cancelled, c.cancelled);
        const std::wstring copy = tree.Path(L"dst\\Folder\\big.bin");
        if (c.copied) {
            EXPECT_TRUE(result.Whole());
            EXPECT_TRUE(ContentsOf(copy) == ContentsOf(tree.Path(L"src\\Folder\\big.bin")));
        } else {
            // When big.bin is skipped or the job cancelled, the partly written copy is removed and
            // big.bin appears among the failed items.
            EXPECT_FALSE(There(copy)) << "no part of a file is left";
            ASSERT_EQ(result.failed.size(), 1u) << "never a silent half-success";
            EXPECT_EQ(result.failed[0].path, tree.Path(L"src\\Folder\\big.bin"));
        }
        // With Skip the rest is copied; every file there is whole.
        if (!c.cancelled) {
            EXPECT_EQ(TreeOf(tree.Path(L"dst\\Folder")).size(),
                      TreeOf(tree.Path(L"src\\Folder")).size() - !c.copied);
        }
        // This runs in every case, cancelled ones too: whatever did reach the target must be
        // whole.
        ExpectWholeWhereThere(tree, TreeOf(tree.Path(L"src")));
    }
}

TEST(TransferEngine, SkipForAllAsksOnceForEveryFailure) {
    TempTree tree;
    AddSources(tree);
    tree.AddFolder(L"dst");
    TransferFaultScope fault([&](TransferCall call, const std::wstring& path) -> DWORD {
        // rfind with a start of 0 tests for the prefix: many1, and many10 to many19, make 11 files
        // that fail with access denied.
        return call == TransferCall::CopyFile && shell_fixture::LeafOf(path).rfind(L"many1", 0) == 0
                   ? ERROR_ACCESS_DENIED
                   : 0;
    });
    auto questions = std::make_shared<ScriptedQuestions>();
    // The answer's second member is set, and the test expects this one answer to cover all 11
    // failures with a single question.
    questions->failureAnswers = {{FailureAnswer::Skip, true}};
    const TransferResult result =
        RunToEnd({TransferKind::Copy, {tree.Path(L"src\\Folder")}, tree.Path(L"dst")}, questions);
    EXPECT_EQ(questions->failureAsked.size(), 1u);
    EXPECT_EQ(result.failed.size(), 11u) << "many1 and many10 to many19"; // each one listed
    EXPECT_FALSE(result.cancelled);
    // Eleven fewer entries in the target, so each failed file is left out and everything else is
    // copied.
    EXPECT_EQ(TreeOf(tree.Path(L"dst\\Folder")).size(), TreeOf(tree.Path(L"src\\Folder")).size() - 11);
}

TEST(TransferEngine, AFailedDeleteIsAskedAboutAndItsFolderStays) {
    TempTree tree;
    AddSources(tree);
    // Only removing b.txt is refused; the other items of the delete go through.
    TransferFaultScope fault([&](TransferCall call, const std::wstring& path) -> DWORD {
        return call == TransferCall::DeleteItem && shell_fixture::LeafOf(path) == L"b.txt"
                   ? ERROR_ACCESS_DENIED
                   : 0;
    });
    auto questions = std::make_shared<ScriptedQuestions>();
    questions->failureAnswers = {{FailureAnswer::Skip}};
    const TransferResult result =
        RunToEnd({TransferKind::Delete, {tree.Path(L"src\\Folder")}, L""}, questions);
    // Inner and Folder cannot be removed once b.txt stays, yet no question is asked about them.
    EXPECT_EQ(questions->failureAsked.size(), 1u) << "its folders, not empty, are not asked about";
    ASSERT_EQ(result.failed.size(), 1u);
    // Of the whole folder only Inner, with b.txt in it, is left.
    EXPECT_EQ(TreeOf(tree.Path(L"src\\Folder")).size(), 2u) << "Inner and b.txt in it";
    EXPECT_TRUE(There(tree.Path(L"src\\Folder\\Inner\\b.txt")));
}

// A name taken in the target: the question names it, with both files' sizes and dates.
TEST(TransferEngine, ANameTakenIsAnsweredReplaceSkipOrKeepBoth) {
    const struct {
        const char* what;
        TransferKind kind;
        NameTakenAnswer answer;
        const wchar_t* copyAt; // where the source's contents end up
        std::string atTheName; // what "a.txt" in the target holds afterwards
    } cases[] = {
        {"a copy replacing", TransferKind::Copy, NameTakenAnswer::Replace, L"a.txt", "new contents"},
        {"a copy skipping", TransferKind::Copy, NameTakenAnswer::Skip, nullptr, "old"},
        {"a copy keeping both", TransferKind::Copy, NameTakenAnswer::KeepBoth, L"a (3).txt", "old"},
        {"a move replacing", TransferKind::Move, NameTakenAnswer::Replace, L"a.txt", "new contents"},
        {"a move skipping", TransferKind::Move, NameTakenAnswer::Skip, nullptr, "old"},
        {"a move keeping both", TransferKind::Move, NameTakenAnswer::KeepBoth, L"a (3).txt", "old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        tree.AddFolder(L"src");
        tree.AddFile(L"src\\a.txt", "new contents");
        tree.AddFolder(L"dst");
        tree.AddFile(L"dst\\a.txt", "old");
        tree.AddFile(L"dst\\a (2).txt", "taken too");
        SetFileAttributesW(tree.Path(L"dst\\a.txt").c_str(), FILE_ATTRIBUTE_READONLY);
        auto questions = std::make_shared<ScriptedQuestions>();
        questions->nameAnswers = {{c.answer}};
        const TransferResult result =
            RunToEnd({c.kind, {tree.Path(L"src\\a.txt")}, tree.Path(L"dst")}, questions);
        ASSERT_EQ(questions->nameAsked.size(), 1u);
        EXPECT_NE(questions->askedOn[0], GetCurrentThreadId()) << "the engine works on a thread of its own";
        const NameTakenQuestion& asked = questions->nameAsked[0];
        EXPECT_EQ(U8(asked.name), "a.txt");
        EXPECT_EQ(asked.source.size, 12u);
        EXPECT_EQ(asked.existing.size, 3u);
        EXPECT_NE(asked.source.written.dwLowDateTime | asked.source.written.dwHighDateTime, 0u);
        EXPECT_NE(asked.existing.written.dwLowDateTime | asked.existing.written.dwHighDateTime, 0u);
        EXPECT_EQ(ContentsOf(tree.Path(L"dst\\a.txt")), c.atTheName);
        EXPECT_EQ(ContentsOf(tree.Path(L"dst\\a (2).txt")), "taken too");
        if (c.copyAt) {
            EXPECT_EQ(ContentsOf(tree.Path(L"dst\\") + c.copyAt), "new contents");
        }
        EXPECT_EQ(TreeOf(tree.Path(L"dst")).size(), c.answer == NameTakenAnswer::KeepBoth ? 3u : 2u)
            << "no part file left";
        EXPECT_EQ(There(tree.Path(L"src\\a.txt")),
                  c.kind == TransferKind::Copy || c.answer == NameTakenAnswer::Skip);
        EXPECT_EQ(result.skipped.size(), c.answer == NameTakenAnswer::Skip ? 1u : 0u);
        EXPECT_TRUE(result.failed.empty()) << Names(result.failed);
    }
}

TEST(TransferEngine, FoldersMergeAndAnAnswerForAllIsAskedOnce) {
    for (NameTakenAnswer answer :
         {NameTakenAnswer::Replace, NameTakenAnswer::Skip, NameTakenAnswer::KeepBoth}) {
        for (TransferKind kind : {TransferKind::Copy, TransferKind::Move}) {
            SCOPED_TRACE(std::to_string(int(answer)) + (kind == TransferKind::Copy ? " copy" : " move"));
            TempTree tree;
            tree.AddFolder(L"src");
            tree.AddFolder(L"src\\F");
            tree.AddFolder(L"src\\F\\G");
            tree.AddFile(L"src\\F\\one.txt", "new 1");
            tree.AddFile(L"src\\F\\G\\two.txt", "new 2");
            tree.AddFile(L"src\\F\\G\\three.txt", "new 3");
            tree.AddFile(L"src\\F\\free.txt", "free");
            tree.AddFolder(L"dst");
            tree.AddFolder(L"dst\\F");
            tree.AddFolder(L"dst\\F\\G");
            tree.AddFile(L"dst\\F\\one.txt", "old 1");
            tree.AddFile(L"dst\\F\\G\\two.txt", "old 2");
            tree.AddFile(L"dst\\F\\G\\three.txt", "old 3");
            auto questions = std::make_shared<ScriptedQuestions>();
            questions->nameAnswers = {{answer, true}};
            const TransferResult result =
                RunToEnd({kind, {tree.Path(L"src\\F")}, tree.Path(L"dst"), 1}, questions);
            EXPECT_EQ(questions->nameAsked.size(), 1u) << "once, for all three";
            EXPECT_EQ(ContentsOf(tree.Path(L"dst\\F\\free.txt")), "free") << "merged in without a question";
            const char* expectedTwo = answer == NameTakenAnswer::Replace ? "new 2" : "old 2";
            EXPECT_EQ(ContentsOf(tree.Path(L"dst\\F\\G\\two.txt")), expectedTwo);
            if (answer == NameTakenAnswer::KeepBoth) {
                EXPECT_EQ(ContentsOf(tree.Path(L"dst\\F\\G\\three (2).txt")), "new 3");
                EXPECT_EQ(ContentsOf(tree.Path(L"dst\\F\\one (2).txt")), "new 1");
            }
            EXPECT_EQ(result.skipped.size(), answer == NameTakenAnswer::Skip ? 3u : 0u);
            if (kind == TransferKind::Move) {
                // A move's sources go, but for what was skipped, which stays in its folder.
                EXPECT_EQ(TreeOf(tree.Path(L"src")).size(), answer == NameTakenAnswer::Skip ? 5u : 0u);
            }
        }
    }
}

} // namespace

namespace {

TEST(TransferEngine, TheTrashTakesEachSourceAndAFailureIsAskedAbout) {
    TempTree tree;
    // leftovers is made from the tree's root before any source exists and lives until the end of
    // the test.
    TrashLeftovers leftovers(tree.Root());
    AddSources(tree);
    TransferFaultScope fault([&](TransferCall call, const std::wstring& path) -> DWORD {
        // Deleting loose.txt is refused, and the scripted Skip leaves it in place while Folder
        // still goes to the Trash.
        return call == TransferCall::DeleteItem && shell_fixture::LeafOf(path) == L"loose.txt"
                   ? ERROR_ACCESS_DENIED
                   : 0;
    });
    auto questions = std::make_shared<ScriptedQuestions>();
    questions->failureAnswers = {{FailureAnswer::Skip}};
    const TransferResult result = RunToEnd(
        {TransferKind::Trash, {tree.Path(L"src\\loose.txt"), tree.Path(L"src\\Folder")}, L""}, questions);
    ASSERT_EQ(questions->failureAsked.size(), 1u);
    // The question names the operation as it is shown to the user.
    EXPECT_EQ(U8(questions->failureAsked[0].operation), "Sending to the Trash");
    ASSERT_EQ(result.failed.size(), 1u);
    EXPECT_EQ(ContentsOf(tree.Path(L"src\\loose.txt")), "loose");
    EXPECT_FALSE(There(tree.Path(L"src\\Folder")));
    // loose.txt failed, so the undo holds only Folder's step, which brings Folder back from where
    // it was.
    ASSERT_EQ(result.undo.steps.size(), 1u) << "only what went is brought back";
    EXPECT_EQ(result.undo.steps[0].from, tree.Path(L"src\\Folder"));
}

// A question that waits for its answer until the operation is withdrawn, as a dialog would.
class WaitingQuestions : public ScriptedQuestions {
public:
    // Both events are manual-reset and start unsignalled: asked tells the test that a question is
    // open, and withdrawn releases it.
    WaitingQuestions()
        : asked(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          withdrawn(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~WaitingQuestions() override {
        CloseHandle(asked);
        CloseHandle(withdrawn);
    }
    // Blocks the engine's thread until the question is withdrawn, or for at most 30 seconds, then
    // answers Skip for this one item only.
    Choice<NameTakenAnswer> NameTaken(const NameTakenQuestion&) override {
        SetEvent(asked);
        WaitForSingleObject(withdrawn, 30000);
        return {NameTakenAnswer::Skip, false};
    }
    // When the engine withdraws the question, the wait in NameTaken ends.
    void Withdraw() override { SetEvent(withdrawn); }
    HANDLE asked, withdrawn;
};

// One worker, so that nothing else goes on while the question is open (with several, the others go on).
TEST(TransferEngine, ACancelWhileAQuestionIsOpenWithdrawsItAndTheWorkStops) {
    TempTree tree;
    AddSources(tree);
    tree.AddFolder(L"dst");
    // The copy of loose.txt meets this taken name first, and with one worker that question holds
    // everything else.
    tree.AddFile(L"dst\\loose.txt", "taken");
    auto questions = std::make_shared<WaitingQuestions>();
    std::unique_ptr<TransferJob> job = TransferJob::Start(
        {TransferKind::Copy, {tree.Path(L"src\\loose.txt"), tree.Path(L"src\\Folder")}, tree.Path(L"dst"), 1},
        questions);
    // The Cancel is given only once the question is open, so the job has to withdraw it before it
    // can stop.
    ASSERT_EQ(WaitForSingleObject(questions->asked, 30000), WAIT_OBJECT_0);
    job->Cancel();
    ASSERT_TRUE(job->Wait(30000));
    EXPECT_TRUE(job->Result().cancelled);
    // The taken file is left as it was, and Folder, which came after the question, is never made.
    EXPECT_EQ(ContentsOf(tree.Path(L"dst\\loose.txt")), "taken");
    EXPECT_FALSE(There(tree.Path(L"dst\\Folder")));
}

// With several workers a question holds up its own item only: the rest is copied while it is open.
TEST(TransferEngine, AQuestionHoldsUpOnlyItsItem) {
    TempTree tree;
    AddSources(tree);
    tree.AddFolder(L"dst");
    tree.AddFile(L"dst\\loose.txt", "taken");
    JobCell cell;
    bool restDone = false;
    auto questions = std::make_shared<ScriptedQuestions>();
    questions->nameAnswers = {{NameTakenAnswer::Skip}};
    // The question is held open while the other workers go on; the progress is polled every 10 ms
    // for at most 3000 tries, about 30 seconds.
    questions->whenAsked = [&] {
        // Everything but the item asked about, done meanwhile (or the test's limit reached).
        for (int i = 0; i < 3000 && !restDone; ++i) {
            const TransferProgress progress = cell.Get().Progress();
            // All done but one: every item except the loose.txt asked about is finished while the
            // question is still open.
            restDone = progress.phase == TransferProgress::Phase::Working &&
                       progress.itemsDone + 1 == progress.itemsTotal;
            if (!restDone) Sleep(10);
        }
    };
    const TransferResult result = RunToEnd(
        {TransferKind::Copy, {tree.Path(L"src\\loose.txt"), tree.Path(L"src\\Folder")}, tree.Path(L"dst"), 3},
        questions, &cell);
    EXPECT_TRUE(restDone);
    // When the question returns, Skip leaves the taken loose.txt alone and counts it as the one
    // skipped item.
    EXPECT_EQ(result.skipped.size(), 1u);
    EXPECT_EQ(TreeOf(tree.Path(L"dst\\Folder")), TreeOf(tree.Path(L"src\\Folder")));
}

// A move across volumes whose source cannot be removed once copied: the item is whole in both places,
// named among the failed, and its undo takes the copy back.
TEST(TransferEngine, AMovedFileWhoseSourceStaysIsInBothPlacesAndSaysSo) {
    TempTree tree;
    AddSources(tree);
    tree.AddFolder(L"dst");
    TransferFaultScope fault([&](TransferCall call, const std::wstring& path) -> DWORD {
        // Each move has to copy and then remove its source; only the removal of b.txt is refused,
        // after it has been copied.
        if (call == TransferCall::MoveItem) return ERROR_NOT_SAME_DEVICE;
        return call == TransferCall::DeleteItem && shell_fixture::LeafOf(path) == L"b.txt"
                   ? ERROR_ACCESS_DENIED
                   : 0;
    });
    const TransferResult result =
        RunToEnd({TransferKind::Move, {tree.Path(L"src\\Folder")}, tree.Path(L"dst")});
    ASSERT_EQ(result.failed.size(), 1u) << Names(result.failed);
    EXPECT_EQ(result.failed[0].path, tree.Path(L"src\\Folder\\Inner\\b.txt"));
    // b.txt is whole in both places, and it is the one item named among the failed.
    EXPECT_EQ(ContentsOf(tree.Path(L"src\\Folder\\Inner\\b.txt")), Filler(5000, 'b'));
    EXPECT_EQ(ContentsOf(tree.Path(L"dst\\Folder\\Inner\\b.txt")), Filler(5000, 'b'));
    // Inner and b.txt stay in the source, because Inner cannot be removed while b.txt is in it.
    EXPECT_EQ(TreeOf(tree.Path(L"src\\Folder")).size(), 2u) << "Inner and b.txt stay; the rest went";
    // The Made step points at the copy of b.txt in the target, so undoing the move removes that
    // copy.
    const auto made = std::find_if(result.undo.steps.begin(), result.undo.steps.end(),
                                   [&](const UndoStep& step) { return step.kind == UndoStep::Kind::Made; });
    ASSERT_NE(made, result.undo.steps.end());
    EXPECT_EQ(made->to, tree.Path(L"dst\\Folder\\Inner\\b.txt"));
}

} // namespace
