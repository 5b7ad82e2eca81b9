// The progress window with real jobs on a tree in the temp folder, slowed by the engine's fault hook so
// that they run a few seconds: it shows only once a job has run a second, its rows show the job's
// figures, Pause, Resume and Cancel reach the job, each job has its row, and the question before the
// main window closes cancels what runs. The buttons are clicked through their windows.
#include "commands/progress/progress_row.h"
#include "commands/progress/progress_text.h"
#include "commands/progress/progress_window.h"
#include "../TransferFixture.h"
#include "support/ExceptionLog.h"

#include "application.h"

#include <atomic>

namespace {

using namespace transfer_fixture;
using shell_fixture::TempTree;
using Clock = std::chrono::steady_clock;

const int kFiles = 60;
// Each file's copy is held up in the fault hook this long: 2.4 s for them all, unless a test wants more.
std::atomic<DWORD> g_fileMilliseconds{40};

std::wstring WindowText(HWND window) {
    wchar_t text[1024] = L"";
    GetWindowTextW(window, text, 1024);
    return text;
}

bool Contains(const std::wstring& text, const std::wstring& part) {
    return text.find(part) != std::wstring::npos;
}

// Runs the window's messages until `done` holds, at most `milliseconds`; `each` is looked at meanwhile.
template <class Done> bool PumpUntil(Done done, DWORD milliseconds, const std::function<void()>& each = {}) {
    const auto until = Clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done()) {
        if (Clock::now() > until) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        Application->ProcessMessages();
        if (each) each();
    }
    return true;
}

int g_answer = IDYES;
bool g_asked = false;

// Runs inside the message box: answers it with g_answer.
void CALLBACK Answer(HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = FindWindowW(L"#32770", nullptr);
    if (!dialog || !IsWindowVisible(dialog)) return;
    g_asked = true;
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(g_answer, BN_CLICKED), 0);
}

struct Answering {
    explicit Answering(int answer)
        : m_timer((g_answer = answer, g_asked = false, SetTimer(nullptr, 0, 200, Answer))) {}
    ~Answering() { KillTimer(nullptr, m_timer); }
    UINT_PTR m_timer;
};

class ProgressWindowTest : public ::testing::Test {
protected:
    ProgressWindowTest()
        : slow([](TransferCall call, const std::wstring&) -> DWORD {
              if (call == TransferCall::CopyFile) Sleep(g_fileMilliseconds);
              return 0;
          }) {
        tree.AddFolder(L"src");
        for (int i = 0; i < kFiles; ++i)
            tree.AddFile(L"src\\file" + std::to_wstring(i) + L".txt", Filler(10, char(i)));
        window->OnFinished = [this](std::unique_ptr<TransferJob> job) { ended.push_back(std::move(job)); };
    }
    ~ProgressWindowTest() override {
        EXPECT_TRUE(errors.messages.empty()) << ToUtf8(errors.messages.front());
    }

    // A copy of every file of src into `target` (made here), one file at a time.
    void StartCopy(const std::wstring& target) {
        tree.AddFolder(target);
        std::vector<std::wstring> sources;
        for (int i = 0; i < kFiles; ++i)
            sources.push_back(tree.Path(L"src\\file" + std::to_wstring(i) + L".txt"));
        window->Add(TransferJob::Start({TransferKind::Copy, sources, tree.Path(target), 1},
                                       std::make_shared<ScriptedQuestions>(), window->Listener()));
    }
    bool Shown() const { return window->HandleAllocated() && IsWindowVisible(window->Handle()); }
    bool RowShown() {
        return PumpUntil([&] { return window->RowCount() > 0; }, 5000);
    }
    // Every file in `target` is whole: as long as its source.
    void ExpectWholeFiles(const std::wstring& target) {
        for (const auto& [name, contents] : TreeOf(tree.Path(target)))
            EXPECT_EQ(contents, ContentsOf(tree.Path(L"src\\" + name))) << ToUtf8(name);
    }

    ExceptionLog errors;
    TempTree tree;
    TransferFaultScope slow;
    std::unique_ptr<TProgressWindow> window = std::make_unique<TProgressWindow>(nullptr);
    std::vector<std::unique_ptr<TransferJob>> ended;
};

