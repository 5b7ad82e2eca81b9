/*
 * Schedules each slice of work behind waiting paint and input, times slices in milliseconds from
 * the performance counter, and lets the window procedure recognise a slice's message or timer.
 */
#include "reading/slice_pump.h"

void ScheduleNextSlice(HWND window, UINT message, WPARAM wParam, UINT_PTR timer) {
    if (HIWORD(GetQueueStatus(QS_PAINT)) & QS_PAINT)
        RedrawWindow(GetAncestor(window, GA_ROOT), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    if (HIWORD(GetQueueStatus(QS_INPUT)) & QS_INPUT) SetTimer(window, timer, USER_TIMER_MINIMUM, nullptr);
    else PostMessageW(window, message, wParam, 0);
}

double SliceClockMs() {
    // The counter's frequency is fixed while the system runs, so it is read once.
    static const double perMs = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return double(frequency.QuadPart) / 1000.0;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return double(now.QuadPart) / perMs;
}

void SlicePump::Schedule(HWND window, WPARAM tag) {
    m_tag = tag;
    ScheduleNextSlice(window, m_message, tag, m_timer);
}

bool SlicePump::Take(HWND window, UINT message, WPARAM wParam, WPARAM& tag) {
    if (message == m_message) {
        tag = wParam;
        return true;
    }
    if (message != WM_TIMER || wParam != m_timer) return false;
    // The timer repeats until killed, so one tick is one slice; its wParam is the timer id, which
    // is why the tag comes from m_tag.
    KillTimer(window, m_timer);
    tag = m_tag;
    return true;
}

bool ShowBusyCursor(bool busy, LPARAM lParam) {
    if (!busy || LOWORD(lParam) != HTCLIENT) return false;
    SetCursor(LoadCursorW(nullptr, IDC_APPSTARTING));
    return true;
}
