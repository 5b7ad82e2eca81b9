// The items of one folder, in a virtual list: its rows (list/list_rows.h) hold each item's child PIDL and
// what its listing read of it, and names and icons are asked for when a row is drawn. A folder is listed
// in slices on the main thread (reading/folder_listing.h: bind, read, sort), so the window keeps
// answering while a huge folder is read; a newer navigation cancels it.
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
#include <unordered_map>
#include <vector>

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

    // The folder's detail columns (all that it declares), and those shown in the details view, in order.
    const std::vector<ListColumn>& Columns() const noexcept { return m_columns; }
    const std::vector<size_t>& ShownColumns() const noexcept { return m_shownColumns; }
    // Shows or hides one of the folder's columns (the name column always shows).
    void ShowColumn(size_t column, bool shown);
    // The rows in the order of one of the folder's columns (by its place in Columns()). The order is
    // worked out in slices; the selection, the focused row and the top row stay with their items. It
    // holds across folders: a folder without that column is in name order.
    void SortBy(size_t column, bool descending);
    size_t SortColumn() const noexcept { return m_sortColumn; }
    bool SortDescending() const noexcept { return m_sortDescending; }
    // The text of a row in the column shown at `subItem` of the details view.
    std::wstring DetailText(int row, int subItem);

    // The tree the list follows, as the navigator it asks to move (null: the list moves itself).
    ShellNavigator* ShellTreeView() const noexcept { return m_navigator; }
    void SetShellTreeView(ShellNavigator* navigator);

    // The folder shown (or being listed), or null.
    TShellFolder* RootFolder() const noexcept { return m_folder.get(); }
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
    bool Listing() const noexcept { return m_listing != nullptr || m_sort != nullptr; }
    // While a folder has taken a while to list, what the list says of how far it has got ("" otherwise).
    std::wstring ProgressText() const;

    int ItemCount() const noexcept { return m_rows.Count(); }
    int FolderCount() const noexcept { return m_rows.FolderCount(); }
    PCUITEMID_CHILD ItemID(int index) const { return m_rows.Child(index); }
    // The rows, as a model: the items, what their listing read of each, and the order they are shown in.
    const ListRows& Rows() const noexcept { return m_rows; }
    std::wstring ItemName(int index);
    // What a double click or Enter does: a folder opens in place, a file goes to the shell.
    void OpenItem(int index);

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

protected:
    void CreateParams(TCreateParams& params) override;
    void HandleCreated() override;
    bool Notify(NMHDR& header, LRESULT& result) override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Begin(std::unique_ptr<TShellFolder> folder, bool keepRows = false);
    void KeepSelection();
    void RestoreSelection();
    std::vector<bool> KeptRows() const;
    int FindRow(PCUITEMID_CHILD child) const;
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
    struct RowState {
        bool all = false; // every row selected
        std::vector<ListRows::Item> selected;
        int focused = -1, mark = -1, top = -1; // items, or -1
    };
    RowState KeepRowState() const;
    // selectionCleared: no row is selected now (the window's count was set again).
    void RestoreRowState(const RowState& state, bool selectionCleared);
    void ShowColumnChooser(POINT screen);
    std::vector<ShellContextMenu::OwnItem> BackgroundMenuItems() const;
    bool BackgroundMenuChosen(UINT id);
    int IconOf(int index);
    int FindItem(const NMLVFINDITEMW& find);
    void ShowContextMenu(POINT screen);
    void ShowBackgroundMenu(POINT screen);
    void Listed();
    void RenameIfListed();
    std::vector<AbsolutePidl> CommandFolders() const;
    std::vector<ChildPidl> SelectedRows() const;
    // As the commands the list shares with the tree see it.
    HWND CommandWindow() const override { return Handle(); }
    bool CommandsReady() const override { return m_folder != nullptr; }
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

    TShellObjectTypes m_objectTypes = otFolders | otNonFolders;
    TViewStyle m_viewStyle = vsIcon;
    int m_placedWidth = -1; // the client's width the icons were last placed in
    bool m_placingIcons = false;
    ShellNavigator* m_navigator = nullptr;

    std::unique_ptr<TShellFolder> m_folder;
    handles::com_ptr<IShellFolder> m_shellFolder;
    bool m_fileSystem = false;
    HRESULT m_skipped = S_OK; // the first entry of the folder left out, and why
    std::wstring m_skippedName;
    ListRows m_rows;
    // While the folder is read again: what was selected and focused, to be found among the new rows.
    bool m_refreshing = false;
    std::vector<ChildPidl> m_keptSelection;
    ChildPidl m_keptFocus;
    TypeIconCache m_typeIcons;
    handles::com_ptr<IShellFolder2> m_details;
    std::vector<ListColumn> m_columns{ListColumn{.title = L"Name"}};
    std::vector<size_t> m_shownColumns{0};
    bool m_columnsBuilt = false; // the window has the columns of m_shownColumns
    std::unordered_map<std::wstring, std::wstring> m_typeOfExtension; // a file-system folder's files
    // The sort chosen, kept across folders by the column it names.
    size_t m_sortColumn = 0;
    bool m_sortDescending = false;
    std::optional<ListColumn> m_sortChosen;
    bool m_sortChosenDescending = false;
    std::unique_ptr<ListSort> m_sort;
    bool m_sortAfterListing = false; // OnListed waits for the sort

    // The listing in progress (null: none); m_generation tells stale slices to stop.
    std::unique_ptr<FolderListing> m_listing;
    bool m_failed = false;
    bool m_problemTold = false; // an entry that cannot be shown, once per listing
    unsigned m_generation = 0;
    double m_listingSince = 0;
    double m_progressPaintedAt = 0;
    bool m_progressShown = false;
    PaneCommands m_commands{*this};
    SlicePump m_pump;
    LabelEditGate m_renameGate;   // keyed by row + 1: no editor on a row nobody clicked or chose to rename
    ChildPidl m_renameWhenListed; // a new folder, renamed once the listing under way shows it
    // Selected once the listing under way shows them, the first focused and brought into view: the folder
    // the user came up from, or the items a paste or a drop made.
    std::vector<ChildPidl> m_selectWhenListed;
    std::vector<std::wstring> m_namesToSelect; // the same, by their file names (what a paste made)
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
