// The questions of a copy, a move or a delete in real dialogs: what each shows, what each button
// answers, with and without "Do this for all"; and the bridge that brings an engine thread's question
// to the window's thread, withdraws it, and answers at once when the window is gone.
#include "commands/transfer_window/transfer_question_dialogs.h"
#include "commands/transfer_window/window_questions.h"
#include "list/detail_values.h"
#include "TransferFixture.h"

#include <atomic>
#include <cstdlib>
#include <functional>
#include <thread>

namespace {

using namespace transfer_fixture;
using shell_fixture::PumpUntil;
using shell_fixture::TempTree;

// A window of our own for the questions to be modal to, big enough for a dialog at 144 DPI to fit over
// its middle.
struct Owner {
    // A STATIC window needs no class of its own; it is shown at a known rectangle so that the
    // dialog's middle can be compared with this window's middle.
    Owner()
        : window(CreateWindowExW(0, L"STATIC", L"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 1000,
                                 750, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr)) {}
    ~Owner() {
        // A test may destroy the window itself, as the owner-gone test does, so it is destroyed
        // here only while it still exists.
        if (IsWindow(window)) DestroyWindow(window);
    }
    HWND window;
};

// The question's dialog shown on this thread now, if any.
HWND OpenQuestion() {
    // Only this thread's top-level windows are enumerated, and "#32770" is the class Windows gives
    // dialog boxes; the callback stores the first visible one and returns FALSE to stop there.
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM into) {
            // Sixteen characters hold "#32770" and its terminator; a longer class name is cut
            // short and so never matches.
            wchar_t name[16] = L"";
            GetClassNameW(window, name, 16);
            // A dialog that exists but is not yet visible is passed over, so a later tick sees it
            // once it shows.
            if (std::wstring(name) != L"#32770" || !IsWindowVisible(window)) return TRUE;
            *reinterpret_cast<HWND*>(into) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// Text past 1023 characters is cut off, which the searches in these tests do not reach.
std::wstring TextOf(HWND window) {
    wchar_t text[1024] = L"";
    GetWindowTextW(window, text, 1024);
    return text;
}

// Every control's text, one a line.
std::wstring TextsOf(HWND dialog) {
    // Children are visited in z-order, each text ending its own line, and the callers add the
    // dialog's caption at the end.
    std::wstring texts;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        texts += TextOf(child) + L"\n";
    return texts;
}

// The first child in z-order whose text contains `words` is returned, whatever its class, so the
// words must be unique enough within the dialog.
HWND ButtonWith(HWND dialog, const std::wstring& words) {
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (TextOf(child).find(words) != std::wstring::npos) return child;
    return nullptr;
}

// While it lives, each question's dialog that opens on this thread is handed to `act` once (from a
// timer, which the dialog's own loop runs).
class WhenShown {
public:
    // A timer without a window, id 0, is a thread timer: any message loop on this thread
    // dispatches it, the modal dialog's own included, so Tick runs while AskNameTaken or
    // AskFailure is still blocked inside its dialog.
    explicit WhenShown(std::function<void(HWND)> act) {
        s_act = std::move(act);
        s_seen = 0;
        s_last = nullptr;
        m_timer = SetTimer(nullptr, 0, 50, Tick);
    }
    // After the timer is killed, `s_act` is cleared so that a tick already queued finds nothing to
    // call.
    ~WhenShown() {
        KillTimer(nullptr, m_timer);
        s_act = nullptr;
    }
    static int Seen() { return s_seen; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        HWND dialog = OpenQuestion();
        // `s_last` keeps a dialog from being handed over again on the ticks that come while it
        // stays open; a dialog with another handle counts anew.
        if (!dialog || dialog == s_last || !s_act) return;
        s_last = dialog;
        ++s_seen;
        s_act(dialog);
    }
    UINT_PTR m_timer;
    // Static because a timer callback gets no context pointer; so only one WhenShown may live at a
    // time, and its constructor resets all three.
    static inline std::function<void(HWND)> s_act;
    static inline int s_seen = 0;
    static inline HWND s_last = nullptr;
};

// Answers by a button whose caption holds `words` (none: Esc, "Enter": the Enter key), ticking "Do
// this for all" first when asked.
void Answer(HWND dialog, const wchar_t* words, bool forAll) {
    // The box is clicked before the answer's button, so the dialog already holds the tick when it
    // closes.
    if (forAll) {
        HWND box = ButtonWith(dialog, L"Do this for all");
        ASSERT_NE(box, nullptr) << U8(TextsOf(dialog));
        SendMessageW(box, BM_CLICK, 0, 0);
    }
    // Esc and Enter are posted as WM_KEYDOWN to the focused control inside the dialog, or to the
    // dialog itself, so the dialog's own loop takes them as a key press; posting lets Answer
    // return before the key is handled.
    if (!words || std::wstring(words) == L"Enter") {
        const WPARAM key = words ? VK_RETURN : VK_ESCAPE;
        HWND focus = GetFocus();
        PostMessageW(focus && IsChild(dialog, focus) ? focus : dialog, WM_KEYDOWN, key, 0);
        return;
    }
    HWND button = ButtonWith(dialog, words);
    // ASSERT_NE leaves only Answer, not the test, so the dialog is then left for the test's own
    // checks to fail on.
    ASSERT_NE(button, nullptr) << "no button says " << U8(words) << " in " << U8(TextsOf(dialog));
    SendMessageW(button, BM_CLICK, 0, 0);
}

// The field after the month is the day of the week, which SystemTimeToFileTime ignores; the result
// counts 100-ns ticks without any change of time zone.
FILETIME TimeOf(int year, int month, int day, int hour) {
    SYSTEMTIME system{WORD(year), WORD(month), 0, WORD(day), WORD(hour), 0, 0, 0};
    FILETIME time{};
    SystemTimeToFileTime(&system, &time);
    return time;
}

// Joins the two 32-bit halves into the one 64-bit count that LocalTimeText takes.
uint64_t Ticks(FILETIME time) { return (uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime; }

// Both sizes and both times differ, and the two files sit in different folders, so each shown
// value can be told apart from the other's.
NameTakenQuestion ATakenName() {
    NameTakenQuestion question;
    question.name = L"a & b.txt";
    question.source = {L"C:\\From here\\a & b.txt", false, 2500, TimeOf(2021, 3, 4, 10)};
    question.existing = {L"D:\\Target\\a & b.txt", false, 1048576, TimeOf(2019, 11, 12, 15)};
    return question;
}

// Every case opens a fresh dialog on the same owner; Esc and Enter both answer Skip, and neither
// can tick "Do this for all".
TEST(TransferQuestions, NameTakenShowsBothFilesAndEachButtonGivesItsAnswer) {
    struct Case {
        const wchar_t* button; // none: Esc
        bool forAll;
        NameTakenAnswer answer;
    };
    const Case cases[] = {
        {L"Replace", false, NameTakenAnswer::Replace},    {L"Replace", true, NameTakenAnswer::Replace},
        {L"Skip", false, NameTakenAnswer::Skip},          {L"Skip", true, NameTakenAnswer::Skip},
        {L"Keep both", false, NameTakenAnswer::KeepBoth}, {L"Keep both", true, NameTakenAnswer::KeepBoth},
        {nullptr, false, NameTakenAnswer::Skip},          {L"Enter", false, NameTakenAnswer::Skip},
    };
    Owner owner;
    const NameTakenQuestion question = ATakenName();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button ? U8(c.button) : "Esc") + (c.forAll ? ", for all" : ""));
        std::wstring texts;
        bool modal = false, owned = false;
        POINT middle{}, ownersMiddle{};
        LOGFONTW font{};
        WhenShown script([&](HWND dialog) {
            texts = TextsOf(dialog) + TextOf(dialog);
            // Sampled inside the callback, while the dialog is still open: the owner is disabled
            // only for as long as the dialog is modal to it.
            modal = !IsWindowEnabled(owner.window);
            owned = GetWindow(dialog, GW_OWNER) == owner.window;
            RECT mine{}, its{};
            GetWindowRect(dialog, &mine);
            GetWindowRect(owner.window, &its);
            // The middles are compared below with a tolerance of 4 pixels summed over x and y,
            // which absorbs rounding of an odd width or height.
            middle = {(mine.left + mine.right) / 2, (mine.top + mine.bottom) / 2};
            ownersMiddle = {(its.left + its.right) / 2, (its.top + its.bottom) / 2};
            // WM_GETFONT hands back the dialog's font, and GetObjectW fills `font` with that
            // font's description.
            GetObjectW(reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)), sizeof font, &font);
            Answer(dialog, c.button, c.forAll);
        });
        const Choice<NameTakenAnswer> choice = AskNameTaken(owner.window, question);
        EXPECT_EQ(WhenShown::Seen(), 1);
        EXPECT_EQ(choice.answer, c.answer);
        EXPECT_EQ(choice.forAll, c.forAll);
        EXPECT_TRUE(modal && owned) << "modal to its owner";
        EXPECT_LE(std::abs(middle.x - ownersMiddle.x) + std::abs(middle.y - ownersMiddle.y), 4)
            << "over the owner's middle";
        // The main window's font, at the screen's DPI.
        EXPECT_EQ(std::wstring(font.lfFaceName), L"Segoe UI");
        HDC screen = GetDC(nullptr);
        // lfHeight may be negative (a character height), hence abs; 9 points at 96 DPI is
        // MulDiv(9, 96, 72) = 12 pixels, at 144 DPI it is 18.
        EXPECT_EQ(std::abs(font.lfHeight), MulDiv(9, GetDeviceCaps(screen, LOGPIXELSY), 72));
        ReleaseDC(nullptr, screen);
        // Sizes and times must read exactly as the detail values format them, through the same
        // KilobyteText and LocalTimeText.
        for (const std::wstring& shown :
             {std::wstring(L"The destination already has a file named \"a & b.txt\""), KilobyteText(2500),
              KilobyteText(1048576), LocalTimeText(Ticks(question.source.written)),
              LocalTimeText(Ticks(question.existing.written)), std::wstring(L"C:\\From here"),
              std::wstring(L"D:\\Target")}) {
            EXPECT_NE(texts.find(shown), std::wstring::npos) << U8(shown) << " not in\n" << U8(texts);
        }
    }
    // Checked after the last dialog has closed, so the owner has been enabled again.
    EXPECT_TRUE(IsWindowEnabled(owner.window)) << "the owner works again";
}

