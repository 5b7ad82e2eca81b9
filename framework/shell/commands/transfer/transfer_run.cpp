#include "commands/transfer/transfer_run.h"

#include "commands/file_transfer.h"
#include "commands/name_fit.h"
#include "commands/transfer/file_copy.h"
#include "commands/transfer/transfer_faults.h"
#include "commands/transfer/transfer_names.h"
#include "commands/transfer/transfer_plan.h"
#include "commands/transfer/worker_pool.h"
#include "core/file_system_path.h"
#include "error.h"

#include <shellapi.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

namespace {

std::wstring ReasonOf(DWORD error) { return SystemMessage(HRESULT_FROM_WIN32(error)); }

std::wstring Widened(const char* text) {
    std::wstring wide;
    for (const char* c = text; *c; ++c) wide += wchar_t(static_cast<unsigned char>(*c));
    return wide;
}

// A file to copy, with what a worker needs of its entry: the plan itself stays with the walking thread.
struct FileTask {
    std::wstring source, target;
    uint64_t size = 0;
    FILETIME written{};
    bool record = false;    // an undo step of its own (it is not inside a folder the copy made)
    bool moveAfter = false; // a move across volumes: the source goes once its copy is whole
    bool replacing = false; // the name's question was answered Replace already
};

class Run {
public:
    Run(const TransferRequest& request, TransferQuestions& questions, TransferControl& control,
        ProgressBoard& board)
        : m_request(request), m_questions(questions), m_control(control), m_board(board) {}

    TransferResult Go() {
        m_result.undo.kind = m_request.kind == TransferKind::Copy    ? UndoRecord::Kind::Copy
                             : m_request.kind == TransferKind::Move  ? UndoRecord::Kind::Move
                             : m_request.kind == TransferKind::Trash ? UndoRecord::Kind::Trash
                                                                     : UndoRecord::Kind::None;
        if (m_request.kind == TransferKind::Copy || m_request.kind == TransferKind::Move) {
            // A target gone is the whole operation's failure, told once, not each item's.
            const std::optional<ItemFacts> target = FactsOf(m_request.target);
            if (!target || !target->folder) {
                m_result.failed.push_back(
                    {m_request.target, target ? L"it is not a folder" : L"the folder is not there"});
                m_board.SetPhase(TransferProgress::Phase::Finished);
                m_result.undo = {};
                return std::move(m_result);
            }
        }
        const bool enterLinks = m_request.kind == TransferKind::Copy;
        for (std::wstring source : m_request.sources) {
            if (m_control.Cancelled()) break;
            // "C:\\folder\\" is the folder; "C:\\" is a drive, which has no folder to go into another.
            while (source.size() > 3 && source.back() == L'\\') source.pop_back();
            if (LeafOfPath(source).empty() || ParentOfPath(source).empty()) {
                Failed(source, L"a drive's root folder cannot be copied, moved or deleted as an item");
                continue;
            }
            m_board.SetCurrent(source);
            const size_t top =
                Discover(m_plan, source, enterLinks, m_control, [this](const PlanEntry& entry) {
                    m_board.AddTotal(1, entry.size);
                    m_board.Tick();
                });
            m_plan.tops.push_back(top);
        }
        m_board.SetPhase(TransferProgress::Phase::Working);
        if (m_request.kind == TransferKind::Copy || m_request.kind == TransferKind::Move) {
            const unsigned workers =
                m_request.smallFileWorkers ? m_request.smallFileWorkers : kSmallFileWorkers;
            if (workers > 1) m_pool = std::make_unique<WorkerPool>(workers);
        }
        for (size_t i = 0; i < m_plan.tops.size() && m_control.Proceed(); ++i) Top(m_plan.tops[i]);
        if (m_pool) m_pool->Drain();
        // The sources' folders a move emptied, the deepest first; one still holding what was skipped
        // or failed stays.
        for (const std::wstring& folder : m_emptied) RemoveFolder(folder);
        m_pool.reset();
        m_result.cancelled = m_control.Cancelled();
        m_result.itemsDone = m_itemsDone;
        m_board.SetPhase(TransferProgress::Phase::Finished);
        // Nothing undoes a delete for good.
        if (m_request.kind == TransferKind::Delete) m_result.undo = {};
        return std::move(m_result);
    }

private:
    enum class Next { TryAgain, Skip, Cancel };

