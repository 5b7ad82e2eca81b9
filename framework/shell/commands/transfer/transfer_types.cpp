/*
 * Derives speed and time left from a progress snapshot's counters and clock, and gives each undo
 * kind its menu name.
 */
#include "commands/transfer/transfer_types.h"

double TransferProgress::Speed() const {
    const double seconds = std::chrono::duration<double>(now - started).count();
    return seconds > 0 ? double(bytesDone) / seconds : 0;
}

std::optional<std::chrono::seconds> TransferProgress::TimeLeft() const {
    if (phase != Phase::Working) return std::nullopt;
    const double seconds = std::chrono::duration<double>(now - started).count();
    // By bytes where there are any to go by, else by items; nothing known before something is done.
    const bool byBytes = bytesTotal > 0;
    const double done = double(byBytes ? bytesDone : itemsDone),
                 total = double(byBytes ? bytesTotal : itemsTotal);
    if (done <= 0 || seconds <= 0) return std::nullopt;
    // Adding 0.5 before truncation rounds to the nearest second.
    return std::chrono::seconds(int64_t((total - done) * seconds / done + 0.5));
}

std::wstring UndoName(UndoRecord::Kind kind) {
    switch (kind) {
    case UndoRecord::Kind::Copy:
        return L"Copy";
    case UndoRecord::Kind::Move:
        return L"Move";
    case UndoRecord::Kind::Rename:
        return L"Rename";
    case UndoRecord::Kind::NewFolder:
        return L"New Folder";
    // A Trash operation is offered to the user as undoing a "Delete".
    case UndoRecord::Kind::Trash:
        return L"Delete";
    // Kind None, and any other unlisted kind, gets an empty name.
    default:
        return {};
    }
}
