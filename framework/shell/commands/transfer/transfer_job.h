// One copy, move, delete or undo running on a thread of its own, never on the caller's: what a window
// starts, shows and stops. The window polls Progress() or is told through the listener (a PostMessage
// to it, say: see PostTo); it answers the engine's questions through the TransferQuestions it gives.
//
//   auto job = TransferJob::Start({TransferKind::Copy, {L"C:\\a.txt"}, L"D:\\"}, questions,
//                                 PostTo(window, WM_APP + 1, 7));
//   ... on WM_APP + 1: job->Progress(); once job->Finished(): job->Result(), its undo record kept.
#pragma once

#include "commands/transfer/transfer_types.h"

#include <windows.h>

#include <functional>
#include <memory>

struct TransferListener {
    // On one of the engine's threads (two calls may overlap), at most a few times a second while the
    // work goes on.
    std::function<void()> progressed;
    // On the engine's thread, once, when Result() is ready.
    std::function<void()> finished;
};

// A listener that posts `message` to `window` with wParam `id`: lParam 0 for progress, 1 at the end.
TransferListener PostTo(HWND window, UINT message, WPARAM id);

class TransferJob {
public:
    // The questions are asked on the engine's thread; they are kept alive while the job runs.
    static std::unique_ptr<TransferJob> Start(TransferRequest request,
                                              std::shared_ptr<TransferQuestions> questions,
                                              TransferListener listener = {});
    // Reverses what an operation did (its result's undo record).
    static std::unique_ptr<TransferJob> StartUndo(UndoRecord record, TransferListener listener = {});

    // Cancels what is still running and waits for it to stop: a file halfway is removed first.
    ~TransferJob();
    TransferJob(const TransferJob&) = delete;
    TransferJob& operator=(const TransferJob&) = delete;

    // From any thread. A Cancel stops the work within a second (halfway through a file too); what was
    // done stays done. A question open at the time is answered first: Cancel calls the questions'
    // Withdraw for that.
    void Cancel();
    void Pause(bool paused);

    TransferProgress Progress() const;
    bool Finished() const noexcept;
    // Waits until the work has ended; false when `milliseconds` went by first (INFINITE waits).
    bool Wait(DWORD milliseconds = INFINITE) const;
    // Once Finished(): what was done, what failed or was skipped, and the undo record.
    const TransferResult& Result() const;
    // What the job was asked to do, for a window to name it ("Copying 3 items to ..."); an undo's has
    // no sources, and its record's kind in undoing.
    const TransferRequest& Request() const noexcept;
    UndoRecord::Kind Undoing() const noexcept;

private:
    struct State;
    explicit TransferJob(std::shared_ptr<State> state);
    std::shared_ptr<State> m_state;
};
