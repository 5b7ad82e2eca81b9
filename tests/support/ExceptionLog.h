// A log of what reaches Application->OnException while the object lives, so that an error shows up as
// a test failure instead of a modal message box; the hook found before comes back after.
#pragma once

#include "application.h"

#include <functional>
#include <string>
#include <vector>

class ExceptionLog {
public:
    ExceptionLog() : m_previous(Application->OnException) {
        Application->OnException = [this](TObject* sender, const std::wstring& message) {
            messages.push_back(message);
            senders.push_back(sender);
        };
    }
    ~ExceptionLog() { Application->OnException = m_previous; }
    ExceptionLog(const ExceptionLog&) = delete;
    ExceptionLog& operator=(const ExceptionLog&) = delete;

    // What was reported, and by whom (the control whose window procedure caught it, or null), in order.
    std::vector<std::wstring> messages;
    std::vector<TObject*> senders;
    void Clear() {
        messages.clear();
        senders.clear();
    }

private:
    std::function<void(TObject*, const std::wstring&)> m_previous;
};
