// The list's commands, which it shares with the tree (commands/pane_commands.h): they act on the rows
// selected or on the folder shown, and the list reads again what they changed; and renaming a row in
// place, a new folder's row included.
#include "list/shell_list_view.h"

#include "core/file_system_path.h"
#include "error.h"
#include "list/row_states_unpainted.h"

#include <utility>

using handles::com_ptr;

namespace {
const UINT kOpenInNewTabCommand = ShellContextMenu::kFirstOwnId;
} // namespace

// Copies: a command's dialogs run a message loop, in which the rows may be read again.
std::vector<ChildPidl> TCustomShellListView::SelectedRows() const {
    std::vector<ChildPidl> rows;
    for (int index : SelectedIndexes())
        if (index < Rows().Count()) rows.push_back(Rows().ChildPidlAt(index));
    return rows;
}

// A command run here changes the folder shown, and may change the folder that holds it (a folder's
// size, a new folder inside it, ...).
std::vector<AbsolutePidl> TCustomShellListView::CommandFolders() const {
    if (ShowingResults()) return ResultFolders();
    std::vector<AbsolutePidl> folders;
    if (!m_model->Folder()) return folders;
    if (!m_model->Folder()->AbsoluteID().IsDesktop())
        folders.push_back(m_model->Folder()->AbsoluteID().Parent());
    folders.push_back(m_model->Folder()->AbsoluteID());
    return folders;
}

CommandItems TCustomShellListView::SelectedItems() {
    if (ShowingResults()) return SelectedResults();
    if (!m_model->ShellFolder()) return {};
    return {m_model->SharedShellFolder(), SelectedRows()};
}

com_ptr<IShellFolder> TCustomShellListView::BackgroundFolder() {
    return com_ptr<IShellFolder>::share(m_model->Folder()->ShellFolder());
}

com_ptr<IShellFolder> TCustomShellListView::PasteFolder(AbsolutePidl&) { return BackgroundFolder(); }

bool TCustomShellListView::SelectAll() {
    RowStatesUnpainted quiet(Handle(), Rows().Count() > int(kManySelectedRows));
    ListView_SetItemState(Handle(), -1, LVIS_SELECTED, LVIS_SELECTED);
    return true;
}

void TCustomShellListView::RereadAll() {
    if (m_navigator) m_navigator->RereadAll();
    else Reread();
}

void TCustomShellListView::CommandDone(const AbsolutePidl&) { FoldersChanged(CommandFolders()); }

// The navigator tells every pane of it, the tree hearing for all; a list on its own reads for itself.
void TCustomShellListView::OperationChanged(const std::vector<AbsolutePidl>& folders) {
    if (!m_navigator) Reread(folders, false);
}

void TCustomShellListView::ShowContextMenu(POINT screen) {
    if (ShowingResults()) {
        CommandItems items = SelectedResults();
        if (items.items.empty()) return ShowBackgroundMenu(screen);
        return m_commands.ShowMenu(std::move(items), screen);
    }
    std::vector<ChildPidl> selected = SelectedRows();
    if (selected.empty() || !m_model->ShellFolder()) return ShowBackgroundMenu(screen);
    // One folder opens in a new tab too, where the window has tabs.
    std::vector<ShellContextMenu::OwnItem> own;
    AbsolutePidl folder;
    if (selected.size() == 1 && m_navigator && m_navigator->OpensTabs() && m_model->Folder()) {
        const int row = m_model->FindRow(selected[0].get());
        if (row >= 0 && Rows().IsFolder(row)) {
            folder = m_model->Folder()->AbsoluteID().Append(selected[0].get());
            own.push_back({kOpenInNewTabCommand, kOpenInNewTabText});
        }
    }
    // The menu's command may change the folder; the folder must outlive it.
    m_commands.ShowMenu({m_model->SharedShellFolder(), std::move(selected)}, screen, own, [&](UINT id) {
        if (id == kOpenInNewTabCommand && m_navigator) m_navigator->OpenInNewTab(folder);
    });
}

void TCustomShellListView::OpenInNewTab(int row) {
    if (!m_navigator || !m_model->Folder() || row < 0 || row >= ItemCount() || !Rows().IsFolder(row)) return;
    m_navigator->OpenInNewTab(m_model->Folder()->AbsoluteID().Append(ItemID(row)));
}

void TCustomShellListView::ShowBackgroundMenu(POINT screen) {
    if (!m_model->Folder()) return;
    m_commands.ShowBackgroundMenu(m_model->Folder()->ShellFolder(), BackgroundMenuItems(), screen,
                                  [this](UINT id) { return BackgroundMenuChosen(id); });
}

