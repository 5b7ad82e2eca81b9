// The list showing a search's results: rows of many folders. The commands take the items of one folder
// (commands/pane_commands.h): a selection of results is handed to them as the items of the focused
// row's folder, which the user sees as the row the command starts from; the other folders' rows
// selected are left out. A result's identifier is made when a command asks for it.
#include "list/shell_list_view.h"

#include "core/file_system_path.h"
#include "error.h"
#include "list/result_rows.h"
#include "message_text.h"
#include "search/found_items.h"

#include <set>

using handles::com_ptr;

void TCustomShellListView::AddResults(FoundItems&& more) {
    if (!ShowingResults() || more.Empty()) return;
    if (!HandleAllocated()) return m_model->AddResults(std::move(more));
    const bool editing = m_commands.Renames().Open();
    const RowState state = KeepRowState();
    m_model->AddResults(std::move(more));
    // The count set again keeps the editor of a rename and the scroll position.
    SetRowCount(Rows().Count(), LVSICF_NOSCROLL | LVSICF_NOINVALIDATEALL);
    if (!editing) RestoreRowState(state, false);
    else InvalidateRect(Handle(), nullptr, FALSE);
}

std::wstring TCustomShellListView::ResultPath(int row) const {
    const ResultRows* results = m_model->Results();
    if (!results || row < 0 || row >= Rows().Count()) return {};
    return results->PathOf(Rows().ItemAt(row));
}

namespace {
// A result's folder, bound; null when it is gone.
std::unique_ptr<TShellFolder> ResultFolder(const std::wstring& path) {
    AbsolutePidl id = AbsolutePidl::FromParsingName(path);
    return id ? TShellFolder::FromPidl(id) : nullptr;
}

ChildPidl ResultChild(IShellFolder* folder, const std::wstring& name) {
    std::wstring text = name;
    PIDLIST_RELATIVE parsed = nullptr;
    HRESULT hr = folder->ParseDisplayName(nullptr, nullptr, text.data(), nullptr, &parsed, nullptr);
    ChildPidl child = ChildPidl::Adopt(reinterpret_cast<PITEMID_CHILD>(parsed));
    return SUCCEEDED(hr) ? std::move(child) : ChildPidl();
}
} // namespace

CommandItems TCustomShellListView::SelectedResults() {
    const ResultRows* results = m_model->Results();
    if (!results || !HandleAllocated()) return {};
    const std::vector<int> selected = SelectedIndexes();
    if (selected.empty()) return {};
    int lead = ListView_GetNextItem(Handle(), -1, LVNI_FOCUSED);
    if (lead < 0 || std::find(selected.begin(), selected.end(), lead) == selected.end())
        lead = selected.front();
    if (lead >= Rows().Count()) return {};
    const std::wstring folderPath = results->FolderOf(Rows().ItemAt(lead));
    std::unique_ptr<TShellFolder> folder = ResultFolder(folderPath);
    if (!folder) return {};
    CommandItems items{com_ptr<IShellFolder>::share(folder->ShellFolder()), {}};
    for (int row : selected) {
        if (row >= Rows().Count()) continue;
        const ListRows::Item item = Rows().ItemAt(row);
        if (results->FolderOf(item) != folderPath) continue;
        if (ChildPidl child = ResultChild(items.folder.get(), results->NameOf(item)))
            items.items.push_back(std::move(child));
    }
    return items;
}

// Delete and Shift+Delete take every result selected, whatever its folder: the file operations take
// paths. The other commands go through the shell, which takes one folder's items (SelectedResults).
bool TCustomShellListView::ResultShortcut(const MSG& message) {
    const ResultRows* results = m_model->Results();
    if (!results || message.message != WM_KEYDOWN || message.wParam != VK_DELETE ||
        GetKeyState(VK_CONTROL) < 0)
        return false;
    std::vector<std::wstring> paths;
    for (int row : SelectedIndexes())
        if (row < Rows().Count()) paths.push_back(results->PathOf(Rows().ItemAt(row)));
    if (std::any_of(paths.begin(), paths.end(), [](const std::wstring& path) {
            return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES;
        })) {
        RereadResults(); // what is gone goes from the rows; the rest is asked for again
        throw Exception(L"Some of the items selected are no longer there; nothing was deleted.");
    }
    m_commands.DeletePaths(std::move(paths), GetKeyState(VK_SHIFT) < 0);
    return true;
}

// A command on results may have changed the folders of the rows selected, and those that hold them.
std::vector<AbsolutePidl> TCustomShellListView::ResultFolders() const {
    const ResultRows* results = m_model->Results();
    std::vector<AbsolutePidl> folders;
    if (!results || !HandleAllocated()) return folders;
    std::set<std::wstring> paths;
    for (int row : SelectedIndexes())
        if (row < Rows().Count()) paths.insert(results->FolderOf(Rows().ItemAt(row)));
    for (const std::wstring& path : paths) {
        AbsolutePidl id = AbsolutePidl::FromParsingName(path);
        if (!id) continue;
        if (!id.IsDesktop()) folders.push_back(id.Parent());
        folders.push_back(std::move(id));
    }
    return folders;
}

