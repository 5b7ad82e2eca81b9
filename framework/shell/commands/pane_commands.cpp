/*
 * Turns the pane's keys and context menus into commands on its items: shell verbs, the clipboard,
 * paste, delete, new folder and undo. Most commands go through Run, which has the pane read its
 * items again after a command that changed something or threw. Delete and paste of file-system
 * items, and undo, go to the window's file operations, which work in the background and report the
 * folders they changed through WatchOperations. The pane supplies the selection, the folders and
 * the window these need.
 */
#include "commands/pane_commands.h"

#include "commands/clipboard.h"
#include "commands/item_checks.h"
#include "commands/new_folder.h"
#include "commands/transfer/transfer_names.h"
#include "commands/transfer/transfer_undo.h"
#include "core/file_system_path.h"
#include "core/shell_folder.h"
#include "error.h"
#include "message_text.h"

#include <utility>

using handles::com_ptr;

std::vector<PCUITEMID_CHILD> CommandItems::Raw() const {
    std::vector<PCUITEMID_CHILD> raw;
    for (const ChildPidl& item : items) raw.push_back(item.get());
    return raw;
}

// A command that throws may have changed part of what it was run on, so the pane reads again
// before the exception goes on; one that returns false leaves the pane as it is.
void PaneCommands::Run(const std::function<bool()>& command, const AbsolutePidl& target) {
    bool changed = false;
    try {
        changed = command();
    } catch (...) {
        m_pane.CommandDone(target);
        throw;
    }
    if (changed) m_pane.CommandDone(target);
}

void PaneCommands::RunVerb(const CommandItems& items, const char* verb, bool extended) {
    Run([&] {
        ShellContextMenu::InvokeVerb(m_pane.CommandWindow(), items.folder.get(), items.Raw(), verb, extended);
        return true;
    });
}

// Each through the shell's own verb.
bool PaneCommands::Shortcut(const MSG& message) {
    // False means the key was not taken, and it goes on to the control as usual.
    if (!m_pane.CommandsReady()) return false;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
    const HWND window = m_pane.CommandWindow();
    if (message.message == WM_SYSKEYDOWN) {
        // Bit 29 of lParam is the context code, set while Alt is down: only Alt+Enter is taken,
        // showing the properties of the selection, or of the folder when nothing is selected.
        if (message.wParam != VK_RETURN || !(message.lParam & (1 << 29))) return false;
        CommandItems selected = m_pane.SelectedItems();
        if (!selected.items.empty()) {
            RunVerb(selected, "properties", false);
        } else if (com_ptr<IShellFolder> folder = m_pane.BackgroundFolder()) {
            Run([&] {
                ShellContextMenu::InvokeBackgroundVerb(window, folder.get(), "properties");
                return true;
            });
        }
        return true;
    }
    if (message.message != WM_KEYDOWN) return false;
    switch (message.wParam) {
    case VK_F5:
        if (ctrl || shift) return false;
        m_pane.RereadAll();
        return true;
    case VK_F2:
        if (ctrl || shift) return false;
        m_pane.StartRename();
        return true;
    case VK_DELETE: {
        if (ctrl) return false;
        CommandItems selected = m_pane.SelectedItems();
        if (!selected.items.empty()) Delete(selected, shift);
        return true;
    }
    case 'Z':
        if (!ctrl || shift) return false;
        Undo();
        return true;
    case 'A':
        if (!ctrl || shift) return false;
        // The key counts as taken only when the pane could select all.
        return m_pane.SelectAll();
    case 'C':
    case 'X': {
        if (!ctrl || shift) return false;
        CommandItems selected = m_pane.SelectedItems();
        // Copy and cut only fill the clipboard: nothing on disk changes until the paste.
        if (!selected.items.empty())
            PutOnClipboard(window, selected.folder.get(), selected.Raw(), message.wParam == 'X');
        return true;
    }
    case 'N':
        if (!ctrl || !shift) return false;
        NewFolder();
        return true;
    case 'V': {
        if (!ctrl || shift) return false;
        AbsolutePidl target;
        com_ptr<IShellFolder> folder = m_pane.PasteFolder(target);
        // PasteFolder fills `target` with the folder the paste goes to, so that folder alone is
        // read again, and only when PasteInto reports a change.
        Run([&] { return PasteInto(window, folder.get()); }, target);
        return true;
    }
    default:
        return false;
    }
}