    const wchar_t* Operation() const {
        switch (m_request.kind) {
        case TransferKind::Copy:
            return L"Copying";
        case TransferKind::Move:
            return L"Moving";
        case TransferKind::Trash:
            return L"Sending to the Trash";
        default:
            return L"Deleting";
        }
    }

    void Failed(const std::wstring& path, const std::wstring& reason, bool asked = false) {
        std::lock_guard<std::mutex> held(m_resultLock);
        m_result.failed.push_back({path, reason, asked});
    }
    void Skipped(const std::wstring& path) {
        std::lock_guard<std::mutex> held(m_resultLock);
        m_result.skipped.push_back(path);
    }
    void Done(uint64_t items) { m_itemsDone += items; }
    void Record(UndoStep::Kind kind, const std::wstring& from, const std::wstring& to) {
        UndoStep step;
        step.kind = kind;
        step.from = from;
        step.to = to;
        if (std::optional<ItemFacts> facts = FactsOf(to)) step.made = *facts;
        std::lock_guard<std::mutex> held(m_resultLock);
        m_result.undo.steps.push_back(std::move(step));
    }

    // A failure of one item: what to do next, as the caller's answer (or its answer for all) says.
    // The item is listed among the failed unless it is to be tried again.
    Next AskFailure(const std::wstring& path, DWORD error, const std::wstring& reason = {}) {
        if (error == ERROR_REQUEST_ABORTED || m_control.Cancelled()) return Next::Cancel;
        const std::wstring words = reason.empty() ? ReasonOf(error) : reason;
        Next next = Next::Skip;
        {
            std::lock_guard<std::mutex> asking(m_askLock);
            if (!m_skipFailures) {
                FailureQuestion question{path, Operation(), error, words};
                const Choice<FailureAnswer> choice = m_questions.Failed(question);
                next = choice.answer == FailureAnswer::TryAgain ? Next::TryAgain
                       : choice.answer == FailureAnswer::Skip   ? Next::Skip
                                                                : Next::Cancel;
                if (choice.forAll && next == Next::Skip) m_skipFailures = true;
            }
        }
        if (next == Next::TryAgain) return next;
        Failed(path, words, true);
        if (next == Next::Cancel) m_control.Cancel();
        return next;
    }

    // A name taken in the target by an item of the same kind (files only: folders merge).
    Choice<NameTakenAnswer> AskNameTaken(const ItemFacts& source, const ItemFacts& existing) {
        std::lock_guard<std::mutex> asking(m_askLock);
        if (m_nameTakenForAll) return {*m_nameTakenForAll, true};
        const Choice<NameTakenAnswer> choice =
            m_questions.NameTaken({LeafOfPath(existing.path), source, existing});
        if (choice.forAll) m_nameTakenForAll = choice.answer;
        return choice;
    }

    static ItemFacts FactsOfEntry(const PlanEntry& entry) {
        return {entry.source, entry.folder, entry.size, entry.written};
    }

    // An item that will not be done, with everything inside it: passed, for the count.
    void PassOver(const PlanEntry& entry) { m_board.AddDone(entry.items, int64_t(entry.bytes)); }

    void Top(size_t index) {
        PlanEntry entry = m_plan.entries[index];
        m_board.SetCurrent(entry.source);
        while (entry.missing) {
            // A source gone since it was chosen: asked about, and counted again if it is back.
            if (AskFailure(entry.source, ERROR_FILE_NOT_FOUND) != Next::TryAgain)
                return m_board.AddDone(1, 0);
            if (FactsOf(entry.source)) {
                const size_t again = Discover(m_plan, entry.source, m_request.kind == TransferKind::Copy,
                                              m_control, [](const PlanEntry&) {});
                index = again;
                entry = m_plan.entries[again];
                m_board.AddTotal(entry.items - 1, entry.bytes);
            }
        }
        if (m_request.kind == TransferKind::Delete) {
            Delete(index);
            return;
        }
        if (m_request.kind == TransferKind::Trash) return Trash(entry);
        const std::wstring& target = m_request.target;
        std::wstring name = LeafOfPath(entry.source);
        if (SamePath(ParentOfPath(entry.source), target)) {
            if (m_request.kind == TransferKind::Move) return PassOver(entry); // already where it is to go
            name = CopyName(name, entry.folder, [&](const std::wstring& leaf) {
                return FactsOf(JoinPath(target, leaf)).has_value();
            });
        }
        std::wstring refused;
        if (entry.folder && WithinPath(target, entry.source))
            refused = L"a folder cannot go into itself or into a folder inside it";
        else refused = NameMisfit(target, name, entry.deepest);
        if (!refused.empty()) {
            // Asking again would meet the same: no question, the item fails.
            Failed(entry.source, refused);
            return PassOver(entry);
        }
        if (m_request.kind == TransferKind::Copy) Copy(index, target, name, false, false);
        else Move(index, target, name);
    }