// ---- renaming in place ----

void TCustomShellListView::StartRename() {
    int index = ListView_GetNextItem(Handle(), -1, LVNI_FOCUSED | LVNI_SELECTED);
    if (index < 0) index = ListView_GetNextItem(Handle(), -1, LVNI_SELECTED);
    if (index < 0) return;
    ::SetFocus(Handle());
    LabelEditGate::Asked asked(m_renameGate, std::uintptr_t(index) + 1);
    ListView_EditLabel(Handle(), index);
}

std::wstring TCustomShellListView::NewFolderPlace(AbsolutePidl& folder) {
    if (!m_model->Folder()) return {};
    std::wstring path = m_model->Folder()->PathName();
    if (!IsFileSystemPath(path)) return {};
    folder = m_model->Folder()->AbsoluteID();
    return path;
}

void TCustomShellListView::RenameWhenShown(const AbsolutePidl& item) {
    if (!m_model->Folder() || !item || !item.Parent().Equals(m_model->Folder()->AbsoluteID())) return;
    m_model->RenameWhenListed(item.ItemAt(item.Depth() - 1));
    if (!Listing()) RenameIfListed();
}

// The rows are all in, in their order: a new item waiting for its rename gets it, and OnListed runs.
void TCustomShellListView::Listed() {
    SelectIfListed();
    RenameIfListed();
    if (OnListed) OnListed(this);
}

// The new item alone selected and brought into view, its name edited; not when the user has asked to
// go elsewhere meanwhile: the editor would open in a folder on its way out, and take the keys typed for
// the next one.
void TCustomShellListView::RenameIfListed() {
    if (!HandleAllocated()) return;
    ChildPidl item = m_model->TakeRenameWhenListed();
    if (!item) return;
    if (m_navigator && m_navigator->Selecting()) return;
    const int row = m_model->FindRow(item.get());
    if (row < 0) return;
    HWND list = Handle();
    {
        RowStatesUnpainted quiet(list, ManyRowsSelected(list));
        ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    }
    ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetSelectionMark(list, row);
    ListView_EnsureVisible(list, row, FALSE);
    StartRename();
}

// A file's name is edited whole, extension included, with the part before the extension selected. The
// edit takes the item, not the row: whatever the row shows when the edit ends, the name goes to the item.
bool TCustomShellListView::BeginRename(int index) {
    if (ShowingResults()) return BeginResultRename(index);
    // Not while rows are read or put in order: they would move under the editor.
    if (index < 0 || index >= Rows().Count() || !m_model->ShellFolder() || !m_model->Folder() || Listing())
        return false;
    return m_commands.Renames().Begin(
        ListView_GetEditControl(Handle()),
        EditedItem{.folder = m_model->SharedShellFolder(),
                   .folderID = m_model->Folder()->AbsoluteID(),
                   .item = Rows().ChildPidlAt(index),
                   .fileSystem = m_model->FileSystem(),
                   .folderPath = m_model->FileSystem() ? m_model->Folder()->PathName() : std::wstring(),
                   .selectStem = !Rows().IsFolder(index),
                   .selectLater = true});
}

void TCustomShellListView::EndRename(const wchar_t* text) { m_commands.Renames().End(text); }

// Before the rows show another folder, are read again or move: an editor open is closed, and what it
// holds goes to its own item once the move has returned.
void TCustomShellListView::FinishRename() {
    if (!m_commands.Renames().Open() || !HandleAllocated()) return;
    HWND list = Handle();
    m_commands.Renames().Finish(ListView_GetEditControl(list), [list] { ListView_CancelEditLabel(list); });
}

// The row keeps its place and its selection until the folder has been read again; the folder of the
// item is read again wherever the list is by now.
void TCustomShellListView::RenameDone(const EditedItem& edited, ChildPidl renamed) {
    if (ShowingResults()) ResultRenamed(edited, renamed);
    if (renamed && m_model->Folder() && edited.folderID.Equals(m_model->Folder()->AbsoluteID()) && !Listing())
        if (const int row = m_model->FindRow(edited.item.get()); row >= 0)
            m_model->Rename(row, std::move(renamed));
    std::vector<AbsolutePidl> folders;
    if (!edited.folderID.IsDesktop()) folders.push_back(edited.folderID.Parent());
    folders.push_back(edited.folderID);
    FoldersChanged(folders);
}
