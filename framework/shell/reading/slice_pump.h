// Work done a slice at a time on a window's thread, so that the window keeps answering: each slice,
// once done, has the next one scheduled, and the window procedure hands the pump its messages. The
// list's listing and the tree's reading of big nodes both run this way.
#pragma once

#include <windows.h>

// Milliseconds on a fine clock: GetTickCount64 moves in steps of up to 16 ms, longer than a slice.
double SliceClockMs();

// Between two slices of work done on the window's thread: what waits to be painted is painted, and the
// next slice is posted to `window` as `message` (posted messages come before input and painting); when
// input waits, it is left to the timer `timer` instead, which comes after input.
void ScheduleNextSlice(HWND window, UINT message, WPARAM wParam, UINT_PTR timer);

class SlicePump {
public:
    // The slices come to the window as `message` (posted), or as the timer `timer` when input waits.
    SlicePump(UINT message, UINT_PTR timer) : m_message(message), m_timer(timer) {}
    // The next slice, tagged (a listing's generation, say).
    void Schedule(HWND window, WPARAM tag = 0);
    // For the window procedure: true when the message is the pump's own, a slice to run now; `tag` is then
    // the one it was scheduled with.
    bool Take(HWND window, UINT message, WPARAM wParam, WPARAM& tag);

private:
    UINT m_message;
    UINT_PTR m_timer;
    WPARAM m_tag = 0;
};

// WM_SETCURSOR while a pane works in the background: over the client area the pointer says so, and still
// points. True when the cursor was set.
bool ShowBusyCursor(bool busy, LPARAM lParam);