// Unlike the name question, Esc here answers Cancel.
TEST(TransferQuestions, FailureNamesItsItemAndWhyAndEachButtonGivesItsAnswer) {
    struct Case {
        const wchar_t* button; // none: Esc
        bool forAll;
        FailureAnswer answer;
    };
    const Case cases[] = {
        {L"Try again", false, FailureAnswer::TryAgain}, {L"Try again", true, FailureAnswer::TryAgain},
        {L"Skip", false, FailureAnswer::Skip},          {L"Skip", true, FailureAnswer::Skip},
        {L"Cancel", false, FailureAnswer::Cancel},      {L"Cancel", true, FailureAnswer::Cancel},
        {nullptr, false, FailureAnswer::Cancel},
    };
    Owner owner;
    // The dialog is expected to show the verb with the leaf, the item's folder and the reason's
    // text, as the checks below look for.
    const FailureQuestion question{L"C:\\Work\\report.doc", L"Moving", ERROR_ACCESS_DENIED,
                                   L"Access is denied: the file is open in another program."};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button ? U8(c.button) : "Esc") + (c.forAll ? ", for all" : ""));
        std::wstring texts;
        WhenShown script([&](HWND dialog) {
            texts = TextsOf(dialog) + TextOf(dialog);
            Answer(dialog, c.button, c.forAll);
        });
        const Choice<FailureAnswer> choice = AskFailure(owner.window, question);
        EXPECT_EQ(WhenShown::Seen(), 1);
        EXPECT_EQ(choice.answer, c.answer);
        EXPECT_EQ(choice.forAll, c.forAll);
        for (const wchar_t* shown :
             {L"Moving \"report.doc\"", L"C:\\Work", L"the file is open in another program"})
            EXPECT_NE(texts.find(shown), std::wstring::npos) << U8(shown) << " not in\n" << U8(texts);
    }
}

