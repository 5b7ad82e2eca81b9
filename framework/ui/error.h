// Exceptions are how the framework reports failure: each carries a message a user can act on.
#pragma once

#include "message_text.h"

#include <windows.h>

#include <exception>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(std::wstring message);
    const std::wstring& Message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_narrow.c_str(); }

private:
    std::wstring m_message;
    std::string m_narrow;
};

// A failed system or shell call: which operation failed, on which item, and what the system said.
class EOSError : public Exception {
public:
    EOSError(HRESULT code, const std::wstring& operation, const std::wstring& item = {});
    HRESULT Code() const noexcept { return m_code; }

private:
    HRESULT m_code;
};

// The system's own words for an error code, without the trailing line break.
std::wstring SystemMessage(HRESULT code);

inline void CheckHResult(HRESULT hr, const std::wstring& operation, const std::wstring& item = {}) {
    if (FAILED(hr)) throw EOSError(hr, operation, item);
}
// For calls that report failure through GetLastError.
[[noreturn]] void RaiseLastOSError(const std::wstring& operation, const std::wstring& item = {});

// The message of whatever is being handled: Exception's own, or a generic one for anything else.
std::wstring CurrentExceptionMessage();

class TObject;
// Where an exception that reached a window procedure or an event handler is reported. The application
// object installs its HandleException here; code below it reports through ReportException and so
// needs to know nothing of the application. Until one is installed the message is shown in a box.
using ExceptionReporter = void (*)(TObject* sender);
void SetExceptionReporter(ExceptionReporter reporter) noexcept;
// Call inside a catch block: reports what is being handled.
void ReportException(TObject* sender) noexcept;

std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& text);
