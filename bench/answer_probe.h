// How long a window's thread keeps from answering, seen from another thread: WM_NULL is sent every
// 5 ms and the longest wait for its answer kept.
#pragma once

#include "reading/sliced_sort.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <thread>

class AnswerProbe {
public:
    // timeoutMs bounds each wait (a window that never answers ends the probe's count there).
    AnswerProbe(HWND window, UINT timeoutMs) : m_window(window), m_timeoutMs(timeoutMs) {
        m_thread = std::thread([this] { Run(); });
    }
    ~AnswerProbe() {
        m_stop = true;
        m_thread.join();
    }
    AnswerProbe(const AnswerProbe&) = delete;
    AnswerProbe& operator=(const AnswerProbe&) = delete;

    // The first message, which also sets up the probe thread's queue, has been answered: the waits
    // that count come after it. (A window of the caller's own thread answers it only while the caller
    // pumps its messages.)
    bool Ready() const noexcept { return m_ready; }
    double MaxMs() const noexcept { return m_max; }
    // When the longest wait began (a SliceClockMs value), to tell which step of a measure it fell in.
    double MaxAtMs() const noexcept { return m_maxAt; }
    // Stops the probe while the caller takes its messages: the probe may be waiting for a window of the
    // caller's own thread, which a plain join would keep from answering for the whole timeout.
    void StopPumping() {
        m_stop = true;
        while (!m_done) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            Sleep(1);
        }
    }

private:
    void Run() {
        DWORD_PTR ignored;
        SendMessageTimeoutW(m_window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored);
        m_ready = true;
        while (!m_stop) {
            double start = SliceClockMs();
            DWORD_PTR result;
            SendMessageTimeoutW(m_window, WM_NULL, 0, 0, SMTO_NORMAL, m_timeoutMs, &result);
            const double took = SliceClockMs() - start;
            if (took > m_max) {
                m_max = took;
                m_maxAt = start;
            }
            Sleep(5);
        }
        m_done = true;
    }

    HWND m_window;
    UINT m_timeoutMs;
    std::atomic<bool> m_stop{false}, m_ready{false}, m_done{false};
    std::atomic<double> m_max{0}, m_maxAt{0};
    std::thread m_thread;
};