TEST_F(ProgressWindowTest, AJobThatEndsWithinASecondNeverShows) {
    // Ten files at 40 ms: it runs long enough for the window to look at it a few times.
    tree.AddFolder(L"quick");
    std::vector<std::wstring> sources;
    for (int i = 0; i < 10; ++i) sources.push_back(tree.Path(L"src\\file" + std::to_wstring(i) + L".txt"));
    const auto added = Clock::now();
    window->Add(TransferJob::Start({TransferKind::Copy, sources, tree.Path(L"quick"), 1},
                                   std::make_shared<ScriptedQuestions>(), window->Listener()));
    bool everShown = false;
    auto endedAfter = Clock::duration::max();
    EXPECT_FALSE(PumpUntil([] { return false; }, 1500,
                           [&] {
                               everShown |= Shown();
                               if (!ended.empty() && endedAfter == Clock::duration::max())
                                   endedAfter = Clock::now() - added;
                           }));
    // A machine too busy to end the job within the second shows it, as it should.
    if (endedAfter < TProgressWindow::kShowAfter) EXPECT_FALSE(everShown);
    ASSERT_EQ(ended.size(), 1u) << "the job is handed back once it has ended";
    EXPECT_TRUE(ended[0]->Result().Whole());
    EXPECT_EQ(ended[0]->Result().undo.kind, UndoRecord::Kind::Copy) << "the caller keeps the undo record";
    EXPECT_FALSE(window->AnyRunning());
}

TEST_F(ProgressWindowTest, ARowShowsAfterASecondWithTheJobsFiguresAndGoesWhenItEnds) {
    const auto added = Clock::now();
    StartCopy(L"dst");
    bool shownEarly = false;
    ASSERT_TRUE(PumpUntil([&] { return Shown(); }, 5000,
                          [&] {
                              if (Clock::now() - added < std::chrono::milliseconds(900))
                                  shownEarly |= Shown();
                          }));
    EXPECT_FALSE(shownEarly);
    EXPECT_GE(Clock::now() - added, TProgressWindow::kShowAfter);
    ASSERT_EQ(window->RowCount(), 1);
    TProgressRow& row = window->Row(0);
    EXPECT_EQ(ToUtf8(WindowText(row.Title().Handle())),
              ToUtf8(L"Copying 60 items to \"" + tree.Path(L"dst") + L"\""));
    EXPECT_EQ(WindowText(row.PauseButton().Handle()), L"&Pause");
    EXPECT_EQ(WindowText(row.CancelButton().Handle()), L"Cancel");
    wchar_t className[64] = L"";
    GetClassNameW(row.Bar().Handle(), className, 64);
    EXPECT_EQ(std::wstring(className), PROGRESS_CLASSW);

    // What the row says is what the job says, a moment later.
    ASSERT_TRUE(PumpUntil([&] { return row.Job().Progress().itemsDone >= 5; }, 5000));
    PumpUntil([] { return false; }, 2 * TProgressWindow::kUpdateMilliseconds);
    const std::wstring counts = WindowText(row.Counts().Handle());
    EXPECT_TRUE(Contains(counts, L" of 60 items, ")) << ToUtf8(counts);
    EXPECT_TRUE(Contains(counts, L" of 600 bytes")) << ToUtf8(counts);
    const std::wstring current = WindowText(row.Current().Handle());
    EXPECT_EQ(current.rfind(L"file", 0), 0u) << "the name first: " << ToUtf8(current);
    EXPECT_TRUE(Contains(current, L".txt in \"" + tree.Path(L"src") + L"\"")) << ToUtf8(current);
    EXPECT_TRUE(Contains(WindowText(row.SpeedAndTime().Handle()), L" left"));
    const LRESULT position = SendMessageW(row.Bar().Handle(), PBM_GETPOS, 0, 0);
    EXPECT_GT(position, 0);
    EXPECT_LT(position, 1000);

    ASSERT_TRUE(PumpUntil([&] { return !ended.empty(); }, 10000));
    EXPECT_EQ(window->RowCount(), 0);
    EXPECT_FALSE(Shown()) << "no row is left";
    EXPECT_TRUE(ended[0]->Result().Whole());
    EXPECT_EQ(TreeOf(tree.Path(L"dst")).size(), size_t(kFiles));
}