    // Copies the entry into `folder` under `name`. inMade: the folder is one this copy made (its
    // undo takes the folder, not each item). moveAfter: a move across volumes.
    void Copy(size_t index, const std::wstring& folder, const std::wstring& name, bool inMade, bool moveAfter,
              bool replacing = false) {
        if (!m_control.Proceed()) return;
        const PlanEntry& entry = m_plan.entries[index];
        const std::wstring target = JoinPath(folder, name);
        if (!entry.folder) {
            FileTask task{entry.source,         target,    entry.size, entry.written,
                          !inMade || moveAfter, moveAfter, replacing};
            if (m_pool && entry.size < kBigFile) m_pool->Submit([this, task] { CopyFile(task); });
            else CopyFile(task);
            return;
        }
        m_board.SetCurrent(entry.source);
        bool made = false;
        for (;;) {
            const std::optional<ItemFacts> there = FactsOf(target);
            DWORD error = 0;
            std::wstring reason;
            if (there && !there->folder) {
                error = ERROR_ALREADY_EXISTS;
                reason = L"a file of that name is where the folder would go";
            } else if (!there) {
                error = TransferFault(TransferCall::MakeFolder, target);
                if (!error && !CreateDirectoryW(ExactPath(target).c_str(), nullptr)) error = GetLastError();
                if (!error) {
                    made = true;
                    SetFileAttributesW(ExactPath(target).c_str(),
                                       entry.attributes & ~FILE_ATTRIBUTE_READONLY);
                }
            }
            if (!error) break; // made, or there to merge with
            if (AskFailure(entry.source, error, reason) != Next::TryAgain) return PassOver(entry);
        }
        if (made && (!inMade || moveAfter))
            Record(moveAfter ? UndoStep::Kind::MadeFolder : UndoStep::Kind::Made, entry.source, target);
        m_board.AddDone(1, 0);
        Done(1);
        const std::vector<size_t> children = entry.children;
        for (size_t child : children) {
            if (!m_control.Proceed()) return;
            Copy(child, target, LeafOfPath(m_plan.entries[child].source), made || inMade, moveAfter);
        }
        if (moveAfter) m_emptied.push_back(m_plan.entries[index].source);
    }

    // One file, on a worker or on the walking thread.
    void CopyFile(FileTask task) {
        try {
            CopyFileNow(task);
        } catch (const Exception& e) {
            Failed(task.source, e.Message());
            m_board.AddDone(1, int64_t(task.size));
        } catch (const std::exception& e) {
            Failed(task.source, Widened(e.what()));
            m_board.AddDone(1, int64_t(task.size));
        }
    }

