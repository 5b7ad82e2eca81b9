// The copies, moves and deletes of one window, run in the background by the transfer engine
// (commands/transfer/), and what undoes them. One per top-level window, owned by it: its panes start
// their operations here, the progress window shows them, the engine's questions are asked over the
// window, and every pane that watches is told which folders an operation changed once it has ended.
// The undo of the last operations (copies, moves, deletes to the Trash, renames, new folders) is kept
// here too, many steps back: Ctrl+Z in either pane undoes the same one.
//
//   TFileOperations& operations = TFileOperations::Of(paneWindow);
//   operations.Start({TransferKind::Copy, paths, folder});
#pragma once

#include "commands/transfer/transfer_job.h"
#include "component.h"
#include "core/pidl.h"
#include "form.h"
#include "handles.h"

#include <objidl.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TProgressWindow;

class TFileOperations : public TComponent, public TCloseGuard {
public:
    // The operations of the top-level window that `window` is or is in: owned by the control of that
    // window (a form, in the program), made on its first use. Throws when no control of ours holds it.
    static TFileOperations& Of(HWND window);
    // The same, when it has been made (null otherwise).
    static TFileOperations* Find(HWND window) noexcept;

    // `owner` is a window's control: its window owns the questions, and its close asks first while an
    // operation runs.
    explicit TFileOperations(TWinControl* owner);
    // Cancels what still runs and waits for it: a file halfway is removed, none is left cut in half.
    ~TFileOperations() override;
    std::wstring ClassName() const override { return L"TFileOperations"; }

    // Starts an operation in the background; its progress shows once it has run a second. When it has
    // ended, on the window's thread: its undo record is kept, what it made is noted to be selected
    // (TakeItemsMade), the watchers are told the folders it changed, and what failed in it is told.
    void Start(TransferRequest request);

    // The undo of the last operation that can be undone: "Undo Rename", "Undo Move", ..., or "" when
    // there is none.
    std::wstring UndoCaption() const;
    bool CanUndo() const noexcept { return !m_undo.empty(); }
    // Starts undoing the last operation; it is taken off the list, so that the next Undo goes one step
    // further back. False when there is nothing to undo.
    bool Undo();
    // An operation done on the window's thread (a rename, a new folder), to be undone like the others.
    void Remember(UndoRecord record);

    // Told, on the window's thread, which folders an operation or an undo changed, once it has ended.
    using ChangeHandler = std::function<void(const std::vector<AbsolutePidl>& folders)>;
    class Watch {
    public:
        Watch() = default;
        ~Watch();
        Watch(Watch&& other) noexcept;
        Watch& operator=(Watch&& other) noexcept;

    private:
        friend class TFileOperations;
        struct Watchers;
        Watch(std::weak_ptr<Watchers> watchers, unsigned id) : m_watchers(std::move(watchers)), m_id(id) {}
        std::weak_ptr<Watchers> m_watchers;
        unsigned m_id = 0;
    };
    // Watches until the Watch goes (or these operations do).
    [[nodiscard]] Watch WatchChanges(ChangeHandler handler);

    bool AnyRunning() const;
    // The window's close: with operations running it asks first; on Yes they are cancelled and waited
    // for.
    bool CanClose(HWND owner) override;
    TProgressWindow& Progress();

    // Handles every operation that has ended by now, as the progress window's next update would.
    void CollectEnded();

    // The items the last operation to end made in its target (full paths), and what a drop made by
    // other means (shortcuts), handed out once: the pane that reads their folder again next selects
    // them, as Explorer selects what a paste or a drop made. Noting replaces what was noted.
    std::vector<std::wstring> TakeItemsMade() { return std::exchange(m_itemsMade, {}); }
    void NoteItemsMade(std::vector<std::wstring> paths) { m_itemsMade = std::move(paths); }

    // What the window's panes last cut to the clipboard (null: nothing, or a copy): a paste of it
    // moves, while the clipboard still holds it. Wine's data objects refuse the shell's mark for it.
    const handles::com_ptr<IDataObject>& Cut() const noexcept { return m_cut; }
    void SetCut(handles::com_ptr<IDataObject> data) { m_cut = std::move(data); }

    // The drops the window's panes have taken, counted: a drag that started here and was dropped
    // without the count moving went to another program, and its own folder is read again.
    unsigned DropsTaken() const noexcept { return m_dropsTaken; }
    void NoteDrop() noexcept { ++m_dropsTaken; }
    // A drop has handed its files to an operation started here: the panes read its folders when the
    // operation ends, not at the drop. Taken once, by the drop.
    void NoteDropStarted() noexcept { m_dropStarted = true; }
    bool TakeDropStarted() noexcept { return std::exchange(m_dropStarted, false); }

private:
    void Ended(std::unique_ptr<TransferJob> job);
    void Tell(const std::vector<AbsolutePidl>& folders);

    TWinControl* m_window;
    TProgressWindow* m_progress = nullptr; // owned as a component, made on first use
    std::vector<UndoRecord> m_undo;        // the newest last
    // The folders each job running changes, to be read again once it has ended.
    std::vector<std::pair<const TransferJob*, std::vector<std::wstring>>> m_touched;
    std::shared_ptr<Watch::Watchers> m_watchers;
    bool m_closing = false; // the window is closing: nothing is told any more
    std::vector<std::wstring> m_itemsMade;
    handles::com_ptr<IDataObject> m_cut;
    unsigned m_dropsTaken = 0;
    bool m_dropStarted = false;
};
