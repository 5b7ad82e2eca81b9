#include "commands/transfer/progress_board.h"

#include <algorithm>

ProgressBoard::ProgressBoard(std::function<void()> notify)
    : m_notify(std::move(notify)), m_started(std::chrono::steady_clock::now()) {}

void ProgressBoard::SetPhase(TransferProgress::Phase phase) {
    {
        std::lock_guard<std::mutex> held(m_lock);
        // The speed is the work's, not the count's before it.
        if (phase == TransferProgress::Phase::Working) m_started = std::chrono::steady_clock::now();
    }
    m_phase = int(phase);
    Tick(true);
}

void ProgressBoard::AddTotal(uint64_t items, uint64_t bytes) {
    m_itemsTotal += items;
    m_bytesTotal += bytes;
}

void ProgressBoard::AddDone(uint64_t items, int64_t bytes) {
    m_itemsDone += items;
    m_bytesDone += bytes;
    Tick();
}

void ProgressBoard::SetCurrent(const std::wstring& path, bool always) {
    // A name a window shows a few times a second: the workers of many small files do not queue up at
    // the lock for each one.
    const int64_t now = std::chrono::steady_clock::now().time_since_epoch().count();
    const int64_t every =
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::milliseconds(50))
            .count();
    int64_t last = m_lastCurrent.load();
    if (!always && (now - last < every || !m_lastCurrent.compare_exchange_strong(last, now))) return;
    m_lastCurrent = now;
    std::lock_guard<std::mutex> held(m_lock);
    m_current = path;
}

TransferProgress ProgressBoard::Snapshot(bool paused) const {
    TransferProgress progress;
    progress.phase = TransferProgress::Phase(m_phase.load());
    progress.itemsTotal = m_itemsTotal;
    progress.bytesTotal = m_bytesTotal;
    // Done never shows more than the total, which a source grown since it was counted would make.
    progress.itemsDone = std::min<uint64_t>(m_itemsDone, progress.itemsTotal);
    progress.bytesDone = std::min<uint64_t>(uint64_t(std::max<int64_t>(0, m_bytesDone)), progress.bytesTotal);
    progress.paused = paused;
    progress.now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> held(m_lock);
    progress.current = m_current;
    progress.started = m_started;
    return progress;
}

void ProgressBoard::Tick(bool force) {
    if (!m_notify) return;
    const int64_t now = std::chrono::steady_clock::now().time_since_epoch().count();
    int64_t last = m_lastNotice.load();
    const int64_t every =
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(kNoticeEvery).count();
    if (!force && now - last < every) return;
    // One worker tells; the others that came at the same moment do not.
    if (!m_lastNotice.compare_exchange_strong(last, now) && !force) return;
    m_notify();
}
