#include "commands/transfer/transfer_undo.h"

#include "commands/transfer/shell_trash.h"
#include "commands/transfer/transfer_faults.h"
#include "commands/transfer/transfer_names.h"
#include "commands/transfer/unix_trash.h"
#include "core/file_system_path.h"
#include "error.h"
#include "message_text.h"
#include "under_wine.h"

#include <shellapi.h>

#include <optional>

namespace {

std::wstring ReasonOf(DWORD error) { return SystemMessage(HRESULT_FROM_WIN32(error)); }

UndoStep StepOf(UndoStep::Kind kind, const std::wstring& from, const std::wstring& to) {
    UndoStep step;
    step.kind = kind;
    step.from = from;
    step.to = to;
    if (std::optional<ItemFacts> facts = FactsOf(to)) step.made = *facts;
    return step;
}

// The folders on the way to `folder` that are not there, made; 0 or the system's error.
DWORD MakeFolders(const std::wstring& folder) {
    if (folder.empty() || FactsOf(folder)) return 0;
    if (const DWORD above = MakeFolders(ParentOfPath(folder))) return above;
    if (CreateDirectoryW(ExactPath(folder).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS)
        return 0;
    return GetLastError();
}

class Undo {
public:
    Undo(TransferControl& control, ProgressBoard& board) : m_control(control), m_board(board) {}

    TransferResult Go(const UndoRecord& record) {
        m_board.AddTotal(record.steps.size(), 0);
        m_board.SetPhase(TransferProgress::Phase::Working);
        for (auto step = record.steps.rbegin(); step != record.steps.rend(); ++step) {
            if (!m_control.Proceed()) break;
            m_board.SetCurrent(step->to);
            if (step->kind == UndoStep::Kind::Made) {
                if (Still(*step)) m_toTrash.push_back(step->to);
                continue;
            }
            // What goes to the Trash goes first: a folder made for a move is empty only after.
            Trash();
            if (step->kind == UndoStep::Kind::Trashed) Restore(*step);
            else if (step->kind == UndoStep::Kind::Moved) MoveBack(*step);
            else RemoveMadeFolder(*step);
        }
        Trash();
        m_result.cancelled = m_control.Cancelled();
        m_board.SetPhase(TransferProgress::Phase::Finished);
        return std::move(m_result);
    }

private:
    void Failed(const std::wstring& path, const std::wstring& reason) {
        m_result.failed.push_back({path, reason});
        m_board.AddDone(1, 0);
    }
    void Done() {
        ++m_result.itemsDone;
        m_board.AddDone(1, 0);
    }

    // Whether the item the step made is there as it was made; named among the failed when not.
    bool Still(const UndoStep& step) {
        const std::optional<ItemFacts> now = FactsOf(step.to);
        if (!now) {
            Failed(step.to, L"it is not there any more");
            return false;
        }
        if (!Unchanged(step.made, *now)) {
            Failed(step.to, L"it has changed since");
            return false;
        }
        return true;
    }

    void Trash() {
        if (m_toTrash.empty()) return;
        // The shell's delete takes its names in one buffer, each ended by a null and the whole by
        // another, and no \\?\ form.
        std::wstring from;
        for (const std::wstring& path : m_toTrash) from += path + L'\0';
        from += L'\0';
        SHFILEOPSTRUCTW operation{};
        operation.wFunc = FO_DELETE;
        operation.pFrom = from.c_str();
        operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
        const int code = SHFileOperationW(&operation);
        for (const std::wstring& path : m_toTrash) {
            if (!FactsOf(path)) Done();
            else
                Failed(path, code ? L"it could not be sent to the Trash (the shell's code " +
                                        std::to_wstring(code) + L")"
                                  : L"it could not be sent to the Trash");
        }
        m_toTrash.clear();
    }

    void MoveBack(const UndoStep& step) {
        if (!Still(step)) return;
        if (FactsOf(step.from))
            return Failed(step.to, L"its old place, " + QuotedPath(step.from) + L", is taken");
        DWORD error = MakeFolders(ParentOfPath(step.from));
        // A file may go back to another volume; a folder moved within one goes back within it.
        if (!error && !MoveFileExW(ExactPath(step.to).c_str(), ExactPath(step.from).c_str(),
                                   step.made.folder ? 0 : MOVEFILE_COPY_ALLOWED))
            error = GetLastError();
        if (error) return Failed(step.to, L"it could not be moved back: " + ReasonOf(error));
        Done();
    }

    // An item sent to the Trash comes back from it to its place, which must be free: nothing is
    // overwritten, and the shell's restore would ask about it on a thread with no window.
    void Restore(const UndoStep& step) {
        if (FactsOf(step.from))
            return Failed(step.from, L"its place, " + QuotedPath(step.from) + L", is taken");
        if (!m_trash) m_trash.emplace();
        if (!m_trash->Unreadable().empty())
            return Failed(step.from, L"the Trash could not be read: " + m_trash->Unreadable());
        const std::optional<size_t> item = m_trash->Find(step.from, step.sent);
        if (!item) return Failed(step.from, L"it is not in the Trash any more");
        // Windows makes the folder the item was in again; Wine's restore does nothing when it is gone,
        // and says it did (tests/wine/recycle_bin_restore.cpp).
        if (const DWORD error = MakeFolders(ParentOfPath(step.from)))
            return Failed(step.from, L"its folder could not be made again: " + ReasonOf(error));
        const DWORD fault = TransferFault(TransferCall::RestoreFromTrash, step.from);
        std::wstring refused = fault ? ReasonOf(fault) : m_trash->Restore(*item);
        if (FactsOf(step.from)) return Done();
        // The last resort, where Wine's restore leaves the item in its trash: put back from there by hand.
        if (RunningUnderWine()) {
            const std::wstring unix = RestoreFromUnixTrash(step.from, step.sent);
            if (FactsOf(step.from)) return Done();
            if (!unix.empty()) refused = refused.empty() ? unix : refused + L"; " + unix;
        }
        Failed(step.from, refused.empty() ? L"the Trash did not put it back"
                                          : L"the Trash could not put it back: " + refused);
    }

    void RemoveMadeFolder(const UndoStep& step) {
        const std::optional<ItemFacts> now = FactsOf(step.to);
        if (!now) return Done(); // gone already: nothing to undo
        if (!now->folder) return Failed(step.to, L"it is not a folder any more");
        if (!RemoveDirectoryW(ExactPath(step.to).c_str())) {
            const DWORD error = GetLastError();
            return Failed(step.to, error == ERROR_DIR_NOT_EMPTY
                                       ? L"it is not empty any more"
                                       : L"it could not be removed: " + ReasonOf(error));
        }
        Done();
    }

    TransferControl& m_control;
    ProgressBoard& m_board;
    TransferResult m_result;
    std::vector<std::wstring> m_toTrash;
    std::optional<ShellTrash> m_trash; // read once, when the first item is to come back from it
};

} // namespace

UndoRecord RenameUndo(const std::wstring& from, const std::wstring& to) {
    return {UndoRecord::Kind::Rename, {StepOf(UndoStep::Kind::Moved, from, to)}};
}

UndoRecord NewFolderUndo(const std::wstring& path) {
    return {UndoRecord::Kind::NewFolder, {StepOf(UndoStep::Kind::MadeFolder, {}, path)}};
}

TransferResult RunUndo(const UndoRecord& record, TransferControl& control, ProgressBoard& board) {
    return Undo(control, board).Go(record);
}
