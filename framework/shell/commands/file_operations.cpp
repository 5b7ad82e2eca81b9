/*
 * Keeps one TFileOperations per top-level window, found among the root control's components or
 * made there by Of. Start and Undo hand each job to a progress window made on first use, and note
 * the folders that job touches. When the progress window reports a job finished, Ended keeps its
 * undo record and notes what it made in its target. It then tells the watchers the touched folders
 * and reports failures the user was not asked about. The watchers live in a shared table that each
 * Watch holds only weakly with its id, so a Watch that outlives its TFileOperations erases
 * nothing.
 */
#include "commands/file_operations.h"

#include "commands/progress/progress_text.h"
#include "commands/progress/progress_window.h"
#include "commands/transfer/transfer_names.h"
#include "commands/transfer_window/window_questions.h"
#include "control.h"
#include "error.h"
#include "message_text.h"

#include <algorithm>
#include <map>
#include <utility>

// next starts at 1, leaving id 0 to a Watch that watches nothing.
struct TFileOperations::Watch::Watchers {
    unsigned next = 1;
    std::map<unsigned, ChangeHandler> handlers;
};

namespace {

// A folder among the folders an operation changes, once.
void AddFolder(std::vector<std::wstring>& folders, const std::wstring& folder) {
    // Compared with SamePath: moving C:\a\x and C:\a\y adds C:\a once.
    if (folder.empty() || std::any_of(folders.begin(), folders.end(),
                                      [&](const std::wstring& known) { return SamePath(known, folder); }))
        return;
    folders.push_back(folder);
}

// The folders an operation changes, by their paths: where its items went, and where they came from
// when they left it.
std::vector<std::wstring> FoldersTouched(const TransferRequest& request) {
    std::vector<std::wstring> folders;
    // A move adds both sides: C:\a\f moved into C:\b gives C:\b, then C:\a. A copy adds only its
    // target, and any other kind only its sources' folders.
    if (request.kind == TransferKind::Copy || request.kind == TransferKind::Move)
        AddFolder(folders, request.target);
    if (request.kind != TransferKind::Copy)
        for (const std::wstring& source : request.sources) AddFolder(folders, ParentOfPath(source));
    return folders;
}

std::vector<std::wstring> FoldersTouched(const UndoRecord& record) {
    std::vector<std::wstring> folders;
    // An undo step changes the folders of both its ends.
    for (const UndoStep& step : record.steps) {
        AddFolder(folders, ParentOfPath(step.from));
        AddFolder(folders, ParentOfPath(step.to));
    }
    return folders;
}

TWinControl* TopControlOf(HWND window) noexcept {
    // GA_ROOT climbs to the top-level window, whose control holds the operations.
    HWND top = window ? GetAncestor(window, GA_ROOT) : nullptr;
    return top ? TWinControl::FromHandle(top) : nullptr;
}

// What failed, one item a line, at most a screenful.
std::wstring FailureLines(const std::vector<ItemProblem>& failed) {
    const size_t kShown = 10;
    std::wstring lines;
    for (size_t i = 0; i < failed.size() && i < kShown; ++i)
        lines += L"\n" + QuotedPath(failed[i].path) + L": " + failed[i].reason + L".";
    // With 13 failures: ten lines, then "... and 3 more.".
    if (failed.size() > kShown) lines += L"\n... and " + std::to_wstring(failed.size() - kShown) + L" more.";
    return lines;
}

} // namespace

TFileOperations::Watch::~Watch() {
    // When the operations are gone, the lock fails and there is nothing to erase.
    if (auto watchers = m_watchers.lock()) watchers->handlers.erase(m_id);
}

// The moved-from Watch is left empty with id 0, so its destructor erases nothing.
TFileOperations::Watch::Watch(Watch&& other) noexcept
    : m_watchers(std::exchange(other.m_watchers, {})), m_id(std::exchange(other.m_id, 0)) {}