    void CopyFileNow(FileTask& task) {
        const ItemFacts source{task.source, false, task.size, task.written};
        for (;;) {
            if (!m_control.Proceed()) return;
            m_board.SetCurrent(task.source, task.size >= kBigFile);
            // Replace: the copy is made beside the file and takes its place once whole, so that a
            // Cancel or a failure halfway leaves the old one as it was.
            const std::wstring writeTo = task.replacing
                                             ? JoinPath(ParentOfPath(task.target),
                                                        L"~" + std::to_wstring(GetCurrentThreadId()) + L"-" +
                                                            std::to_wstring(++m_partCount) + L".folvane-part")
                                             : task.target;
            // The copy is tried first and a name taken is found by its failure: a look before each
            // file would cost the copy of many small ones a third more under Wine.
            int64_t copied = 0;
            DWORD error = CopyWholeFile(task.source, writeTo, task.size, m_control, [&](uint64_t bytes) {
                copied += int64_t(bytes);
                m_board.AddDone(0, int64_t(bytes));
            });
            if (!error && task.replacing) {
                const std::wstring exact = ExactPath(task.target);
                RemoveReadOnly(task.target);
                if (!MoveFileExW(ExactPath(writeTo).c_str(), exact.c_str(), MOVEFILE_REPLACE_EXISTING)) {
                    error = GetLastError();
                    RemoveFile(writeTo);
                }
            }
            if (error) m_board.AddDone(0, -copied);
            const std::optional<ItemFacts> there = error && error != ERROR_REQUEST_ABORTED && !task.replacing
                                                       ? FactsOf(task.target)
                                                       : std::nullopt;
            if (there && there->folder) {
                if (AskFailure(task.source, ERROR_ALREADY_EXISTS,
                               L"a folder of that name is where the file would go") == Next::TryAgain)
                    continue;
                return m_board.AddDone(1, int64_t(task.size));
            }
            if (there) {
                const NameTakenAnswer answer = AskNameTaken(source, *there).answer;
                if (answer == NameTakenAnswer::Skip) {
                    Skipped(task.source);
                    return m_board.AddDone(1, int64_t(task.size));
                }
                if (answer == NameTakenAnswer::KeepBoth) {
                    const std::wstring folder = ParentOfPath(task.target);
                    task.target = JoinPath(
                        folder, KeepBothName(LeafOfPath(task.target), false, [&](const std::wstring& leaf) {
                            return FactsOf(JoinPath(folder, leaf)).has_value();
                        }));
                } else {
                    task.replacing = true;
                }
                continue;
            }
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue; // gone again meanwhile
            if (error) {
                if (AskFailure(task.source, error) == Next::TryAgain) continue;
                if (!m_control.Cancelled()) m_board.AddDone(1, int64_t(task.size));
                return;
            }
            if (task.moveAfter) {
                // The copy is whole: only now does the source go.
                DWORD removed = TransferFault(TransferCall::DeleteItem, task.source);
                if (!removed) removed = RemoveFile(task.source);
                if (removed) {
                    Failed(task.source, L"it was copied, but could not be removed: " + ReasonOf(removed));
                    Record(UndoStep::Kind::Made, task.source, task.target);
                    m_board.AddDone(1, 0);
                    return;
                }
                Record(UndoStep::Kind::Moved, task.source, task.target);
            } else if (task.record) {
                Record(UndoStep::Kind::Made, task.source, task.target);
            }
            m_board.AddDone(1, int64_t(task.size) - copied);
            Done(1);
            return;
        }
    }

    // Moves the entry into `folder` under `name` within its volume, or copies it and then removes it
    // where the volume is another.
    void Move(size_t index, const std::wstring& folder, const std::wstring& name) {
        if (!m_control.Proceed()) return;
        const PlanEntry entry = m_plan.entries[index];
        m_board.SetCurrent(entry.source);
        std::wstring leaf = name;
        DWORD flags = 0;
        for (;;) {
            const std::wstring target = JoinPath(folder, leaf);
            if (const std::optional<ItemFacts> there = FactsOf(target);
                there && !(flags & MOVEFILE_REPLACE_EXISTING)) {
                if (there->folder != entry.folder) {
                    if (AskFailure(entry.source, ERROR_ALREADY_EXISTS,
                                   there->folder ? L"a folder of that name is where the file would go"
                                                 : L"a file of that name is where the folder would go") ==
                        Next::TryAgain)
                        continue;
                    return PassOver(entry);
                }
                if (entry.folder) {
                    // A folder of the same name: what is inside goes in, each item on its own.
                    m_board.AddDone(1, 0);
                    Done(1);
                    for (size_t child : entry.children) {
                        if (!m_control.Proceed()) return;
                        Move(child, target, LeafOfPath(m_plan.entries[child].source));
                    }
                    m_emptied.push_back(entry.source);
                    return;
                }
                const NameTakenAnswer answer = AskNameTaken(FactsOfEntry(entry), *there).answer;
                if (answer == NameTakenAnswer::Skip) {
                    Skipped(entry.source);
                    return PassOver(entry);
                }
                if (answer == NameTakenAnswer::KeepBoth) {
                    leaf = KeepBothName(leaf, false, [&](const std::wstring& other) {
                        return FactsOf(JoinPath(folder, other)).has_value();
                    });
                    continue;
                }
                flags = MOVEFILE_REPLACE_EXISTING;
                RemoveReadOnly(target);
            }
            DWORD error = TransferFault(TransferCall::MoveItem, entry.source);
            if (!error && !MoveFileExW(ExactPath(entry.source).c_str(), ExactPath(target).c_str(), flags))
                error = GetLastError();
            if (!error) {
                Record(UndoStep::Kind::Moved, entry.source, target);
                m_board.AddDone(entry.items, int64_t(entry.bytes));
                Done(entry.items);
                return;
            }
            if (error == ERROR_NOT_SAME_DEVICE) {
                // Another volume: copied whole first; each source goes once its copy is whole.
                Copy(index, folder, leaf, false, true, flags & MOVEFILE_REPLACE_EXISTING);
                return;
            }
            if (AskFailure(entry.source, error) != Next::TryAgain) return PassOver(entry);
        }
    }