void PaneCommands::ShowMenu(const CommandItems& items, POINT screen,
                            const std::vector<ShellContextMenu::OwnItem>& own,
                            const std::function<void(UINT)>& ownChosen) {
    ShellContextMenu::Outcome outcome = ShellContextMenu::Outcome::NoMenu;
    UINT chosen = 0;
    Run([&] {
        const ShellContextMenu::Choice choice =
            m_menu.Show(m_pane.CommandWindow(), items.folder.get(), items.Raw(), screen, own);
        outcome = choice.outcome;
        chosen = choice.own;
        // Only a shell command that ran counts as a change; Rename and Delete are left for the
        // pane to carry out below, with Shift read as it is once the menu has closed.
        return outcome == ShellContextMenu::Outcome::Ran;
    });
    // Outside the reading again that follows a command: the pane's own items change nothing on disk.
    if (outcome == ShellContextMenu::Outcome::Own && ownChosen) ownChosen(chosen);
    if (outcome == ShellContextMenu::Outcome::Rename) m_pane.StartRename();
    if (outcome == ShellContextMenu::Outcome::Delete) Delete(items, GetKeyState(VK_SHIFT) < 0);
}

void PaneCommands::ShowBackgroundMenu(IShellFolder* folder, const std::vector<ShellContextMenu::OwnItem>& own,
                                      POINT screen, const std::function<bool(UINT)>& ownChosen) {
    // The folder is held for the whole menu, so the caller's pointer need not outlive it.
    com_ptr<IShellFolder> held = com_ptr<IShellFolder>::share(folder);
    ShellContextMenu::Choice choice;
    Run([&] {
        choice = m_menu.ShowBackground(m_pane.CommandWindow(), held.get(), own, screen);
        // An own item with nobody to tell is taken as a change; with a handler, its answer decides
        // whether the pane reads again.
        return choice.outcome == ShellContextMenu::Outcome::Ran ||
               (choice.outcome == ShellContextMenu::Outcome::Own && !ownChosen);
    });
    if (choice.outcome == ShellContextMenu::Outcome::Own && ownChosen && ownChosen(choice.own))
        m_pane.CommandDone(AbsolutePidl());
}

namespace {
const size_t kItemsCheckedBeforeDelete = 1000;

// The items' file-system paths, or none when one of them has no place on the disk.
std::vector<std::wstring> FileSystemPaths(const CommandItems& items) {
    std::vector<PCUITEMID_CHILD> raw = items.Raw();
    SFGAOF attributes = SFGAO_FILESYSTEM;
    if (raw.empty() || FAILED(items.folder->GetAttributesOf(UINT(raw.size()), raw.data(), &attributes)) ||
        !(attributes & SFGAO_FILESYSTEM))
        return {};
    std::vector<std::wstring> paths;
    for (PCUITEMID_CHILD item : raw) {
        std::wstring path = NameOf(items.folder.get(), item, SHGDN_FORPARSING);
        if (!IsFileSystemPath(path)) return {};
        paths.push_back(std::move(path));
    }
    return paths;
}
} // namespace

void PaneCommands::Delete(const CommandItems& items, bool forGood) {
    std::vector<std::wstring> paths;
    try {
        paths = FileSystemPaths(items);
    } catch (const Exception&) {
        paths.clear(); // an item the shell cannot name: its own delete tells why
    }
    // Items off the disk, or any the shell cannot name, are deleted by the shell's verb, which
    // asks and tells by itself.
    if (paths.empty()) return RunVerb(items, "delete", forGood);
    // An item gone already is told before the question while that is cheap, a look-up on the disk
    // each; of more, the engine asks about each one it meets gone.
    if (paths.size() <= kItemsCheckedBeforeDelete) {
        try {
            CheckItemsThere(items.folder.get(), items.Raw(), L"delete");
        } catch (...) {
            m_pane.CommandDone(AbsolutePidl()); // what is gone goes from the pane too
            throw;
        }
    }
    DeletePaths(std::move(paths), forGood);
}

