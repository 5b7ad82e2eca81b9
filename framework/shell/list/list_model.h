// A place the list shows, apart from the list's window: the folder and its listing, the rows and their
// order, the folder's columns and the sort, each cell's text, one type cache, and what is pending on the
// listing (items to select, a new folder to rename once listed). While the list view shows a model, the
// window's selection, focus and top row are the truth; the model keeps them (by item) while another one
// is shown, so that handed back, it shows the same rows, order, selection and scroll position without
// reading the folder again. Nothing here needs a window: cells, sorting and the selection kept across a
// reading again are worked out and tested without one.
#pragma once

#include "core/shell_folder.h"
#include "core/shell_images.h"
#include "list/list_columns.h"
#include "list/list_rows.h"
#include "list/list_sort.h"
#include "list/result_rows.h"
#include "reading/folder_listing.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class KeptFolders;

class ListModel {
public:
    ListModel() = default;
    ~ListModel();
    ListModel(const ListModel&) = delete;
    ListModel& operator=(const ListModel&) = delete;

    // ---- the folder and its listing ----

    // The folder shown (or being listed), or null.
    TShellFolder* Folder() const noexcept { return m_folder.get(); }
    // The folder object that names the rows (null before the first listing has bound it).
    IShellFolder* ShellFolder() const noexcept { return m_shellFolder.get(); }
    const handles::com_ptr<IShellFolder>& SharedShellFolder() const noexcept { return m_shellFolder; }
    // Whether the rows are a file-system folder's, named by their file names.
    bool FileSystem() const noexcept { return m_fileSystem; }
    // Starts listing `folder`, a slice at a time (StepListing). keepRows: read again, the folder keeps
    // its rows (and the folder object that names them) until the new ones are ready. What was pending on
    // the listing before is dropped, the new folder's rename too unless keepRows. `owner`: the window the
    // shell's enumerator may ask the user through.
    void Begin(std::unique_ptr<TShellFolder> folder, bool keepRows, HWND owner,
               const FolderListing::Options& options);
    // The listing under way (null: none).
    FolderListing* Listing() const noexcept { return m_listing.get(); }
    // One slice of the listing, until `deadline` (a SliceClockMs value); true once it is read whole, for
    // Publish. Throws when the folder cannot be listed (then Fail).
    bool StepListing(double deadline);
    // The listing read: its rows become the model's, in the folder's order, and the folder's columns are
    // read (the sort chosen holds where the folder has its column). The folders found are left in
    // `kept` for the tree (null: nowhere). True when the rows are to be put in the order chosen next.
    bool Publish(KeptFolders* kept, bool sorted);
    // The listing failed: a folder read again loses the rows it kept. True when it had kept some.
    bool Fail();
    bool Failed() const noexcept { return m_failed; }
    // Read again with its rows kept meanwhile, until Publish or Fail.
    bool Refreshing() const noexcept { return m_refreshing; }
    // When the listing began (SliceClockMs), or the sort when it ran alone.
    double BusySince() const noexcept { return m_busySince; }
    // The first entry the last listing left out, and why (S_OK: none); taken once.
    HRESULT TakeSkipped(std::wstring& name);
    // An entry that cannot be shown is told once per listing: true the first time it is asked.
    bool FirstProblem() { return !std::exchange(m_problemTold, true); }

    // ---- rows and cells ----

    const ListRows& Rows() const noexcept { return m_rows; }
    // A row's name as shown.
    std::wstring ItemName(int row);
    // A row's icon in the system image list.
    int IconOf(int row);
    // The text of a row in the column shown at `subItem` (0: the name); empty where there is none.
    std::wstring DetailText(int row, int subItem);
    // The row of an item, by the folder's own comparison, or -1.
    int FindRow(PCUITEMID_CHILD child) const;
    // The item in a row was renamed in place: it keeps its row until the folder is read again.
    void Rename(int row, ChildPidl renamed) { m_rows.Rename(row, std::move(renamed)); }

    // ---- columns and the order ----

    // The folder's detail columns (all that it declares), and those shown in the details view, in order.
    const std::vector<ListColumn>& Columns() const noexcept { return m_columns; }
    const std::vector<size_t>& ShownColumns() const noexcept { return m_shownColumns; }
    // Shows or hides one of the folder's columns (the name column always shows): true when it changed.
    bool ShowColumn(size_t column, bool shown);
    size_t SortColumn() const noexcept { return m_sortColumn; }
    bool SortDescending() const noexcept { return m_sortDescending; }
    // The order by one of the folder's columns (by its place in Columns()), chosen: it holds across the
    // folders this model shows, by the column it names. False for a column the folder does not have.
    bool ChooseSort(size_t column, bool descending);
    // Starts putting the rows in the order chosen (StepSort). afterListing: the listing waits for it to
    // be its last step. False when there is nothing to sort.
    bool BeginSort(bool afterListing);
    // The sort under way (null: none), and whether it is the last step of a listing.
    const ListSort* Sorting() const noexcept { return m_sort.get(); }
    bool SortEndsListing() const noexcept { return m_sortAfterListing; }
    // One slice of the sort; true once the order is worked out (then TakeOrder). Throws as the shell does.
    bool StepSort(double deadline);
    // The order worked out (row -> item), the sort done.
    std::vector<ListRows::Item> TakeOrder();
    // Drops the sort under way. True when the listing was waiting for it.
    bool DropSort();
    // Shows the rows in a new order (row -> item).
    void SetOrder(std::vector<ListRows::Item> order) { m_rows.SetOrder(std::move(order)); }

