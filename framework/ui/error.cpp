/*
 * Converts between UTF-16 and UTF-8 and builds the messages the framework's exceptions carry. An
 * EOSError's text joins the operation, the quoted item and the system's own message, with any "%1"
 * in that message filled with the item's name. ReportException turns whatever is being handled
 * into a message through CurrentExceptionMessage. It then passes the report to the installed
 * reporter, or shows the message in a task-modal box. Nothing escapes ReportException.
 */
#include "error.h"

#include "handles.h"
#include "message_text.h"

#include <cstdio>

std::string ToUtf8(const std::wstring& text) {
    if (text.empty()) return {};
    // The first call only measures the output; the second fills a string of exactly that size.
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring FromUtf8(const std::string& text) {
    if (text.empty()) return {};
    int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring out(size, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size);
    return out;
}

Exception::Exception(std::wstring message) : m_message(std::move(message)), m_narrow(ToUtf8(m_message)) {}

std::wstring SystemMessage(HRESULT code) {
    wchar_t* buffer = nullptr;
    DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, DWORD(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // The buffer the system allocated is released when this function returns, on every path.
    handles::unique_hlocal owned(buffer);
    std::wstring text;
    if (length && buffer) text.assign(buffer, length);
    // Trailing line breaks, spaces and full stops are trimmed, so "Access is denied.\r\n" becomes
    // "Access is denied" and Describe can add its own full stop.
    while (!text.empty() &&
           (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.'))
        text.pop_back();
    // A code the system has no text for still gets a readable message, such as "error 0x1234ABCD".
    if (text.empty()) {
        wchar_t hex[32];
        swprintf(hex, 32, L"error 0x%08lX", static_cast<unsigned long>(code));
        text = hex;
    }
    return text;
}

static std::wstring Describe(HRESULT code, const std::wstring& operation, const std::wstring& item) {
    std::wstring text = operation;
    if (!item.empty()) text += L" " + QuotedPath(item);
    // Some of the system's messages have a place for the file's name ("%1 is not a valid Win32
    // application"); left as it is, the user would read "%1".
    std::wstring said = SystemMessage(code);
    std::wstring name = item.empty() ? std::wstring(L"the file") : QuotedPath(item);
    // The search resumes after the inserted name, so a name that itself contains "%1" is not
    // replaced again.
    for (size_t at = said.find(L"%1"); at != std::wstring::npos; at = said.find(L"%1", at + name.size()))
        said.replace(at, 2, name);
    text += L" failed: " + said + L".";
    return text;
}

EOSError::EOSError(HRESULT code, const std::wstring& operation, const std::wstring& item)
    : Exception(Describe(code, operation, item)), m_code(code) {}

void RaiseLastOSError(const std::wstring& operation, const std::wstring& item) {
    DWORD error = GetLastError();
    // HRESULT_FROM_WIN32(0) is a success code; a last error of zero is replaced so the thrown code
    // always reads as a failure.
    throw EOSError(HRESULT_FROM_WIN32(error ? error : ERROR_GEN_FAILURE), operation, item);
}

std::wstring CurrentExceptionMessage() {
    try {
        // The exception being handled is rethrown to find its type. Outside a catch block, this
        // throw calls std::terminate.
        throw;
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::bad_alloc&) {
        return L"There is not enough memory to complete the operation.";
    } catch (const std::exception& e) {
        return FromUtf8(e.what());
    } catch (...) {
        return L"An unknown error occurred.";
    }
}

namespace {
ExceptionReporter g_reporter = nullptr;
}

void SetExceptionReporter(ExceptionReporter reporter) noexcept { g_reporter = reporter; }

// With no reporter installed, a box owned by no window is shown instead.
void ReportException(TObject* sender) noexcept {
    try {
        if (g_reporter) g_reporter(sender);
        else
            MessageBoxW(nullptr, CurrentExceptionMessage().c_str(), L"Error",
                        MB_OK | MB_ICONERROR | MB_TASKMODAL);
    } catch (...) {
        // A report that fails itself has nowhere left to go; the program goes on.
    }
}