void PaneCommands::DeletePaths(std::vector<std::wstring> paths, bool forGood) {
    // Nothing is asked when there is nothing to delete; otherwise only Yes starts the operation,
    // as a trash or a delete for good after Shift.
    if (paths.empty()) return;
    const HWND window = m_pane.CommandWindow();
    const std::wstring what = paths.size() == 1 ? Quoted(LeafOfPath(paths[0]))
                                                : L"these " + std::to_wstring(paths.size()) + L" items";
    const std::wstring question =
        forGood ? L"Delete " + what + L" for good?\n\nThis cannot be undone: the Trash will not hold " +
                      (paths.size() == 1 ? L"it." : L"them.")
                : L"Move " + what + L" to the Trash?";
    if (MessageBoxW(window, question.c_str(), forGood ? L"Delete for good" : L"Delete",
                    MB_YESNO | (forGood ? MB_ICONWARNING : MB_ICONQUESTION)) != IDYES)
        return;
    TFileOperations::Of(window).Start(
        {.kind = forGood ? TransferKind::Delete : TransferKind::Trash, .sources = std::move(paths)});
}

void PaneCommands::WatchOperations() {
    // The subscription is kept in m_watch; each finished change hands the pane the folders it
    // touched.
    m_watch = TFileOperations::Of(m_pane.CommandWindow())
                  .WatchChanges(
                      [this](const std::vector<AbsolutePidl>& folders) { m_pane.OperationChanged(folders); });
}

bool PaneCommands::Undo() {
    // No file operations have been made for the window yet: nothing to undo, and false.
    TFileOperations* operations = TFileOperations::Find(m_pane.CommandWindow());
    return operations && operations->Undo();
}

std::wstring PaneCommands::UndoCaption() const {
    TFileOperations* operations = TFileOperations::Find(m_pane.CommandWindow());
    return operations ? operations->UndoCaption() : std::wstring();
}

void PaneCommands::NewFolder() {
    AbsolutePidl place;
    const std::wstring path = m_pane.NewFolderPlace(place);
    // A place with no file-system path, or no ID to read again, makes nothing.
    if (path.empty() || !place) return; // a place without a path (My Computer) holds no folders of ours
    std::wstring made;
    Run(
        [&] {
            made = MakeNewFolder(m_pane.CommandWindow(), path);
            return true;
        },
        place);
    // Empty when the shell has already told the user why no folder was made; no undo and no rename
    // follow.
    if (made.empty()) return;
    TFileOperations::Of(m_pane.CommandWindow()).Remember(NewFolderUndo(JoinPath(path, made)));
    std::unique_ptr<TShellFolder> folder = TShellFolder::FromPidl(place);
    PIDLIST_RELATIVE child = nullptr;
    // The new name is parsed in the folder it was made in to get its ID; the child is freed by
    // `owned`, and ILCombine makes a fresh absolute ID that the pane renames once it shows the
    // item.
    HRESULT hr = folder->ShellFolder()->ParseDisplayName(
        m_pane.CommandWindow(), nullptr, const_cast<wchar_t*>(made.c_str()), nullptr, &child, nullptr);
    handles::unique_cotaskmem owned(child);
    // Made, but the shell cannot name it: the pane shows it after reading its folder, unrenamed.
    if (FAILED(hr) || !child) return;
    m_pane.RenameWhenShown(AbsolutePidl(AbsolutePidl::Adopt(ILCombine(place.get(), child))));
}

bool PaneCommands::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    // The rename's own posted messages go first; menu messages are looked at only while a menu is
    // open.
    if (m_rename.HandleMessage(message, result)) return true;
    return m_menu.IsOpen() && m_menu.HandleMenuMessage(message, wParam, lParam, result);
}
