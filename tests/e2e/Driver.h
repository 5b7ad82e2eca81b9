// A black-box driver for Folvane.exe: starts it with a show command, finds its windows by process id,
// reads what a user (or the shell's taskbar) can see of them, closes them and collects the exit code.
// Every wait has a time limit, so a program that hangs fails the test instead of stopping the run.
#pragma once

#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// Long enough for Wine to start a process on a busy two-core machine.
constexpr DWORD kStartTimeoutMs = 30000;
constexpr DWORD kExitTimeoutMs = 20000;

// FOLVANE_EXE, with the backslashes the loader documents.
std::wstring FolvaneExePath();

std::string Utf8(const std::wstring& text);

// What can be read of a window from another process.
struct WindowFacts {
    HWND window = nullptr;
    std::wstring className;
    std::wstring title;
    int clientWidth = 0, clientHeight = 0;
    bool visible = false, zoomed = false, iconic = false;
    HWND owner = nullptr;
    LONG style = 0, exStyle = 0;
    std::vector<std::wstring> childClasses; // every descendant, in the order EnumChildWindows gives
};

WindowFacts ReadWindow(HWND window);
std::wstring ClassNameOf(HWND window);
// The window's text, asked for with WM_GETTEXT and a time limit (works across processes for controls).
std::wstring TextOf(HWND window);
// The first child window (at any depth) of the class, or null.
HWND FirstChildOfClass(HWND window, const wchar_t* className);

// What the main window's three panes hold, read from outside with messages that carry no pointers:
// the location box's entries, the tree's nodes and the list's rows; -1 for a pane not found or not
// answering. painted: no part of the three waits to be painted.
struct PaneFacts {
    int comboEntries = -1, treeNodes = -1, listRows = -1;
    bool painted = false;
    bool Filled() const { return comboEntries > 0 && treeNodes > 0 && listRows > 0; }
};
PaneFacts ReadPanes(HWND window);

// Polls predicate every few milliseconds until it holds or the time is up; returns its last answer.
bool WaitUntil(const std::function<bool()>& predicate, DWORD timeoutMs);

class FolvaneDriver {
public:
    FolvaneDriver() = default;
    FolvaneDriver(const FolvaneDriver&) = delete;
    FolvaneDriver& operator=(const FolvaneDriver&) = delete;
    // A process still running is ended, so a failed test leaves nothing behind.
    ~FolvaneDriver();

    // Starts exe as Explorer or a shortcut would: STARTF_USESHOWWINDOW with showCommand, and `arguments`
    // after the program's quoted name. On failure returns false and says why in error.
    bool Start(const std::wstring& exe, WORD showCommand, std::wstring& error,
               const std::wstring& arguments = {});
    DWORD ProcessId() const noexcept { return m_info.dwProcessId; }
    bool Running() const;

    // The process's top-level windows, the visible ones only if asked.
    std::vector<HWND> TopLevelWindows(bool visibleOnly) const;
    // Waits for a visible top-level window of the class (any class for null); null if none came in
    // time or the process ended first.
    HWND WaitForWindow(const wchar_t* className, DWORD timeoutMs = kStartTimeoutMs) const;

    // Asks the window to close, as its close box does; does not wait.
    bool PostClose(HWND window) const;
    // The exit code once the process has ended, or nothing if it is still running after the time.
    std::optional<DWORD> WaitForExit(DWORD timeoutMs = kExitTimeoutMs);
    void Kill();

private:
    PROCESS_INFORMATION m_info{};
};

// The text of a message box: its static controls' texts joined by line breaks.
std::wstring DialogText(HWND dialog);
// A dialog's button by control id (IDOK, ...), or null.
HWND DialogButton(HWND dialog, int id);

// A copy of an executable in a folder of its own beside the original (not under the user's profile,
// which a test watches, nor in the shared temporary folder), removed with the object. Its resources
// can be replaced or removed.
class ExecutableCopy {
public:
    explicit ExecutableCopy(const std::wstring& source);
    ~ExecutableCopy();
    ExecutableCopy(const ExecutableCopy&) = delete;
    ExecutableCopy& operator=(const ExecutableCopy&) = delete;

    bool Ok() const noexcept { return m_ok; }
    const std::wstring& Error() const noexcept { return m_error; }
    const std::wstring& Path() const noexcept { return m_path; }

    // Replaces the resource in every language it has (adds it if it has none).
    bool SetResource(LPCWSTR type, LPCWSTR name, const void* data, DWORD size);
    // Rewrites the copy's resources without this one. (UpdateResource with null data should delete
    // it, but Wine 8 answers TRUE and keeps it.)
    bool RemoveResource(LPCWSTR type, LPCWSTR name);
    // The resource's bytes as the copy now has them, or nothing if it has none.
    std::optional<std::string> ReadResource(LPCWSTR type, LPCWSTR name) const;

private:
    bool UpdateResources(bool removeAll, const std::function<bool(HANDLE)>& write);
    std::wstring m_folder, m_path, m_error;
    bool m_ok = false;
};

// Every file under a folder with its size and last write time, to see what a run changed.
struct FileState {
    ULONGLONG size = 0;
    FILETIME written{};
    bool operator==(const FileState& other) const {
        return size == other.size && CompareFileTime(&written, &other.written) == 0;
    }
};
std::vector<std::pair<std::wstring, FileState>> ListFiles(const std::wstring& folder);

} // namespace e2e