TEST_F(ProgressWindowTest, PauseHoldsTheJobResumeLetsItGoAndCancelStopsIt) {
    StartCopy(L"dst");
    ASSERT_TRUE(RowShown());
    TProgressRow& row = window->Row(0);
    TransferJob& job = row.Job();

    row.PauseButton().Click();
    EXPECT_TRUE(job.Progress().paused);
    EXPECT_EQ(WindowText(row.PauseButton().Handle()), L"&Resume");
    EXPECT_EQ(WindowText(row.SpeedAndTime().Handle()), L"Paused");
    // The file in hand may still end; then nothing more is done: the count is taken once it has
    // stood still a while (a busy machine may take longer than a file's time to end it).
    uint64_t held = job.Progress().itemsDone;
    PumpUntil(
        [&] {
            PumpUntil([] { return false; }, 3 * g_fileMilliseconds);
            const uint64_t now = job.Progress().itemsDone;
            const bool still = now == held;
            held = now;
            return still;
        },
        3000);
    PumpUntil([] { return false; }, 500);
    EXPECT_EQ(job.Progress().itemsDone, held) << "nothing is done while paused";

    row.PauseButton().Click();
    EXPECT_FALSE(job.Progress().paused);
    EXPECT_EQ(WindowText(row.PauseButton().Handle()), L"&Pause");
    ASSERT_TRUE(PumpUntil([&] { return job.Progress().itemsDone > held; }, 3000)) << "it goes on";

    const auto cancelled = Clock::now();
    row.CancelButton().Click();
    EXPECT_FALSE(IsWindowEnabled(row.PauseButton().Handle()));
    EXPECT_TRUE(job.Wait(1000)) << "Cancel stops the job within a second";
    // (The row goes at the window's next look; Wine under the tests' window manager takes two seconds
    // to hide a window.)
    ASSERT_TRUE(PumpUntil([&] { return !ended.empty(); }, 5000));
    EXPECT_EQ(window->RowCount(), 0);
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(ended[0]->Result().cancelled);
    EXPECT_LT(TreeOf(tree.Path(L"dst")).size(), size_t(kFiles));
    ExpectWholeFiles(L"dst");
}

TEST_F(ProgressWindowTest, TwoJobsShowTwoRowsAndTheCloseQuestionCancelsWhatRuns) {
    // Long enough to outlast two questions: Wine under the tests' window manager takes two seconds to
    // take a message box down.
    g_fileMilliseconds = 150;
    {
        Answering unasked(IDNO);
        EXPECT_TRUE(window->ConfirmClose(nullptr)) << "nothing runs: the main window may close";
        EXPECT_FALSE(g_asked);
    }
    StartCopy(L"one");
    StartCopy(L"two");
    ASSERT_TRUE(PumpUntil([&] { return window->RowCount() == 2; }, 5000));
    EXPECT_TRUE(Contains(WindowText(window->Row(0).Title().Handle()), tree.Path(L"one")));
    EXPECT_TRUE(Contains(WindowText(window->Row(1).Title().Handle()), tree.Path(L"two")));
    EXPECT_EQ(window->ClientHeight(), 2 * TProgressRow::HeightAt(window->CurrentPPI()));
    EXPECT_LT(window->Row(0).Top() + window->Row(0).Height(), window->Row(1).Top() + 1)
        << "one row under the other";

    {
        Answering no(IDNO);
        EXPECT_FALSE(window->ConfirmClose(nullptr));
        EXPECT_TRUE(g_asked);
    }
    EXPECT_TRUE(window->AnyRunning()) << "No leaves them running";
    EXPECT_TRUE(ended.empty());

    {
        Answering yes(IDYES);
        EXPECT_TRUE(window->ConfirmClose(nullptr));
        EXPECT_TRUE(g_asked);
    }
    EXPECT_FALSE(window->AnyRunning());
    EXPECT_EQ(window->RowCount(), 0);
    EXPECT_FALSE(Shown());
    ASSERT_EQ(ended.size(), 2u);
    for (const auto& job : ended) EXPECT_TRUE(job->Result().cancelled);
    ExpectWholeFiles(L"one");
    ExpectWholeFiles(L"two");
}

// A row moved to a monitor of another DPI keeps its parts in proportion.
TEST_F(ProgressWindowTest, RowsScaleWithTheWindowsDpi) {
    StartCopy(L"dst");
    ASSERT_TRUE(RowShown());
    const int ppi = window->CurrentPPI() * 3 / 2;
    RECT outer;
    GetWindowRect(window->Handle(), &outer);
    RECT suggested{outer.left, outer.top, outer.left + (outer.right - outer.left) * 3 / 2,
                   outer.top + (outer.bottom - outer.top) * 3 / 2};
    SendMessageW(window->Handle(), WM_DPICHANGED, MAKEWPARAM(ppi, ppi), reinterpret_cast<LPARAM>(&suggested));
    Application->ProcessMessages();
    TProgressRow& row = window->Row(0);
    EXPECT_EQ(row.Height(), TProgressRow::HeightAt(ppi));
    EXPECT_EQ(row.PauseButton().Height(), MulDiv(24, ppi, 96));
    EXPECT_EQ(row.PauseButton().Width(), MulDiv(80, ppi, 96));
    EXPECT_LE(row.CancelButton().Left() + row.CancelButton().Width(), row.Width());
}

} // namespace
