#include "list/list_model.h"

#include "error.h"
#include "list/result_rows.h"
#include "reading/slice_pump.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <utility>

ListModel::~ListModel() = default;

// ---- the listing ----

void ListModel::Begin(std::unique_ptr<TShellFolder> folder, bool keepRows, HWND owner,
                      const FolderListing::Options& options) {
    if (!keepRows) m_renameWhenListed = ChildPidl();
    m_selectWhenListed.clear();
    m_namesToSelect.clear();
    m_rowState.reset();
    m_folder = std::move(folder);
    m_listing.reset();
    m_sort.reset();
    m_sortAfterListing = false;
    m_refreshing = keepRows && !m_rows.Empty() && m_shellFolder;
    if (!m_refreshing) {
        m_shellFolder.reset();
        m_rows.Clear();
        ForgetKeptSelection();
    }
    m_failed = false;
    m_problemTold = false;
    m_skipped = S_OK;
    m_listing = std::make_unique<FolderListing>(*m_folder, owner, options);
    m_busySince = SliceClockMs();
}

bool ListModel::StepListing(double deadline) {
    const bool done = m_listing->Step(deadline);
    // The folder object that names the new rows, once bound (the rows shown meanwhile, read again, are
    // the same folder's).
    if (m_listing->Folder()) m_shellFolder = handles::com_ptr<IShellFolder>::share(m_listing->Folder());
    if (m_listing->Opened()) m_fileSystem = m_listing->FileSystem();
    return done;
}

bool ListModel::Publish(KeptFolders* kept, bool sorted) {
    m_skipped = m_listing->Skipped(m_skippedName);
    if (kept) m_listing->KeepFolders(*kept);
    m_rows.Assign(m_listing->TakeFolders(), m_listing->TakeFiles(), sorted);
    m_listing.reset();
    m_refreshing = false;
    ReadColumns();
    return m_sortColumn != 0 || m_sortDescending || ListSort::ShellOrderWrong(m_shellFolder.get());
}

bool ListModel::Fail() {
    m_listing.reset();
    m_failed = true;
    if (!std::exchange(m_refreshing, false)) return false;
    m_rows.Clear();
    return true;
}

HRESULT ListModel::TakeSkipped(std::wstring& name) {
    name = m_skippedName;
    return std::exchange(m_skipped, S_OK);
}

// ---- rows ----

std::wstring ListModel::ItemName(int row) {
    if (m_results)
        return row >= 0 && row < m_rows.Count() ? m_results->NameOf(m_rows.ItemAt(row)) : std::wstring();
    if (row < 0 || row >= m_rows.Count() || !m_shellFolder) return {};
    if (m_fileSystem) {
        // For plain file-system items the in-folder parsing name is the name shown, and it costs a
        // hundredth of the display name: the list asks for every row's text when it sizes its columns.
        return NameOf(m_shellFolder.get(), m_rows.Child(row), SHGDN_INFOLDER | SHGDN_FORPARSING);
    }
    if (const std::wstring* kept = m_rows.Name(row)) return *kept;
    std::wstring name = NameOf(m_shellFolder.get(), m_rows.Child(row), SHGDN_INFOLDER);
    m_rows.KeepName(row, name);
    return name;
}

int ListModel::IconOf(int row) {
    if (std::optional<int> kept = m_rows.Icon(row)) return *kept;
    int icon = -1;
    if (m_results) {
        // By its type alone: a search's rows are many, and asking each its own icon costs the shell.
        try {
            icon = m_typeIcons.Lookup(ItemName(row), m_results->IsFolder(m_rows.ItemAt(row)));
        } catch (const Exception&) {}
        if (icon < 0) icon = 0;
        m_rows.KeepIcon(row, icon);
        return icon;
    }
    if (m_fileSystem) {
        try {
            icon = m_typeIcons.Lookup(ItemName(row), m_rows.IsFolder(row));
        } catch (const Exception&) {} // the row's text reports it, once; the shell's own icon will do
    }
    if (icon < 0) {
        icon = std::max(0, ItemIconIndex(m_shellFolder.get(), m_rows.Child(row)));
        m_rows.KeepIcon(row, icon);
    }
    return icon;
}

int ListModel::FindRow(PCUITEMID_CHILD child) const {
    if (m_results) return -1; // a result's identifier is made when a command needs it, and not kept
    IShellFolder* folder = m_shellFolder.get();
    if (!folder) return -1;
    return m_rows.Find(child,
                       [folder](PCUITEMID_CHILD a, PCUITEMID_CHILD b) { return CompareItems(folder, a, b); });
}

// ---- columns and the order ----

// A new folder's columns. The order chosen holds when the folder has its column, else the rows are in
// name order; the columns shown are those the folder shows by default.
void ListModel::ReadColumns() {
    m_details = m_shellFolder ? m_shellFolder.query<IShellFolder2>() : handles::com_ptr<IShellFolder2>();
    m_columns = ReadListColumns(m_shellFolder.get());
    m_typeOfExtension.clear();
    m_shownColumns.clear();
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].onByDefault) m_shownColumns.push_back(i);
    m_sortColumn = 0;
    bool descending = false;
    if (m_sortChosen) {
        for (size_t i = 0; i < m_columns.size(); ++i) {
            if (SameColumn(m_columns[i], *m_sortChosen)) {
                m_sortColumn = i;
                descending = m_sortChosenDescending;
                break;
            }
        }
    }
    m_sortDescending = descending;
}

