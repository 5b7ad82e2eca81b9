// An error found while the system waits for an answer (a paint, a display-info notification) is not
// shown there: a modal message inside such a call leaves the window half drawn and the caller waiting.
// It is kept, a message is posted to the window, and it is reported when that message arrives.
#pragma once

#include <windows.h>

#include <exception>

class DeferredReport {
public:
    // Keeps the failure (the first one, until it has been reported) and posts the message for it.
    void Defer(HWND window, std::exception_ptr failure);
    // For the window procedure: on the posted message, throws the failure kept, for the window
    // procedure's guard to report. Returns false for any other message.
    bool Deliver(UINT message);

private:
    std::exception_ptr m_failure;
};