// A question asked on a thread of its own, as the engine asks; Done() without a message pumped.
template <class Reply> class Asker {
public:
    // The thread holds the slot by its own shared_ptr, so a thread detached by the destructor
    // still has a live slot to write into.
    explicit Asker(std::function<Reply()> ask)
        : m_slot(std::make_shared<Slot>()), m_thread([slot = m_slot, ask] {
              // The reply is written before the event is set, so a caller who has seen Done() then
              // reads a whole reply.
              slot->reply = ask();
              SetEvent(slot->done);
          }) {}
    ~Asker() {
        // A thread that never gets its answer is left behind (the process ends it), so that the fault
        // fails the test instead of hanging it.
        if (!Done(10000)) {
            ADD_FAILURE() << "the asking thread still waits for its answer";
            m_thread.detach();
        } else {
            m_thread.join();
        }
    }
    // With the default 0 it only polls; it never pumps messages.
    bool Done(DWORD milliseconds = 0) const {
        return WaitForSingleObject(m_slot->done, milliseconds) == WAIT_OBJECT_0;
    }
    // The window's thread must pump for the bridge to show the question at all, so this pumps for
    // up to 10 s until the asking thread is done.
    bool PumpToEnd() {
        return PumpUntil([this] { return Done(); }, 10000);
    }
    const Reply& Get() const { return m_slot->reply; }

private:
    struct Slot {
        // Manual reset, so every later Done() keeps returning true once the reply is in.
        HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        Reply reply{};
        ~Slot() { CloseHandle(done); }
    };
    std::shared_ptr<Slot> m_slot;
    std::thread m_thread;
};

