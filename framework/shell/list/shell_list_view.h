// The items of one folder, in a virtual list: the list shows a model (list/list_model.h) whose rows hold
// each item's child PIDL and what its listing read of it, and names and icons are asked for when a row
// is drawn. A folder is listed in slices on the main thread (reading/folder_listing.h: bind, read, sort),
// so the window keeps answering while a huge folder is read; a newer navigation cancels it.
#pragma once

#include "buffered_paint.h"
#include "commands/pane_commands.h"
#include "control.h"
#include "core/shell_folder.h"
#include "core/shell_images.h"
#include "events.h"
#include "label_edit_gate.h"
#include "list/list_columns.h"
#include "list/list_drag_drop.h"
#include "list/list_model.h"
#include "list/list_rows.h"
#include "list/list_sort.h"
#include "navigation/shell_navigation.h"
#include "notice_balloon.h"
#include "reading/folder_listing.h"
#include "reading/slice_pump.h"

#include <commctrl.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class FoundItems;

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };

class TCustomShellListView : public TWinControl, public ShellFolderListener, private CommandPane {
public:
    explicit TCustomShellListView(TComponent* owner);
    ~TCustomShellListView() override;

    // The view keys, from whichever pane has the focus (ViewStyleShortcut).
    bool HandleFormShortcut(const MSG& message) override { return ViewStyleShortcut(message); }

    TRootFolder Root() const noexcept { return rfDesktop; }
    TShellObjectTypes ObjectTypes() const noexcept { return m_objectTypes; }
    void SetObjectTypes(TShellObjectTypes types) { m_objectTypes = types; }
    bool Sorted = true;
    bool AutoNavigate = true;
    bool AutoContextMenus = true;
    bool AutoRefresh = false;
    bool HideSelection() const noexcept { return false; }
    bool OwnerData() const noexcept { return true; }

    TViewStyle ViewStyle() const noexcept { return m_viewStyle; }
    void SetViewStyle(TViewStyle style);
    // Ctrl+Shift+2, 4, 5, 6 (large icons, small icons, list, details), from whichever pane has the focus:
    // true when the message was one of them.
    bool ViewStyleShortcut(const MSG& message);

    // The place shown: its folder, rows, columns, sort, and, while another is shown, its selection, focus
    // and top row. The list and whoever keeps other places (the tabs) share them: the list keeps the one
    // it shows alive. Handed another, the list shows that one's rows, order, selection and scroll position
    // as they were, without reading its folder again; a listing or a sort left under way goes on. Null
    // hands it a new, empty one.
    const std::shared_ptr<ListModel>& Model() const noexcept { return m_model; }
    void SetModel(std::shared_ptr<ListModel> model);

    // The folder's detail columns (all that it declares), and those shown in the details view, in order.
    const std::vector<ListColumn>& Columns() const noexcept { return m_model->Columns(); }
    const std::vector<size_t>& ShownColumns() const noexcept { return m_model->ShownColumns(); }
    // Shows or hides one of the folder's columns (the name column always shows).
    void ShowColumn(size_t column, bool shown);
    // The rows in the order of one of the folder's columns (by its place in Columns()). The order is
    // worked out in slices; the selection, the focused row and the top row stay with their items. It
    // holds across folders: a folder without that column is in name order.
    void SortBy(size_t column, bool descending);
    size_t SortColumn() const noexcept { return m_model->SortColumn(); }
    bool SortDescending() const noexcept { return m_model->SortDescending(); }
    // The text of a row in the column shown at `subItem` of the details view.
    std::wstring DetailText(int row, int subItem) { return m_model->DetailText(row, subItem); }

    // The tree the list follows, as the navigator it asks to move (null: the list moves itself).
    ShellNavigator* ShellTreeView() const noexcept { return m_navigator; }
    void SetShellTreeView(ShellNavigator* navigator);