bool ListModel::ShowColumn(size_t column, bool shown) {
    if (column == 0 || column >= m_columns.size()) return false;
    auto at = std::find(m_shownColumns.begin(), m_shownColumns.end(), column);
    if (shown == (at != m_shownColumns.end())) return false;
    if (shown) {
        // In the folder's own order of columns.
        m_shownColumns.insert(std::upper_bound(m_shownColumns.begin(), m_shownColumns.end(), column), column);
    } else {
        m_shownColumns.erase(at);
    }
    return true;
}

bool ListModel::ChooseSort(size_t column, bool descending) {
    if (column >= m_columns.size()) return false;
    m_sortColumn = column;
    m_sortDescending = descending;
    m_sortChosen = m_columns[column];
    m_sortChosenDescending = descending;
    return true;
}

bool ListModel::BeginSort(bool afterListing) {
    m_sort.reset();
    m_sortAfterListing = afterListing;
    if (!afterListing) m_busySince = SliceClockMs(); // the progress line waits as for a listing
    if (m_results) return BeginResultsSort();
    if (!m_shellFolder || m_rows.Empty()) {
        m_sortAfterListing = false;
        return false;
    }
    const ListColumn& column = m_columns[m_sortColumn];
    ListSort::By by;
    by.shellColumn = column.shellColumn;
    by.descending = m_sortDescending;
    const RecordKey key = RecordKeyOf(column);
    if (key == RecordKey::Name || ListSort::UsesRecords(m_rows, m_fileSystem, key)) by.key = key;
    if (by.key == RecordKey::Type) by.typeColumn = column.shellColumn;
    m_sort = std::make_unique<ListSort>(m_rows, m_shellFolder.get(), by);
    return true;
}

bool ListModel::StepSort(double deadline) { return m_results || m_sort->Step(deadline); }

std::vector<ListRows::Item> ListModel::TakeOrder() {
    if (m_results) {
        m_sortAfterListing = false;
        return std::exchange(m_resultOrder, {});
    }
    std::vector<ListRows::Item> order = m_sort->TakeOrder();
    m_sort.reset();
    m_sortAfterListing = false;
    return order;
}

bool ListModel::DropSort() {
    m_sort.reset();
    return std::exchange(m_sortAfterListing, false);
}

// ---- the selection kept across a reading again ----

void ListModel::KeepSelection(const std::vector<int>& selectedRows, int focusedRow) {
    ForgetKeptSelection();
    for (int row : selectedRows)
        if (row >= 0 && row < m_rows.Count()) m_keptSelection.push_back(m_rows.ChildPidlAt(row));
    if (focusedRow >= 0 && focusedRow < m_rows.Count()) m_keptFocus = m_rows.ChildPidlAt(focusedRow);
}

void ListModel::ForgetKeptSelection() {
    m_keptSelection.clear();
    m_keptFocus = ChildPidl();
}

// A reread makes the same bytes for an item that has not changed, so most are found by them at once;
// the rest (an item changed since) by the folder's comparison, a search of the rows each (100,000 found
// so took 1.6 s, by their bytes 85 ms).
std::vector<bool> ListModel::KeptRows() const {
    std::vector<bool> chosen(size_t(m_rows.Count()), false);
    auto bytes = [](PCUITEMID_CHILD child) {
        return std::string_view(reinterpret_cast<const char*>(child), ILGetSize(child));
    };
    std::unordered_map<std::string_view, bool> found; // the kept items, and whether a row is theirs
    found.reserve(m_keptSelection.size());
    for (const ChildPidl& kept : m_keptSelection)
        if (kept) found.emplace(bytes(kept.get()), false);
    for (int row = 0; row < m_rows.Count() && !found.empty(); ++row)
        if (auto at = found.find(bytes(m_rows.Child(row))); at != found.end()) {
            chosen[size_t(row)] = true;
            at->second = true;
        }
    for (const ChildPidl& kept : m_keptSelection)
        if (kept && !found[bytes(kept.get())])
            if (int row = FindRow(kept.get()); row >= 0) chosen[size_t(row)] = true;
    return chosen;
}

// ---- what waits for the listing ----

std::vector<int> ListModel::TakeRowsToSelect() {
    std::vector<int> rows;
    for (const ChildPidl& item : std::exchange(m_selectWhenListed, {}))
        if (int row = FindRow(item.get()); row >= 0) rows.push_back(row);
    if (std::vector<std::wstring> names = std::exchange(m_namesToSelect, {});
        !names.empty() && m_fileSystem) {
        // The file system's names match whatever their case.
        auto lower = [](std::wstring name) {
            CharLowerBuffW(name.data(), DWORD(name.size()));
            return name;
        };
        std::unordered_set<std::wstring> named;
        for (std::wstring& name : names) named.insert(lower(std::move(name)));
        for (int row = 0; row < m_rows.Count() && !named.empty(); ++row) {
            std::wstring name;
            try {
                name = lower(ItemName(row));
            } catch (const Exception&) {
                continue; // a row the shell cannot name is none of them
            }
            if (named.erase(name)) rows.push_back(row);
        }
    }
    return rows;
}