// A folder result opens as a folder row does: the tree is asked to show it, and the panes follow; a
// file goes to the shell.
void TCustomShellListView::OpenResult(int index) {
    const ResultRows* results = m_model->Results();
    if (!results || index < 0 || index >= Rows().Count()) return;
    const ListRows::Item item = Rows().ItemAt(index);
    const std::wstring path = results->PathOf(item);
    const bool folder = results->IsFolder(item);
    CheckStillThere(path, L"Opening");
    AbsolutePidl target = AbsolutePidl::FromParsingName(path);
    if (!target) throw Exception(L"Opening " + QuotedPath(path) + L" failed: the shell cannot name it.");
    if (folder) {
        if (m_navigator) m_navigator->SelectFolder(target);
        else ShowFolder(target);
        return;
    }
    SHELLEXECUTEINFOW info{sizeof(info)};
    info.fMask = SEE_MASK_IDLIST | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.hwnd = Handle();
    info.lpIDList = const_cast<PIDLIST_ABSOLUTE>(target.get());
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) throw EOSError(HRESULT_FROM_WIN32(GetLastError()), L"Opening", path);
}

// The name is checked against the result's own folder, as a folder's row is against the folder shown.
bool TCustomShellListView::BeginResultRename(int index) {
    const ResultRows* results = m_model->Results();
    if (!results || index < 0 || index >= Rows().Count()) return false;
    const ListRows::Item item = Rows().ItemAt(index);
    const std::wstring folderPath = results->FolderOf(item);
    std::unique_ptr<TShellFolder> folder = ResultFolder(folderPath);
    if (!folder) return false;
    com_ptr<IShellFolder> shellFolder = com_ptr<IShellFolder>::share(folder->ShellFolder());
    ChildPidl child = ResultChild(shellFolder.get(), results->NameOf(item));
    if (!child) return false;
    m_resultRenamed = int(item);
    return m_commands.Renames().Begin(ListView_GetEditControl(Handle()),
                                      EditedItem{.folder = std::move(shellFolder),
                                                 .folderID = folder->AbsoluteID(),
                                                 .item = std::move(child),
                                                 .fileSystem = true,
                                                 .folderPath = folderPath,
                                                 .selectStem = !results->IsFolder(item),
                                                 .selectLater = true});
}

void TCustomShellListView::ResultRenamed(const EditedItem& edited, const ChildPidl& renamed) {
    const int item = std::exchange(m_resultRenamed, -1);
    if (!renamed || item < 0 || size_t(item) >= m_model->Results()->Count()) return;
    std::wstring name;
    try {
        name = NameOf(edited.folder.get(), renamed.get(), SHGDN_INFOLDER | SHGDN_FORPARSING);
    } catch (const Exception&) {
        return; // the rows are checked against the disk when the folders are read again
    }
    if (m_model->Results()->FolderOf(ListRows::Item(item)) != edited.folderPath) return;
    m_model->RenameResult(Rows().RowOf(ListRows::Item(item)), std::move(name));
    if (HandleAllocated()) InvalidateRect(Handle(), nullptr, FALSE);
}

// What a command changed: results gone from the disk leave the list. Only those in the folders changed
// or below them are looked for on the disk, one call each.
void TCustomShellListView::RereadResults(const std::vector<AbsolutePidl>* folders) {
    std::vector<std::wstring> paths;
    if (folders) {
        for (const AbsolutePidl& folder : *folders) {
            try {
                if (std::wstring path = TShellFolder::FromPidl(folder)->PathName(); IsFileSystemPath(path))
                    paths.push_back(std::move(path));
            } catch (const Exception&) {} // a folder the shell cannot name holds no result
        }
    }
    if (!HandleAllocated()) {
        m_model->DropGoneResults(folders ? &paths : nullptr);
        return;
    }
    const int focused = ListView_GetNextItem(Handle(), -1, LVNI_FOCUSED);
    if (!m_model->DropGoneResults(folders ? &paths : nullptr)) return;
    ListView_SetItemCountEx(Handle(), 0, 0);
    SetRowCount(Rows().Count(), 0);
    if (focused >= 0 && Rows().Count() > 0) {
        const int row = std::min(focused, Rows().Count() - 1);
        ListView_SetItemState(Handle(), row, LVIS_FOCUSED, LVIS_FOCUSED);
        ListView_SetSelectionMark(Handle(), row);
    }
    InvalidateRect(Handle(), nullptr, TRUE);
}
