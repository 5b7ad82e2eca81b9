#include "commands/pane_commands.h"

#include "commands/clipboard.h"
#include "commands/shell_rename.h"
#include "core/shell_folder.h"
#include "error.h"

using handles::com_ptr;

namespace {
// A name as it is typed to rename the item: its file name, where it has one.
SHGDNF RenameFlags(bool fileSystem) {
    return SHGDN_INFOLDER | (fileSystem ? SHGDN_FORPARSING : SHGDN_FOREDITING);
}
} // namespace

std::vector<PCUITEMID_CHILD> CommandItems::Raw() const {
    std::vector<PCUITEMID_CHILD> raw;
    for (const ChildPidl& item : items) raw.push_back(item.get());
    return raw;
}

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
    if (!m_pane.CommandsReady()) return false;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
    const HWND window = m_pane.CommandWindow();
    if (message.message == WM_SYSKEYDOWN) {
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
        if (!selected.items.empty()) RunVerb(selected, "delete", shift);
        return true;
    }
    case 'A':
        if (!ctrl || shift) return false;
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
    case 'V': {
        if (!ctrl || shift) return false;
        AbsolutePidl target;
        com_ptr<IShellFolder> folder = m_pane.PasteFolder(target);
        Run(
            [&] {
                PasteInto(window, folder.get());
                return true;
            },
            target);
        return true;
    }
    default:
        return false;
    }
}

void PaneCommands::ShowMenu(const CommandItems& items, POINT screen) {
    ShellContextMenu::Outcome outcome = ShellContextMenu::Outcome::NoMenu;
    Run([&] {
        outcome = m_menu.Show(m_pane.CommandWindow(), items.folder.get(), items.Raw(), screen).outcome;
        return outcome == ShellContextMenu::Outcome::Ran;
    });
    if (outcome == ShellContextMenu::Outcome::Rename) m_pane.StartRename();
}

void PaneCommands::ShowBackgroundMenu(IShellFolder* folder, const std::vector<ShellContextMenu::OwnItem>& own,
                                      POINT screen, const std::function<bool(UINT)>& ownChosen) {
    com_ptr<IShellFolder> held = com_ptr<IShellFolder>::share(folder);
    ShellContextMenu::Choice choice;
    Run([&] {
        choice = m_menu.ShowBackground(m_pane.CommandWindow(), held.get(), own, screen);
        return choice.outcome == ShellContextMenu::Outcome::Ran ||
               (choice.outcome == ShellContextMenu::Outcome::Own && !ownChosen);
    });
    if (choice.outcome == ShellContextMenu::Outcome::Own && ownChosen && ownChosen(choice.own))
        m_pane.CommandDone(AbsolutePidl());
}

bool PaneCommands::BeginRename(HWND edit, IShellFolder* folder, PCUITEMID_CHILD item, bool fileSystem,
                               bool selectStem, bool selectLater) {
    SFGAOF attributes = SFGAO_CANRENAME;
    if (!folder || FAILED(folder->GetAttributesOf(1, &item, &attributes)) || !(attributes & SFGAO_CANRENAME))
        return false;
    std::wstring name;
    try {
        name = NameOf(folder, item, RenameFlags(fileSystem));
    } catch (const Exception&) {
        return false;
    }
    if (!edit) return false;
    SetWindowTextW(edit, name.c_str());
    SendMessageW(edit, EM_LIMITTEXT, MAX_PATH - 1, 0);
    const size_t dot = name.rfind(L'.');
    const LPARAM end = selectStem && dot != std::wstring::npos && dot > 0 ? LPARAM(dot) : LPARAM(-1);
    if (selectLater) PostMessageW(edit, EM_SETSEL, 0, end);
    else SendMessageW(edit, EM_SETSEL, 0, end);
    return true;
}

void PaneCommands::EndRename(IShellFolder* folder, const ChildPidl& item, bool fileSystem,
                             const wchar_t* text, const std::wstring& folderPath,
                             const std::function<void(ChildPidl)>& renamed) {
    if (!text || !folder || !item) return; // Esc
    com_ptr<IShellFolder> held = com_ptr<IShellFolder>::share(folder);
    ChildPidl kept = item;
    const std::wstring before = NameOf(held.get(), kept.get(), RenameFlags(fileSystem));
    const std::wstring after = text;
    if (after == before) return;
    Run([&] {
        ChildPidl now = RenameItem(m_pane.CommandWindow(), held.get(), kept.get(), after, folderPath);
        if (now) renamed(std::move(now));
        return true;
    });
}

bool PaneCommands::HandleMenuMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    return m_menu.IsOpen() && m_menu.HandleMenuMessage(message, wParam, lParam, result);
}
