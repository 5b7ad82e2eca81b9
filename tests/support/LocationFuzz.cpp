/*
 * Enters a text into the main window's location box as a user would, then measures how long the
 * window took to settle and checks that the panes still agree. Watchdog runs a second thread that
 * ends the process when one input takes too long. Arm records the input and starts a deadline that
 * is a fixed limit away. Disarm clears it. Every call passes through one mutex-guarded State and
 * wakes the thread through its condition variable.
 */
#include "support/LocationFuzz.h"

#include "application.h"

#include <commctrl.h>
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace location_fuzz {

using shell_fixture::PumpUntilQuiet;

Outcome Enter(shell_fixture::MainWindow& window, ExceptionLog& errors, const std::wstring& text) {
    errors.Clear();
    // The text goes into the edit inside the ComboBoxEx, not into the combo itself, so the edit's
    // handle is fetched first.
    HWND edit = reinterpret_cast<HWND>(SendMessageW(window.combo->Handle(), CBEM_GETEDITCONTROL, 0, 0));
    Outcome outcome;
    if (!edit) {
        outcome.problem = "the location box has no edit";
        return outcome;
    }
    const auto start = std::chrono::steady_clock::now();
    ::SetFocus(edit);
    SetWindowTextW(edit, text.c_str());
    // Both messages are posted, not sent, so they go through the queue like typed keys and are
    // handled by the pumps below, in order.
    PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
    PostMessageW(edit, WM_CHAR, L'\r', 1);
    // First pump until the queue is empty, then wait for the tree and the list to finish, then
    // pump again so that whatever the end of a listing posted is handled before the time is taken.
    PumpUntilQuiet(60000);
    window.WaitListed(60000);
    PumpUntilQuiet(60000);
    outcome.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Because `errors` was cleared at the start, any message here came from this one text.
    outcome.refused = !errors.messages.empty();
    if (window.tree->Selected()) {
        outcome.problem = window.PanesNotAtTheTreesFolder();
    } else {
        // A folder the tree has no node for (a hidden one): the box and the list show it, the title
        // says so.
        const std::wstring box = shell_fixture::PathOf(window.combo->Folder());
        const std::wstring list = shell_fixture::PathOf(window.list->RootFolder());
        if (box != list)
            outcome.problem =
                "the location box shows " + shell_fixture::U8(box) + ", the list " + shell_fixture::U8(list);
        // Appended, so a title mismatch adds to a box-versus-list mismatch found just above.
        if (window.Form().Caption() != L"Folvane") outcome.problem += " the title is not Folvane";
    }
    return outcome;
}

// Shared by the caller's thread and the watchdog thread. Every field is read and written under
// `lock`.
struct Watchdog::State {
    std::mutex lock;
    std::condition_variable changed;
    bool armed = false, stopping = false;
    std::wstring text;
    std::chrono::steady_clock::time_point deadline;
    std::chrono::seconds limit;
    std::thread thread;
};

Watchdog::Watchdog(int seconds) : m_state(std::make_unique<State>()) {
    m_state->limit = std::chrono::seconds(seconds);
    m_state->thread = std::thread([state = m_state.get()] {
        std::unique_lock<std::mutex> hold(state->lock);
        while (!state->stopping) {
            if (!state->armed) {
                state->changed.wait(hold);
                continue;
            }
            // A timeout alone is not enough. A re-Arm just before waking moves the deadline, so
            // `armed` and the clock are checked again. For example, with a 30 s limit and a re-Arm
            // at 29.9 s, the deadline becomes 59.9 s, the check fails, and the loop waits again.
            if (state->changed.wait_until(hold, state->deadline) == std::cv_status::timeout && state->armed &&
                std::chrono::steady_clock::now() >= state->deadline) {
                std::printf("hang: no answer within %lld s to the input %s\n",
                            (long long)state->limit.count(), Hex(state->text).c_str());
                std::fflush(stdout);
                // Ends the process from this thread, because the thread that hung cannot end it.
                ExitProcess(3);
            }
        }
    });
}

Watchdog::~Watchdog() {
    {
        std::lock_guard<std::mutex> hold(m_state->lock);
        // `stopping` is set under the lock so that the thread, woken by the notify, sees it in its
        // loop test and leaves.
        m_state->stopping = true;
    }
    m_state->changed.notify_all();
    // Joined before `m_state` is freed, because the thread holds a raw pointer to the State.
    m_state->thread.join();
}

void Watchdog::Arm(const std::wstring& text) {
    {
        std::lock_guard<std::mutex> hold(m_state->lock);
        m_state->armed = true;
        m_state->text = text;
        // Each Arm restarts the full limit from now.
        m_state->deadline = std::chrono::steady_clock::now() + m_state->limit;
    }
    m_state->changed.notify_all();
}

void Watchdog::Disarm() {
    {
        std::lock_guard<std::mutex> hold(m_state->lock);
        m_state->armed = false;
    }
    m_state->changed.notify_all();
}

} // namespace location_fuzz
