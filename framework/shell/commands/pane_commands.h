// The commands that the list and the tree both offer, written once: the keys that stand for them (F5,
// F2, Delete, Ctrl+A, Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+Z, Ctrl+Shift+N, Alt+Enter), the shell's context menu
// and what comes of it, a new folder, renaming in place (commands/in_place_rename.h), and the reading
// again that follows every command, whether it worked or not. Copies, moves and deletes of files run in
// the background, by the window's file operations (commands/file_operations.h), which tell the pane
// what they changed once they end. A pane offers them through the small interface CommandPane, and
// holds one PaneCommands.
#pragma once

#include "commands/file_operations.h"
#include "commands/in_place_rename.h"
#include "commands/shell_context_menu.h"
#include "core/pidl.h"
#include "handles.h"

#include <shlobj.h>

#include <functional>
#include <string>
#include <vector>

// Some items of one folder, held apart from the pane that shows them: a command's dialogs run a message
// loop, in which the pane may read its folder again.
struct CommandItems {
    handles::com_ptr<IShellFolder> folder;
    std::vector<ChildPidl> items;
    std::vector<PCUITEMID_CHILD> Raw() const;
};

// What a pane is to the commands it shares.
class CommandPane {
public:
    // The window that owns the shell's dialogs.
    virtual HWND CommandWindow() const = 0;
    // Whether the keys of the commands work now (the pane shows a folder).
    virtual bool CommandsReady() const = 0;
    // The items the commands act on (none: nothing is selected, or nothing that a command takes).
    virtual CommandItems SelectedItems() = 0;
    // The folder whose background's verbs run when no item is selected (null: none).
    virtual handles::com_ptr<IShellFolder> BackgroundFolder() = 0;
    // Where a paste goes, and the folder it goes into, to be read again with the others.
    virtual handles::com_ptr<IShellFolder> PasteFolder(AbsolutePidl& target) = 0;
    virtual void StartRename() = 0;
    // Where a new folder goes (Ctrl+Shift+N): the folder's file-system path, "" when it has none (no
    // folder is made there), and its identifier list in `folder`.
    virtual std::wstring NewFolderPlace(AbsolutePidl& folder) = 0;
    // An item to rename in place, a new one that a command made among them: shown at once, once the pane
    // has read its folder again, and renamed in place; only while the pane shows the folder it is in.
    virtual void RenameWhenShown(const AbsolutePidl& item) = 0;
    // A rename typed in place has been set (renamed: the item's new identifier, when the shell gave one)
    // or has failed (none): the pane names the item anew where it still shows it, and reads again the
    // folders the rename changed, which need not be the folder it shows by now.
    virtual void RenameDone(const EditedItem& edited, ChildPidl renamed) = 0;
    // Ctrl+A: false when the pane has no such command.
    virtual bool SelectAll() { return false; }
    // F5: everything shown read again.
    virtual void RereadAll() = 0;
    // A command has returned, or failed, and may have changed what the pane shows: the folders it changes
    // (and `target`, when it had one) are read again.
    virtual void CommandDone(const AbsolutePidl& target) = 0;
    // An operation of the window's file operations has ended, or an undo: these folders changed. Every
    // pane is to show them as they are now, each read once.
    virtual void OperationChanged(const std::vector<AbsolutePidl>& folders) = 0;

protected:
    ~CommandPane() = default;
};

class PaneCommands {
public:
    explicit PaneCommands(CommandPane& pane) : m_pane(pane) {}

    // Runs a command that returns whether it may have changed something; afterwards (and when it throws)
    // the pane reads again.
    void Run(const std::function<bool()>& command, const AbsolutePidl& target = AbsolutePidl());
    // The keys of the commands: true when the message was one of them.
    bool Shortcut(const MSG& message);
    // The shell's menu of some items at a screen point, with the pane's own items first, which
    // `ownChosen` runs; its Rename starts the rename in place.
    void ShowMenu(const CommandItems& items, POINT screen,
                  const std::vector<ShellContextMenu::OwnItem>& own = {},
                  const std::function<void(UINT)>& ownChosen = {});
    // The menu of a folder's background, with the pane's own items. The pane reads again after a shell
    // command, and after one of its own items unless `ownChosen` is given: then it runs the item and
    // says whether the pane is to read again.
    void ShowBackgroundMenu(IShellFolder* folder, const std::vector<ShellContextMenu::OwnItem>& own,
                            POINT screen, const std::function<bool(UINT)>& ownChosen = {});
    // A new folder in the pane's folder for new folders, shown at once and renamed in place.
    void NewFolder();
    // Delete and Shift+Delete of files and folders by their paths, which may be in many folders (a
    // search's results): asked first, then in the background.
    void DeletePaths(std::vector<std::wstring> paths, bool forGood);
    // Once the pane has a window: it hears of what the window's file operations changed.
    void WatchOperations();
    // Ctrl+Z: the window's last operation undone, in the background. False when there is none.
    bool Undo();
    // "Undo Rename", ... for a menu, or "" when there is nothing to undo.
    std::wstring UndoCaption() const;

    // Renaming in place: the pane's begin-edit and end-edit notifications, and its moves, go to it.
    InPlaceRename& Renames() noexcept { return m_rename; }
    // For the pane's window procedure: true when the open menu, or the commands themselves, took the
    // message.
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

private:
    void RunVerb(const CommandItems& items, const char* verb, bool extended);
    // Delete and Shift+Delete: asked first, then in the background to the Trash or for good; items
    // outside the file system go to the shell's own delete.
    void Delete(const CommandItems& items, bool forGood);

    CommandPane& m_pane;
    ShellContextMenu m_menu;
    InPlaceRename m_rename{m_pane};
    TFileOperations::Watch m_watch;
};