// The same WindowQuestions serves both blocks in turn; each block's WhenShown ends before the next
// is made, as its static state needs.
TEST(TransferQuestions, TheBridgeShowsAnotherThreadsQuestionOnTheWindowsThread) {
    Owner owner;
    auto questions = std::make_shared<WindowQuestions>(owner.window);
    DWORD shownOn = 0;
    {
        WhenShown script([&](HWND dialog) {
            shownOn = GetWindowThreadProcessId(dialog, nullptr);
            EXPECT_NE(TextsOf(dialog).find(L"a & b.txt"), std::wstring::npos);
            Answer(dialog, L"Keep both", true);
        });
        Asker<Choice<NameTakenAnswer>> asker([questions] { return questions->NameTaken(ATakenName()); });
        ASSERT_TRUE(asker.PumpToEnd()) << "no answer";
        // GetWindowThreadProcessId gives the id of the thread that created the dialog.
        EXPECT_EQ(shownOn, GetCurrentThreadId()) << "the dialog ran on the window's thread";
        EXPECT_EQ(asker.Get().answer, NameTakenAnswer::KeepBoth);
        EXPECT_TRUE(asker.Get().forAll);
    }
    {
        WhenShown script([&](HWND dialog) { Answer(dialog, L"Try again", false); });
        Asker<Choice<FailureAnswer>> asker([questions] {
            return questions->Failed({L"C:\\x\\gone.txt", L"Copying", ERROR_FILE_NOT_FOUND, L""});
        });
        ASSERT_TRUE(asker.PumpToEnd()) << "no answer";
        EXPECT_EQ(asker.Get().answer, FailureAnswer::TryAgain);
        EXPECT_FALSE(asker.Get().forAll);
    }
}

