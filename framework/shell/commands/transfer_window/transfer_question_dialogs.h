// The questions a copy, a move or a delete asks, as dialogs modal to a window: a name taken in the
// target (Replace, Skip, Keep both) and an item that failed (Try again, Skip, Cancel), each with "Do
// this for all". Shown on the owner's thread, which they hold until answered; the engine's threads
// reach them through WindowQuestions (window_questions.h).
#pragma once

#include "commands/transfer/transfer_types.h"

#include <windows.h>

// `shown`, when given, holds the dialog's window while it is open (null again once it closed), so that
// the owner's thread can withdraw it. A dialog withdrawn, or gone with its owner, answers as a user
// who wants no more of this operation would: Skip for all names taken, Cancel for a failure.
Choice<NameTakenAnswer> AskNameTaken(HWND owner, const NameTakenQuestion& question, HWND* shown = nullptr);
Choice<FailureAnswer> AskFailure(HWND owner, const FailureQuestion& question, HWND* shown = nullptr);

// Closes a question's dialog without an answer of the user's; on the dialog's own thread.
void WithdrawQuestion(HWND dialog);