TFileOperations::Watch& TFileOperations::Watch::operator=(Watch&& other) noexcept {
    if (this != &other) {
        // A Watch assigned over ends its own watch first.
        if (auto watchers = m_watchers.lock()) watchers->handlers.erase(m_id);
        m_watchers = std::exchange(other.m_watchers, {});
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

TFileOperations* TFileOperations::Find(HWND window) noexcept {
    TWinControl* control = TopControlOf(window);
    if (!control) return nullptr;
    for (int i = 0; i < control->ComponentCount(); ++i)
        if (auto* operations = dynamic_cast<TFileOperations*>(control->Components(i))) return operations;
    return nullptr;
}

TFileOperations& TFileOperations::Of(HWND window) {
    if (TFileOperations* operations = Find(window)) return *operations;
    TWinControl* control = TopControlOf(window);
    if (!control) throw Exception(L"Files cannot be copied, moved or deleted from this window.");
    // Made with the root control as its owner, among whose components Find looks next time.
    return *new TFileOperations(control);
}

TFileOperations::TFileOperations(TWinControl* owner)
    : TComponent(owner), m_window(owner), m_watchers(std::make_shared<Watch::Watchers>()) {}

TFileOperations::~TFileOperations() {
    // The window is going: its panes are told nothing more; the progress window, a component of
    // ours, cancels and waits for each job as it goes.
    m_closing = true;
    m_watchers->handlers.clear();
    // Jobs cancelled while the progress window is torn down no longer reach Ended on this object.
    if (m_progress) m_progress->OnFinished = nullptr;
}

TProgressWindow& TFileOperations::Progress() {
    if (!m_progress) {
        // A component of ours, placed over the window; each finished job comes back through
        // OnFinished to Ended.
        m_progress = new TProgressWindow(this);
        m_progress->SetPlaceOver(m_window->Handle());
        m_progress->OnFinished = [this](std::unique_ptr<TransferJob> job) { Ended(std::move(job)); };
    }
    return *m_progress;
}

void TFileOperations::Start(TransferRequest request) {
    // An empty request starts nothing and does not make the progress window.
    if (request.sources.empty()) return;
    TProgressWindow& progress = Progress();
    auto questions = std::make_shared<WindowQuestions>(m_window->Handle());
    // Taken before the request is moved into the job.
    std::vector<std::wstring> folders = FoldersTouched(request);
    std::unique_ptr<TransferJob> job =
        TransferJob::Start(std::move(request), std::move(questions), progress.Listener());
    // Keyed by the job's pointer, by which Ended finds and erases the entry.
    m_touched.emplace_back(job.get(), std::move(folders));
    progress.Add(std::move(job));
}

std::wstring TFileOperations::UndoCaption() const {
    return m_undo.empty() ? std::wstring() : L"Undo " + UndoName(m_undo.back().kind);
}

bool TFileOperations::Undo() {
    if (m_undo.empty()) return false;
    UndoRecord record = std::move(m_undo.back());
    m_undo.pop_back();
    TProgressWindow& progress = Progress();
    std::vector<std::wstring> folders = FoldersTouched(record);
    std::unique_ptr<TransferJob> job = TransferJob::StartUndo(std::move(record), progress.Listener());
    m_touched.emplace_back(job.get(), std::move(folders));
    progress.Add(std::move(job));
    return true;
}

void TFileOperations::Remember(UndoRecord record) {
    // Empty records are not kept, so the caption never offers an undo that would do nothing.
    if (!record.Empty()) m_undo.push_back(std::move(record));
}

TFileOperations::Watch TFileOperations::WatchChanges(ChangeHandler handler) {
    const unsigned id = m_watchers->next++;
    m_watchers->handlers.emplace(id, std::move(handler));
    return Watch(m_watchers, id);
}

bool TFileOperations::AnyRunning() const { return m_progress && m_progress->AnyRunning(); }

bool TFileOperations::CanClose(HWND owner) {
    // Without a progress window, or when the user does not confirm, the window may close only
    // while nothing runs. On a confirmed close, nothing more is told.
    if (!m_progress || !m_progress->ConfirmClose(owner)) return !AnyRunning();
    m_closing = true;
    return true;
}

void TFileOperations::CollectEnded() {
    if (m_progress) m_progress->UpdateRows();
}

void TFileOperations::Tell(const std::vector<AbsolutePidl>& folders) {
    if (m_closing || folders.empty()) return;
    // A handler may start or end a watch: each is called from a copy, and only while it still watches.
    std::vector<unsigned> ids;
    // The ids are taken first, and each handler is copied before its call, so a handler that ends
    // a watch neither breaks the loop nor destroys itself while it runs.
    for (const auto& [id, handler] : m_watchers->handlers) ids.push_back(id);
    for (unsigned id : ids) {
        auto found = m_watchers->handlers.find(id);
        if (found == m_watchers->handlers.end()) continue;
        ChangeHandler handler = found->second;
        handler(folders);
    }
}

void TFileOperations::Ended(std::unique_ptr<TransferJob> job) {
    if (!job) return;
    const TransferResult& result = job->Result();
    const TransferRequest& request = job->Request();
    const bool undoing = job->Undoing() != UndoRecord::Kind::None;

    std::vector<std::wstring> paths;
    // Erased even while closing, so that no entry is left keyed by a job that is gone.
    auto touched = std::find_if(m_touched.begin(), m_touched.end(),
                                [&](const auto& entry) { return entry.first == job.get(); });
    if (touched != m_touched.end()) {
        paths = std::move(touched->second);
        m_touched.erase(touched);
    }
    // Nothing is told once the window closes, though the entry above is still dropped.
    if (m_closing) return;
    if (!undoing) {
        // The record of an undo is not kept, so an undo is never undone in turn.
        Remember(result.undo);
        // What a copy or a move made in its target is selected there once the folder is read again.
        std::vector<std::wstring> made;
        // Only what landed directly in the target: copying C:\a\f into C:\b keeps C:\b\f, while
        // C:\b\sub\g and folders made along the way are left out. Any other kind leaves the list
        // empty, replacing what was noted.
        if (request.kind == TransferKind::Copy || request.kind == TransferKind::Move)
            for (const UndoStep& step : result.undo.steps)
                if (step.kind != UndoStep::Kind::MadeFolder &&
                    SamePath(ParentOfPath(step.to), request.target))
                    made.push_back(step.to);
        m_itemsMade = std::move(made);
    }
    std::vector<AbsolutePidl> folders;
    for (const std::wstring& path : paths) {
        try {
            folders.push_back(AbsolutePidl::FromParsingName(path));
        } catch (const Exception&) {
            // A folder gone meanwhile shows nowhere to be read again.
        }
    }
    Tell(folders);

    // What the user was asked about is not told again.
    std::vector<ItemProblem> untold;
    // Problems the user already answered are not reported again.
    for (const ItemProblem& problem : result.failed)
        if (!problem.asked) untold.push_back(problem);
    if (untold.empty()) return;
    // A copy with 3 untold problems reads: the operation's title, ": 3 items were not done:", then
    // the lines.
    std::wstring message =
        undoing ? L"Undo " + UndoName(job->Undoing()) + L" could not be done whole; the rest was undone:"
                : OperationTitle(request, UndoRecord::Kind::None) + L": " +
                      (untold.size() == 1 ? std::wstring(L"an item was not done:")
                                          : std::to_wstring(untold.size()) + L" items were not done:");
    // Thrown and caught here, so that the message goes through ReportException over the window
    // like any error and nothing leaves Ended.
    try {
        throw Exception(message + FailureLines(untold));
    } catch (...) {
        ReportException(m_window);
    }
}