TEST(TransferQuestions, WithdrawClosesTheDialogOpenAndAnswersEveryLaterQuestionAtOnce) {
    struct Case {
        const char* what;
        bool fromAnotherThread; // else from the window's, as its Cancel button would
        bool failure;           // else a name taken
    };
    for (const Case c : {Case{"a failure, withdrawn on the window's thread", false, true},
                         Case{"a failure, withdrawn on a third thread", true, true},
                         Case{"a name taken, withdrawn on the window's thread", false, false},
                         Case{"a name taken, withdrawn on a third thread", true, false}}) {
        SCOPED_TRACE(c.what);
        Owner owner;
        auto questions = std::make_shared<WindowQuestions>(owner.window);
        std::thread withdrawer;
        // By value: a thread left waiting by a fault outlives this scope.
        auto ask = [questions, failure = c.failure] {
            return failure ? int(questions
                                     ->Failed({L"C:\\x\\a.txt", L"Deleting", ERROR_ACCESS_DENIED,
                                               L"Access is denied."})
                                     .answer)
                           : int(questions->NameTaken(ATakenName()).answer);
        };
        // A withdrawn failure answers Cancel and a withdrawn name question answers Skip.
        const int withdrawnAnswer = c.failure ? int(FailureAnswer::Cancel) : int(NameTakenAnswer::Skip);
        {
            WhenShown script([&](HWND) {
                // The third thread captures by reference and is joined before this block ends,
                // while `questions` still lives.
                if (c.fromAnotherThread) withdrawer = std::thread([&] { questions->Withdraw(); });
                else questions->Withdraw();
            });
            Asker<int> asker(ask);
            ASSERT_TRUE(asker.PumpToEnd()) << "no answer";
            EXPECT_EQ(WhenShown::Seen(), 1);
            EXPECT_EQ(asker.Get(), withdrawnAnswer);
            // The dialog may take further pumping to go away after its answer is already in.
            EXPECT_TRUE(PumpUntil([] { return OpenQuestion() == nullptr; }, 5000)) << "the dialog stayed";
            if (withdrawer.joinable()) withdrawer.join();
        }
        // Asked after: answered at once, without a dialog and without the window's thread.
        WhenShown none([](HWND) {});
        Asker<int> later(ask);
        // Waited on without pumping, so an answer here comes without the window's thread.
        EXPECT_TRUE(later.Done(5000)) << "a later question waited";
        EXPECT_EQ(later.Get(), withdrawnAnswer);
        shell_fixture::PumpUntilQuiet();
        EXPECT_EQ(WhenShown::Seen(), 0) << "no dialog after the withdrawal";
    }
}

TEST(TransferQuestions, AWithdrawnQuestionIsAnsweredWithoutTheWindowsThread) {
    // The window's thread withdraws and then waits for the job, as a job's end does: the question
    // posted but never shown must not hold the engine's thread.
    {
        Owner owner;
        auto questions = std::make_shared<WindowQuestions>(owner.window);
        Asker<Choice<FailureAnswer>> asker([questions] {
            return questions->Failed({L"C:\\x\\a.txt", L"Copying", ERROR_DISK_FULL, L"The disk is full."});
        });
        // No pumping meanwhile, so a question posted to the window's thread cannot be shown before
        // Withdraw.
        Sleep(200); // the question posted meanwhile
        questions->Withdraw();
        ASSERT_TRUE(asker.Done(5000)) << "the engine's thread still waits";
        EXPECT_EQ(asker.Get().answer, FailureAnswer::Cancel);
        // Set up after the withdrawal; the pumping then delivers whatever was posted for the
        // question, and no dialog may come of it.
        WhenShown script([](HWND) {});
        shell_fixture::PumpUntilQuiet();
        EXPECT_EQ(WhenShown::Seen(), 0) << "a dialog for a question answered already";
    }
}

