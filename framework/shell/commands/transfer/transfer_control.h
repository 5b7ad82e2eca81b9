// Pause and Cancel of one operation, set from any thread and looked at by the engine's workers between
// items and between the blocks of a file.
#pragma once

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

class TransferControl {
public:
    void Cancel() {
        {
            std::lock_guard<std::mutex> held(m_lock);
            m_cancelled = true;
            InterlockedExchange(reinterpret_cast<volatile LONG*>(&m_cancelFlag), TRUE);
        }
        m_changed.notify_all();
    }
    void Pause(bool paused) {
        {
            std::lock_guard<std::mutex> held(m_lock);
            m_paused = paused;
        }
        m_changed.notify_all();
    }
    bool Cancelled() const noexcept { return m_cancelled; }
    bool Paused() const noexcept { return m_paused; }
    // Waits while paused; false once cancelled (at once when it is).
    bool Proceed() {
        if (!m_paused) return !m_cancelled;
        std::unique_lock<std::mutex> held(m_lock);
        m_changed.wait(held, [this] { return !m_paused || m_cancelled; });
        return !m_cancelled;
    }
    // The flag CopyFileExW polls as it copies, set by Cancel with the rest.
    BOOL* CancelFlag() noexcept { return &m_cancelFlag; }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::atomic<bool> m_cancelled{false}, m_paused{false};
    BOOL m_cancelFlag = FALSE;
};