    static void RemoveReadOnly(const std::wstring& path) {
        const std::wstring exact = ExactPath(path);
        const DWORD attributes = GetFileAttributesW(exact.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
            SetFileAttributesW(exact.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    }

    // A folder emptied by a move: removed when nothing is left in it.
    static void RemoveFolder(const std::wstring& path) {
        RemoveReadOnly(path);
        RemoveDirectoryW(ExactPath(path).c_str());
    }

    // Sends a source to the Trash through the shell's own delete, one source at a time, so that a
    // Cancel is seen between them and a failure is asked about for its item.
    void Trash(const PlanEntry& entry) {
        for (;;) {
            DWORD error = TransferFault(TransferCall::DeleteItem, entry.source);
            UndoStep step;
            step.kind = UndoStep::Kind::Trashed;
            step.from = entry.source;
            step.made = FactsOfEntry(entry);
            GetSystemTimeAsFileTime(&step.sent);
            if (!error) {
                // The shell's names: one buffer, each ended by a null and the whole by another, and no
                // \\?\ form.
                const std::wstring from = entry.source + L'\0';
                SHFILEOPSTRUCTW operation{};
                operation.wFunc = FO_DELETE;
                operation.pFrom = from.c_str();
                operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
                const int code = SHFileOperationW(&operation);
                // The shell's codes are not all the system's; what counts is whether the item is gone.
                if (FactsOf(entry.source)) error = code && code < 0x70 ? DWORD(code) : ERROR_ACCESS_DENIED;
            }
            if (!error) {
                // Only what really went is restored: a source the shell left is nobody's to bring back.
                {
                    std::lock_guard<std::mutex> held(m_resultLock);
                    m_result.undo.steps.push_back(std::move(step));
                }
                m_board.AddDone(entry.items, int64_t(entry.bytes));
                Done(1);
                return;
            }
            const Next next = AskFailure(entry.source, error);
            if (next == Next::TryAgain) continue;
            if (next == Next::Skip) PassOver(entry);
            return;
        }
    }

    // Deletes the entry for good; true when it is gone, everything inside it too.
    bool Delete(size_t index) {
        if (!m_control.Proceed()) return false;
        const PlanEntry entry = m_plan.entries[index];
        bool whole = true;
        for (size_t child : entry.children) whole = Delete(child) && whole;
        if (m_control.Cancelled()) return false;
        // A folder that keeps an item which failed keeps its reason: it is not asked about again.
        if (!whole) {
            m_board.AddDone(1, 0);
            return false;
        }
        m_board.SetCurrent(entry.source);
        for (;;) {
            DWORD error = TransferFault(TransferCall::DeleteItem, entry.source);
            if (!error) {
                if (entry.folder) {
                    RemoveReadOnly(entry.source);
                    if (!RemoveDirectoryW(ExactPath(entry.source).c_str())) error = GetLastError();
                } else {
                    error = RemoveFile(entry.source);
                }
            }
            if (!error) {
                m_board.AddDone(1, int64_t(entry.size));
                Done(1);
                return true;
            }
            const Next next = AskFailure(entry.source, error);
            if (next == Next::TryAgain) continue;
            if (next == Next::Skip) m_board.AddDone(1, int64_t(entry.size));
            return false;
        }
    }

    const TransferRequest& m_request;
    TransferQuestions& m_questions;
    TransferControl& m_control;
    ProgressBoard& m_board;
    TransferPlan m_plan;
    std::unique_ptr<WorkerPool> m_pool;
    std::vector<std::wstring> m_emptied;

    std::mutex m_resultLock;
    TransferResult m_result;
    std::mutex m_askLock;
    std::optional<NameTakenAnswer> m_nameTakenForAll;
    bool m_skipFailures = false;
    std::atomic<unsigned> m_partCount{0};
    std::atomic<uint64_t> m_itemsDone{0};
};

} // namespace

TransferResult RunTransfer(const TransferRequest& request, TransferQuestions& questions,
                           TransferControl& control, ProgressBoard& board) {
    return Run(request, questions, control, board).Go();
}
