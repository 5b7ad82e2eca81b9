// The engine's questions answered by the user, through dialogs on a window's thread. The engine's
// thread posts its question to a hidden window of ours and waits; the window's thread shows the dialog
// and hands the answer back. One per operation: its Withdraw is that operation's Cancel.
//
//   auto questions = std::make_shared<WindowQuestions>(mainWindow);   // on the window's thread
//   auto job = TransferJob::Start(request, questions, PostTo(...));
#pragma once

#include "commands/transfer/transfer_types.h"

#include <windows.h>

#include <memory>

class WindowQuestions : public TransferQuestions {
public:
    // On the owner's thread, which runs the dialogs. The hidden window is owned by `owner`, so that it
    // goes with it: a question waiting then, or asked later, is answered at once as withdrawn.
    explicit WindowQuestions(HWND owner);
    // From any thread (the job may hold the last reference).
    ~WindowQuestions() override;
    WindowQuestions(const WindowQuestions&) = delete;
    WindowQuestions& operator=(const WindowQuestions&) = delete;

    // On an engine's thread, never the owner's: they wait for the window's thread. Withdrawn or
    // without a window: Skip for all names taken, Cancel for a failure, at once.
    Choice<NameTakenAnswer> NameTaken(const NameTakenQuestion& question) override;
    Choice<FailureAnswer> Failed(const FailureQuestion& question) override;
    // From any thread: the question waiting is answered now, without waiting for the window's thread
    // (which may be the one waiting for the job), and its dialog closes as soon as that thread runs.
    void Withdraw() override;

    // The hidden window the questions are posted to.
    HWND Window() const noexcept;

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};