    // ---- the selection kept across a reading again ----

    // Before the folder is read again: the items in these rows, and the one focused, are to be found
    // again among the new rows.
    void KeepSelection(const std::vector<int>& selectedRows, int focusedRow);
    // After Publish: which of the new rows are items kept selected, and the row of the one focused (-1).
    std::vector<bool> KeptRows() const;
    int KeptFocusRow() const { return m_keptFocus ? FindRow(m_keptFocus.get()) : -1; }
    size_t KeptCount() const noexcept { return m_keptSelection.size(); }
    void ForgetKeptSelection();

    // ---- what waits for the listing ----

    // Selected once the listing under way shows them, the first focused and brought into view: the
    // folder the user came up from, or the items a paste or a drop made (by their file names).
    void SelectWhenListed(ChildPidl item) { m_selectWhenListed.push_back(std::move(item)); }
    void SelectNamesWhenListed(std::vector<std::wstring> names) { m_namesToSelect = std::move(names); }
    // The rows of what was to be selected (taken: asked once), in no particular order.
    std::vector<int> TakeRowsToSelect();
    // A new folder, renamed once the listing under way shows it.
    void RenameWhenListed(ChildPidl item) { m_renameWhenListed = std::move(item); }
    ChildPidl TakeRenameWhenListed() { return std::exchange(m_renameWhenListed, ChildPidl()); }

    // ---- the window's state of the rows, while another model is shown ----

    // By item, so that it holds for the same items in another order.
    struct RowState {
        bool all = false; // every row selected
        std::vector<ListRows::Item> selected;
        int focused = -1, mark = -1, top = -1; // items, or -1
    };
    // Taken by the view when it is handed another model, and handed back to it with this one.
    void SaveRowState(RowState state) { m_rowState = std::move(state); }
    std::optional<RowState> TakeRowState() { return std::exchange(m_rowState, std::nullopt); }

    // ---- a search's results (list/list_results.cpp) ----

    // The model of a search below `folder`, with no rows yet: its rows are items of many folders, each
    // knowing its own (the "Folder" column), and Folder() stays the folder searched.
    static std::shared_ptr<ListModel> ForResults(std::unique_ptr<TShellFolder> folder);
    // Null for a folder's own rows.
    const ResultRows* Results() const noexcept { return m_results.get(); }
    // Adds what was found since, where the order chosen puts it.
    void AddResults(FoundItems&& more);
    // A result renamed in place keeps its row under the new name.
    void RenameResult(int row, std::wstring name);
    // Leaves out the results no longer on the disk, of those in `folders` or below them (null: of all):
    // true when any were (their rows are numbered anew).
    bool DropGoneResults(const std::vector<std::wstring>* folders = nullptr);

private:
    void ReadColumns();
    bool BeginResultsSort();

    std::unique_ptr<TShellFolder> m_folder;
    handles::com_ptr<IShellFolder> m_shellFolder;
    handles::com_ptr<IShellFolder2> m_details;
    bool m_fileSystem = false;
    std::unique_ptr<FolderListing> m_listing;
    bool m_refreshing = false;
    bool m_failed = false;
    bool m_problemTold = false;
    double m_busySince = 0;
    HRESULT m_skipped = S_OK; // the first entry of the folder left out, and why
    std::wstring m_skippedName;

    ListRows m_rows;
    TypeIconCache m_typeIcons;
    std::unordered_map<std::wstring, std::wstring> m_typeOfExtension; // a file-system folder's files

    std::vector<ListColumn> m_columns{ListColumn{.title = L"Name"}};
    std::vector<size_t> m_shownColumns{0};
    size_t m_sortColumn = 0;
    bool m_sortDescending = false;
    // The sort chosen, kept across folders by the column it names.
    std::optional<ListColumn> m_sortChosen;
    bool m_sortChosenDescending = false;
    std::unique_ptr<ListSort> m_sort;
    bool m_sortAfterListing = false;

    std::vector<ChildPidl> m_keptSelection;
    ChildPidl m_keptFocus;
    std::vector<ChildPidl> m_selectWhenListed;
    std::vector<std::wstring> m_namesToSelect;
    ChildPidl m_renameWhenListed;
    std::optional<RowState> m_rowState;

    std::unique_ptr<ResultRows> m_results;
    std::vector<ListRows::Item> m_resultOrder; // the results' order is worked out at once
};
