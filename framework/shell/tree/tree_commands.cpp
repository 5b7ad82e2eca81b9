// The tree's commands, which it shares with the list (commands/pane_commands.h): they act on the node
// selected, and the nodes they may change are read again.
#include "tree/shell_tree_view.h"

#include "core/file_system_path.h"
#include "core/shell_folder.h"

#include <algorithm>

using handles::com_ptr;

namespace {
const UINT kOpenInNewTabCommand = ShellContextMenu::kFirstOwnId;
} // namespace

void TCustomShellTreeView::ShowContextMenu(TTreeNode* node, POINT screen) {
    if (node->Data()->AbsoluteID().IsDesktop()) return; // the desktop has no parent to ask for a menu
    TShellFolder* folder = node->Data();
    std::vector<ShellContextMenu::OwnItem> own;
    if (OpensTabs()) own.push_back({kOpenInNewTabCommand, kOpenInNewTabText});
    const AbsolutePidl place = folder->AbsoluteID();
    m_commands.ShowMenu({com_ptr<IShellFolder>::share(folder->ParentShellFolder()),
                         {ChildPidl::CloneOf(folder->RelativeID())}},
                        screen, own, [&](UINT id) {
                            if (id == kOpenInNewTabCommand) OpenInNewTab(place);
                        });
}

// A command changes the folder it ran in and the folder it ran on: the node shown, the folder it is in,
// and the target, if any. (The whole tree read again at that moment lost, under Wine, the key pressed
// next after a dialog.)
std::vector<AbsolutePidl> TCustomShellTreeView::CommandFolders(const AbsolutePidl& target) const {
    std::vector<AbsolutePidl> folders;
    if (TTreeNode* shown = Selected()) {
        if (shown->Parent()) folders.push_back(shown->Parent()->Data()->AbsoluteID());
        folders.push_back(shown->Data()->AbsoluteID());
    }
    if (target && std::none_of(folders.begin(), folders.end(),
                               [&](const AbsolutePidl& folder) { return folder.Equals(target); }))
        folders.push_back(target);
    return folders;
}

bool TCustomShellTreeView::HandleShortcut(const MSG& message) {
    // A name being edited in place takes its own keys, Backspace included.
    const bool editing = message.hwnd != Handle();
    if (NavigationShortcut(message, editing)) return true;
    return !editing && m_commands.Shortcut(message);
}

// Held apart from the node: a command's dialogs run a message loop.
CommandItems TCustomShellTreeView::SelectedItems() {
    TShellFolder* folder = Selected()->Data();
    if (folder->AbsoluteID().IsDesktop()) return {};
    return {com_ptr<IShellFolder>::share(folder->ParentShellFolder()),
            {ChildPidl::CloneOf(folder->RelativeID())}};
}

// Into the folder of the node that has the focus, which is read again with the others.
com_ptr<IShellFolder> TCustomShellTreeView::PasteFolder(AbsolutePidl& target) {
    TShellFolder* folder = Selected()->Data();
    target = folder->AbsoluteID();
    return com_ptr<IShellFolder>::share(folder->ShellFolder());
}

void TCustomShellTreeView::CommandDone(const AbsolutePidl& target) { Reread(CommandFolders(target)); }

// For every pane of the navigator's, once.
void TCustomShellTreeView::OperationChanged(const std::vector<AbsolutePidl>& folders) { Reread(folders); }

// ---- renaming in place ----

void TCustomShellTreeView::StartRename() {
    TTreeNode* node = Selected();
    if (!node) return;
    ::SetFocus(Handle());
    LabelEditGate::Asked asked(m_renameGate, std::uintptr_t(node));
    TreeView_EditLabel(Handle(), ItemOf(node));
}

// Into the folder of the node that has the focus.
std::wstring TCustomShellTreeView::NewFolderPlace(AbsolutePidl& folder) {
    TShellFolder* selected = SelectedFolder();
    if (!selected) return {};
    std::wstring path = selected->PathName();
    if (!IsFileSystemPath(path)) return {};
    folder = selected->AbsoluteID();
    return path;
}

// The node of the new folder, shown under its folder's node opened, is renamed where it is: the
// selection stays on the folder that holds it.
void TCustomShellTreeView::RenameWhenShown(const AbsolutePidl& item) {
    if (Selecting()) return; // the user has asked to go elsewhere meanwhile
    TTreeNode* parent = item ? NodeOf(item.Parent()) : nullptr;
    if (!parent) return;
    ExpandNode(parent);
    TTreeNode* node = NodeOf(item);
    if (!node) return;
    TreeView_EnsureVisible(Handle(), ItemOf(node));
    ::SetFocus(Handle());
    LabelEditGate::Asked asked(m_renameGate, std::uintptr_t(node));
    TreeView_EditLabel(Handle(), ItemOf(node));
}

bool TCustomShellTreeView::BeginRename(TTreeNode* node) {
    if (!node || !node->Parent() || node->Data()->AbsoluteID().IsDesktop()) return false;
    TShellFolder* folder = node->Data();
    TShellFolder* above = node->Parent()->Data();
    const bool fileSystem = folder->IsFileSystem();
    const bool inFileSystem = fileSystem && !above->AbsoluteID().IsDesktop() && above->IsFileSystem();
    return m_commands.Renames().Begin(
        TreeView_GetEditControl(Handle()),
        EditedItem{.folder = com_ptr<IShellFolder>::share(folder->ParentShellFolder()),
                   .folderID = above->AbsoluteID(),
                   .item = ChildPidl::CloneOf(folder->RelativeID()),
                   .fileSystem = fileSystem,
                   .folderPath = inFileSystem ? above->PathName() : std::wstring()});
}

void TCustomShellTreeView::EndRename(const wchar_t* text) { m_commands.Renames().End(text); }

void TCustomShellTreeView::LeaveRename() {
    m_renameGate.Cancel();
    if (!m_commands.Renames().Open() || !HandleAllocated()) return;
    HWND tree = Handle();
    m_commands.Renames().Finish(TreeView_GetEditControl(tree),
                                [tree] { TreeView_EndEditLabelNow(tree, TRUE); });
}

// The node of the item, where the tree still has one, is named anew; the folder that holds it is read
// again with those a command reads.
void TCustomShellTreeView::RenameDone(const EditedItem& edited, ChildPidl renamed) {
    if (renamed)
        if (TTreeNode* node = NodeOf(edited.ID())) Renamed(node, std::move(renamed));
    Reread(CommandFolders(edited.folderID));
}

// The node names the folder by its new name; the nodes below it named it by its old path, and are read
// anew when needed. When the folder is shown, the panes follow it to its new name.
void TCustomShellTreeView::Renamed(TTreeNode* node, ChildPidl renamed) {
    DropReadings(node);
    for (TTreeNode* child : std::vector<TTreeNode*>(node->Children())) RemoveNode(child);
    m_store.ShowInstead(node, renamed.get());
    TreeView_Expand(Handle(), ItemOf(node), TVE_COLLAPSE | TVE_COLLAPSERESET);
    MarkStale(node);
    TVITEMW item{};
    item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE;
    item.hItem = ItemOf(node);
    item.pszText = LPSTR_TEXTCALLBACKW;
    item.iImage = item.iSelectedImage = I_IMAGECALLBACK;
    TreeView_SetItem(Handle(), &item);
    if (Selected() == node) {
        TellPanes(*node->Data());
        Change(node);
    }
}