    // The folder shown (or being listed), or null.
    TShellFolder* RootFolder() const noexcept { return m_model->Folder(); }
    // Shows a folder without the tree (when no tree is linked, or it has no node for it).
    void ShowFolder(const AbsolutePidl& folder);
    // Reads the folder shown again, in slices as a first listing. The rows shown stay until the new
    // ones are ready; then the selection, the focused row and the scroll position stay with the items
    // that are still there.
    void Reread();
    // After a command or a drop of this list: these folders may have changed. Every pane reads them
    // again through the navigator; with none, this list alone.
    void FoldersChanged(const std::vector<AbsolutePidl>& folders);
    // Listing, or putting the rows in a new order.
    bool Listing() const noexcept { return m_model->Listing() != nullptr || m_model->Sorting() != nullptr; }
    // While a folder has taken a while to list, what the list says of how far it has got ("" otherwise).
    std::wstring ProgressText() const;

    int ItemCount() const noexcept { return Rows().Count(); }
    int FolderCount() const noexcept { return Rows().FolderCount(); }
    PCUITEMID_CHILD ItemID(int index) const { return Rows().Child(index); }
    // The rows: the items, what their listing read of each, and the order they are shown in.
    const ListRows& Rows() const noexcept { return m_model->Rows(); }
    std::wstring ItemName(int index) { return m_model->ItemName(index); }
    // What a double click or Enter does: a folder opens in place, a file goes to the shell.
    void OpenItem(int index);
    // A middle click on a folder's row: it opens in a new tab behind the one shown, where the window has
    // tabs (the navigator opens it).
    void OpenInNewTab(int index);

    // After each folder has been listed completely (or has failed).
    TNotifyEvent OnListed;

    void FolderSelected(const TShellFolder& folder) override;
    bool HandleShortcut(const MSG& message) override;
    void NavigatorLinked(ShellNavigator* navigator) override { m_navigator = navigator; }
    void NavigatorUnlinked() override { m_navigator = nullptr; }
    void Reread(const std::vector<AbsolutePidl>& folders, bool all) override;
    bool ShowNotice(const std::wstring& message) override;
    // The notice of entries that cannot be shown, while it is showing ("" otherwise).
    std::wstring NoticeText() const { return m_notice.Text(); }
    // Its rows dragged, and what is dropped on it.
    ListDragDrop& DragDrop() noexcept { return m_dragDrop; }

    // ---- a search's results (list/list_view_results.cpp) ----

