/*
 * Runs one transfer or undo on a thread of its own and lets any thread watch, pause or stop it.
 * Start and StartUndo fill a shared State and start a thread whose lambda holds its own share of
 * it; State::Run does the work, stores the result under the lock, sets finished and wakes Wait.
 * Cancel, Pause and Progress reach the worker only through the State's control and board. The
 * destructor cancels and joins, so the thread has ended before the job is gone.
 */
#include "commands/transfer/transfer_job.h"

#include "commands/transfer/progress_board.h"
#include "commands/transfer/transfer_control.h"
#include "commands/transfer/transfer_run.h"
#include "commands/transfer/transfer_undo.h"
#include "error.h"

#include <objbase.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

struct TransferJob::State {
    // Members are built in declaration order, and listener comes before board, so the board is
    // given the progressed callback of a listener already moved in.
    explicit State(TransferListener given) : listener(std::move(given)), board(listener.progressed) {}

    TransferListener listener;
    std::shared_ptr<TransferQuestions> questions; // none for an undo
    TransferRequest request;                      // none for an undo
    UndoRecord::Kind undoing = UndoRecord::Kind::None;
    ProgressBoard board;
    TransferControl control;
    TransferResult result;
    std::atomic<bool> finished{false};
    mutable std::mutex lock;
    mutable std::condition_variable ended;
    std::thread thread;

    // On the job's own thread: the work, then the result handed out.
    void Run(const std::function<TransferResult()>& work) {
        // The shell's delete (an undo's Trash) wants COM on the thread that calls it.
        const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
        // Any exception becomes a failure with an empty path, so the thread never ends by
        // throwing, which would terminate the process.
        TransferResult done;
        try {
            done = work();
        } catch (const Exception& e) {
            done.failed.push_back({L"", e.Message()});
        } catch (const std::exception& e) {
            // what() is narrow text, widened here char by char.
            done.failed.push_back(
                {L"", L"the engine stopped: " + std::wstring(e.what(), e.what() + strlen(e.what()))});
        }
        {
            // The result is stored before finished is set, and both under the lock, so a Wait
            // woken by finished, and a Result() after Finished(), see the whole result.
            std::lock_guard<std::mutex> held(lock);
            result = std::move(done);
            finished = true;
        }
        ended.notify_all();
        // CoInitializeEx succeeds with S_OK or S_FALSE, and each of those needs its own
        // CoUninitialize.
        if (SUCCEEDED(com)) CoUninitialize();
        // Told last, once the result is in place and the lock released, so the handler may call
        // Result() at once.
        if (listener.finished) listener.finished();
    }
};

TransferListener PostTo(HWND window, UINT message, WPARAM id) {
    return {[=] { PostMessageW(window, message, id, 0); }, [=] { PostMessageW(window, message, id, 1); }};
}

TransferJob::TransferJob(std::shared_ptr<State> state) : m_state(std::move(state)) {}

std::unique_ptr<TransferJob> TransferJob::Start(TransferRequest request,
                                                std::shared_ptr<TransferQuestions> questions,
                                                TransferListener listener) {
    auto state = std::make_shared<State>(std::move(listener));
    State* raw = state.get();
    raw->questions = std::move(questions);
    raw->request = std::move(request);
    // The thread's lambda keeps its own share of the State, and the work lambda reaches state
    // through it by reference.
    raw->thread = std::thread([state] {
        state->Run(
            [&] { return RunTransfer(state->request, *state->questions, state->control, state->board); });
    });
    // The constructor is private, so make_unique cannot build the job.
    return std::unique_ptr<TransferJob>(new TransferJob(std::move(state)));
}

std::unique_ptr<TransferJob> TransferJob::StartUndo(UndoRecord record, TransferListener listener) {
    auto state = std::make_shared<State>(std::move(listener));
    State* raw = state.get();
    raw->undoing = record.kind;
    // The record is moved into the thread's lambda, which owns it for as long as the work refers
    // to it.
    raw->thread = std::thread([state, record = std::move(record)] {
        state->Run([&] { return RunUndo(record, state->control, state->board); });
    });
    return std::unique_ptr<TransferJob>(new TransferJob(std::move(state)));
}

TransferJob::~TransferJob() {
    // Cancel comes first, so the join waits for the work to stop instead of running to its end.
    Cancel();
    if (m_state->thread.joinable()) m_state->thread.join();
}

void TransferJob::Cancel() {
    m_state->control.Cancel();
    // An undo has no questions; once finished, no question can be open.
    if (m_state->questions && !m_state->finished) m_state->questions->Withdraw();
}
void TransferJob::Pause(bool paused) { m_state->control.Pause(paused); }

TransferProgress TransferJob::Progress() const { return m_state->board.Snapshot(m_state->control.Paused()); }

bool TransferJob::Finished() const noexcept { return m_state->finished; }

bool TransferJob::Wait(DWORD milliseconds) const {
    std::unique_lock<std::mutex> held(m_state->lock);
    // INFINITE gets a wait with no limit rather than a timed wait of that many milliseconds.
    if (milliseconds == INFINITE) {
        m_state->ended.wait(held, [this] { return m_state->finished.load(); });
        return true;
    }
    return m_state->ended.wait_for(held, std::chrono::milliseconds(milliseconds),
                                   [this] { return m_state->finished.load(); });
}

const TransferResult& TransferJob::Result() const { return m_state->result; }

const TransferRequest& TransferJob::Request() const noexcept { return m_state->request; }

UndoRecord::Kind TransferJob::Undoing() const noexcept { return m_state->undoing; }