TEST(TransferQuestions, TheOwnerGoneAnswersTheQuestionWaitingAndEveryLaterOne) {
    // Destroyed while a question waits to be shown (nobody pumps any more, as at the program's end),
    // and while its dialog is open.
    for (bool dialogOpen : {false, true}) {
        SCOPED_TRACE(dialogOpen ? "with the dialog open" : "before the dialog showed");
        Owner owner;
        auto questions = std::make_shared<WindowQuestions>(owner.window);
        // Used only when the dialog opens: the owner is destroyed from within the dialog's loop.
        // In the other case nothing is pumped, so the timer never fires.
        WhenShown script([&](HWND) { DestroyWindow(owner.window); });
        Asker<Choice<FailureAnswer>> asker([questions] {
            return questions->Failed({L"C:\\x\\a.txt", L"Copying", ERROR_DISK_FULL, L"The disk is full."});
        });
        if (dialogOpen) {
            ASSERT_TRUE(asker.PumpToEnd()) << "no answer";
            EXPECT_EQ(WhenShown::Seen(), 1);
        } else {
            Sleep(200);
            DestroyWindow(owner.window);
            ASSERT_TRUE(asker.Done(5000)) << "the engine's thread still waits";
        }
        EXPECT_EQ(asker.Get().answer, FailureAnswer::Cancel);
        EXPECT_FALSE(IsWindow(questions->Window())) << "the hidden window went with its owner";
        Asker<Choice<NameTakenAnswer>> later([questions] { return questions->NameTaken(ATakenName()); });
        EXPECT_TRUE(later.Done(5000)) << "a later question waited";
        // As after a withdrawal, a later name question answers Skip at once.
        EXPECT_EQ(later.Get().answer, NameTakenAnswer::Skip);
    }
}

TEST(TransferQuestions, ACopyOntoATakenNameAnsweredKeepBothKeepsBoth) {
    TempTree tree;
    tree.AddFolder(L"src");
    tree.AddFolder(L"dst");
    tree.AddFile(L"src\\a.txt", "the new one");
    tree.AddFile(L"dst\\a.txt", "the old one");
    Owner owner;
    std::wstring texts;
    WhenShown script([&](HWND dialog) {
        texts = TextsOf(dialog);
        Answer(dialog, L"Keep both", false);
    });
    // The copy runs on the engine's thread while this thread pumps, so its question shows in a
    // dialog here, and "Keep both" names the copy "a (2).txt".
    auto job = TransferJob::Start({TransferKind::Copy, {tree.Path(L"src\\a.txt")}, tree.Path(L"dst")},
                                  std::make_shared<WindowQuestions>(owner.window));
    ASSERT_TRUE(PumpUntil([&] { return job->Finished(); }, 30000)) << "the copy did not end";
    EXPECT_EQ(WhenShown::Seen(), 1);
    EXPECT_NE(texts.find(L"\"a.txt\""), std::wstring::npos) << U8(texts);
    EXPECT_TRUE(job->Result().Whole()) << Names(job->Result().failed);
    EXPECT_EQ(ContentsOf(tree.Path(L"dst\\a.txt")), "the old one");
    EXPECT_EQ(ContentsOf(tree.Path(L"dst\\a (2).txt")), "the new one");
}

TEST(TransferQuestions, AJobEndedByTheWindowWhileItsQuestionIsOpenStopsAndTheDialogCloses) {
    // The window's thread, inside the dialog's own loop (as a Cancel in the progress window runs),
    // lets the job go: its end waits for the engine's thread, which waits for the question.
    TempTree tree;
    tree.AddFolder(L"src");
    tree.AddFolder(L"dst");
    tree.AddFile(L"src\\a.txt", "the new one");
    tree.AddFile(L"dst\\a.txt", "the old one");
    Owner owner;
    std::unique_ptr<TransferJob> job;
    bool ended = false;
    WhenShown script([&](HWND) {
        // Destroying the job here runs on the window's thread, inside the dialog's loop, while the
        // engine's thread still waits on the open question.
        job.reset();
        ended = true;
    });
    job = TransferJob::Start({TransferKind::Copy, {tree.Path(L"src\\a.txt")}, tree.Path(L"dst")},
                             std::make_shared<WindowQuestions>(owner.window));
    ASSERT_TRUE(PumpUntil([&] { return ended; }, 30000)) << "the question never showed";
    EXPECT_TRUE(PumpUntil([] { return OpenQuestion() == nullptr; }, 5000)) << "the dialog stayed";
    EXPECT_TRUE(IsWindowEnabled(owner.window)) << "the owner works again";
    // The question was never answered with a copy, so "dst" still holds only the old file.
    EXPECT_EQ(TreeOf(tree.Path(L"dst")), (std::map<std::wstring, std::string>{{L"a.txt", "the old one"}}));
}

} // namespace
