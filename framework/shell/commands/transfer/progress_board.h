// Where the engine's workers put what they have done, and where a window takes its copy from: counts
// the workers add to without a lock, the current name under a small one, and a notice to the caller at
// most a few times a second, so that a window's updates cost the copy next to nothing.
#pragma once

#include "commands/transfer/transfer_types.h"

#include <atomic>
#include <functional>
#include <mutex>

class ProgressBoard {
public:
    // notify: called on the workers' threads, at most every kNoticeEvery, and once at the end.
    explicit ProgressBoard(std::function<void()> notify);

    static constexpr std::chrono::milliseconds kNoticeEvery{250};

    void SetPhase(TransferProgress::Phase phase);
    void AddTotal(uint64_t items, uint64_t bytes);
    void AddDone(uint64_t items, int64_t bytes);
    // Taken a few times a second at most, unless `always` (an item that takes a while: a big file).
    void SetCurrent(const std::wstring& path, bool always = false);
    TransferProgress Snapshot(bool paused) const;
    // Tells the caller, when kNoticeEvery has gone by since the last time (or at once: force).
    void Tick(bool force = false);

private:
    std::function<void()> m_notify;
    std::atomic<int> m_phase{int(TransferProgress::Phase::Discovering)};
    std::atomic<uint64_t> m_itemsDone{0}, m_itemsTotal{0}, m_bytesTotal{0};
    std::atomic<int64_t> m_bytesDone{0};
    std::atomic<int64_t> m_lastNotice{0}; // steady_clock ticks
    std::atomic<int64_t> m_lastCurrent{0};
    mutable std::mutex m_lock;
    std::wstring m_current;
    std::chrono::steady_clock::time_point m_started;
};