    // Whether the rows shown are a search's results (a model of ListModel::ForResults).
    bool ShowingResults() const noexcept { return m_model->Results() != nullptr; }
    // Results that came since, put where the order puts them; the selection, the focused row and the
    // top row stay with their items.
    void AddResults(FoundItems&& more);
    // The results selected, as the commands take them: the items of the focused row's folder (the
    // others selected are left out; none: no result is selected, or its folder is gone).
    CommandItems ResultSelection() { return SelectedResults(); }
    // The full path of the result in a row ("" when no result is shown there).
    std::wstring ResultPath(int row) const;
    // While results are shown, the keys that mean something to whoever shows them (Esc, Alt+Left, F5),
    // offered before the list's own. True: used up.
    std::function<bool(const MSG&)> OnResultsKey;
    // Results are shown and the list is asked to show a folder (a folder result opened, the tree
    // clicked): whoever showed them hands the list the folder's model back first (SetModel).
    TNotifyEvent OnResultsLeft;

protected:
    void CreateParams(TCreateParams& params) override;
    void HandleCreated() override;
    bool Notify(NMHDR& header, LRESULT& result) override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Begin(std::unique_ptr<TShellFolder> folder, bool keepRows = false);
    void RestoreSelection();
    void PostSlice();
    void RunSlice();
    void Publish();
    void Fail();
    void TellProblem(const std::wstring& message);
    void LeaveIfGone();
    void UpdateProgress();
    void HideProgress();
    RECT ProgressRect();
    void PaintProgress(HDC dc);
    void FillDisplayInfo(LVITEMW& item);
    bool IconView() const noexcept;
    // The window's count of rows; in the icons each row is given its place.
    void SetRowCount(int count, DWORD flags);
    void PlaceIcons();
    // The details view (list/list_details.cpp): the folder's columns, sorting and the view menus.
    void ReadColumns();
    void BuildColumns();
    void ShowSortArrow();
    int ColumnWidth(size_t place);
    void StartSort(bool afterListing);
    void RunSortSlice();
    void ApplyOrder(std::vector<ListRows::Item> order);
    using RowState = ListModel::RowState;
    RowState KeepRowState() const;
    // selectionCleared: no row is selected now (the window's count was set again). topAtTop: the item
    // that was at the top is put at the top again, not only brought into view.
    void RestoreRowState(const RowState& state, bool selectionCleared, bool topAtTop = false);
    void ScrollToColumnOf(int row);
    void ShowColumnChooser(POINT screen);
    std::vector<ShellContextMenu::OwnItem> BackgroundMenuItems() const;
    bool BackgroundMenuChosen(UINT id);
    int FindItem(const NMLVFINDITEMW& find);
    void ShowContextMenu(POINT screen);
    void ShowBackgroundMenu(POINT screen);
    void Listed();
    void RenameIfListed();
    std::vector<AbsolutePidl> CommandFolders() const;
    std::vector<ChildPidl> SelectedRows() const;
    // As the commands the list shares with the tree see it.
    HWND CommandWindow() const override { return Handle(); }
    bool CommandsReady() const override { return m_model->Folder() != nullptr; }
    CommandItems SelectedItems() override;
    handles::com_ptr<IShellFolder> BackgroundFolder() override;
    handles::com_ptr<IShellFolder> PasteFolder(AbsolutePidl& target) override;
    void StartRename() override;
    std::wstring NewFolderPlace(AbsolutePidl& folder) override;
    void RenameWhenShown(const AbsolutePidl& item) override;
    bool SelectAll() override;
    void RereadAll() override;
    void CommandDone(const AbsolutePidl& target) override;
    void OperationChanged(const std::vector<AbsolutePidl>& folders) override;
    bool BeginRename(int index);
    void EndRename(const wchar_t* text);
    void FinishRename();
    void RenameDone(const EditedItem& edited, ChildPidl renamed) override;
    std::vector<int> SelectedIndexes() const;
    CommandItems SelectedResults();
    bool ResultShortcut(const MSG& message);
    std::vector<AbsolutePidl> ResultFolders() const;
    void OpenResult(int index);
    bool BeginResultRename(int index);
    void ResultRenamed(const EditedItem& edited, const ChildPidl& renamed);
    // The results in `folders` or below them (null: every one) that are no longer on the disk go.
    void RereadResults(const std::vector<AbsolutePidl>* folders = nullptr);
    int m_resultRenamed = -1; // the item of the result renamed in place

    TShellObjectTypes m_objectTypes = otFolders | otNonFolders;
    TViewStyle m_viewStyle = vsIcon;
    int m_placedWidth = -1; // the client's width the icons were last placed in
    bool m_placingIcons = false;
    ShellNavigator* m_navigator = nullptr;

    // Never null; shared with whoever keeps it for later (SetModel).
    std::shared_ptr<ListModel> m_model = std::make_shared<ListModel>();
    bool m_columnsBuilt = false; // the window has the columns of the model's shown columns

    // Slices of the model's listing or sort posted with another generation are stale: a newer listing
    // began, or another model is shown (whose listing, paused meanwhile, goes on once it is shown again).
    unsigned m_generation = 0;
    double m_progressPaintedAt = 0;
    bool m_progressShown = false;
    PaneCommands m_commands{*this};
    SlicePump m_pump;
    LabelEditGate m_renameGate; // keyed by row + 1: no editor on a row nobody clicked or chose to rename
    void SelectIfListed();
    BufferedPaint m_buffer;
    NoticeBalloon m_notice;
    ListDragDrop m_dragDrop{*this};
};

class TShellListView : public TCustomShellListView {
public:
    using TCustomShellListView::TCustomShellListView;
    std::wstring ClassName() const override { return L"TShellListView"; }
};
