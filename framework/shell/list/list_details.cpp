// The list's details view: the columns its folder declares, the values of the rows drawn, the order by
// any column (a click on its header), and the menus that choose the view, the order and the columns.
#include "list/shell_list_view.h"

#include "core/file_system_path.h"
#include "core/shell_folder.h"
#include "error.h"
#include "list/detail_values.h"
#include "list/row_states_unpainted.h"

#include <windowsx.h>

#include <algorithm>
#include <optional>
#include <unordered_set>

namespace {
// The list's own menu items: Refresh, then the views, then the columns to sort by (as many as a folder
// declares), Ascending and Descending; the header's menu has a column per item as well.
const UINT kRereadCommand = ShellContextMenu::kFirstOwnId;
const UINT kFirstViewCommand = kRereadCommand + 1; // + a TViewStyle
const UINT kAscendingCommand = kFirstViewCommand + 4;
const UINT kDescendingCommand = kAscendingCommand + 1;
const UINT kNewFolderCommand = kDescendingCommand + 1;
const UINT kUndoCommand = kNewFolderCommand + 1;
const UINT kFirstSortCommand = kUndoCommand + 1; // + a column's place
const UINT kFirstChooserCommand = 1;                  // the header's own menu: + a column's place
} // namespace

bool TCustomShellListView::ViewStyleShortcut(const MSG& message) {
    if (message.message != WM_KEYDOWN || GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_SHIFT) >= 0 ||
        GetKeyState(VK_MENU) < 0)
        return false;
    switch (message.wParam) {
    case '2':
        SetViewStyle(vsIcon);
        return true;
    case '4':
        SetViewStyle(vsSmallIcon);
        return true;
    case '5':
        SetViewStyle(vsList);
        return true;
    case '6':
        SetViewStyle(vsReport);
        return true;
    default:
        return false;
    }
}

// A new folder's columns. The order chosen holds when the folder has its column, else the rows are in
// name order; the columns shown are those the folder shows by default.
void TCustomShellListView::ReadColumns() {
    m_details = m_shellFolder ? m_shellFolder.query<IShellFolder2>() : handles::com_ptr<IShellFolder2>();
    m_columns = ReadListColumns(m_shellFolder.get());
    m_typeOfExtension.clear();
    m_shownColumns.clear();
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].onByDefault) m_shownColumns.push_back(i);
    m_columnsBuilt = false;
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

namespace {
// Rows whose values a new column is made wide enough for: the first page's, which are drawn at once.
const int kRowsMeasured = 40;
} // namespace

// As wide as the shell asks (in characters of the list's font), and wider where the title or a value
// of the first rows would not fit: Wine's widths cut a date short.
int TCustomShellListView::ColumnWidth(size_t place) {
    const ListColumn& column = m_columns[m_shownColumns[place]];
    handles::unique_hdc context(CreateCompatibleDC(nullptr));
    HDC dc = context.get();
    handles::selected_object font(dc, FontHandle());
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const int average = metrics.tmAveCharWidth > 0 ? metrics.tmAveCharWidth : 7;
    auto widthOf = [dc](const std::wstring& text) {
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
        return int(size.cx);
    };
    // Room for the sort arrow beside the title, and for the icon beside a name.
    int width = std::max(column.widthChars * average, widthOf(column.title) + 4 * average);
    if (place > 0) {
        for (int row = 0; row < std::min(m_rows.Count(), kRowsMeasured); ++row)
            width = std::max(width, widthOf(DetailText(row, int(place))) + 2 * average);
    }
    return width + 2 * average;
}

void TCustomShellListView::BuildColumns() {
    if (!HandleAllocated() || m_columnsBuilt) return;
    HWND list = Handle();
    while (ListView_DeleteColumn(list, 0)) {}
    for (size_t place = 0; place < m_shownColumns.size(); ++place) {
        const ListColumn& column = m_columns[m_shownColumns[place]];
        LVCOLUMNW added{};
        added.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
        added.fmt = column.format;
        added.cx = ColumnWidth(place);
        added.pszText = const_cast<wchar_t*>(column.title.c_str());
        added.iSubItem = int(place);
        ListView_InsertColumn(list, int(place), &added);
    }
    m_columnsBuilt = true;
    ShowSortArrow();
}

void TCustomShellListView::ShowSortArrow() {
    HWND header = HandleAllocated() ? ListView_GetHeader(Handle()) : nullptr;
    if (!header) return;
    for (int place = 0, count = Header_GetItemCount(header); place < count; ++place) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        Header_GetItem(header, place, &item);
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (size_t(place) < m_shownColumns.size() && m_shownColumns[size_t(place)] == m_sortColumn)
            item.fmt |= m_sortDescending ? HDF_SORTDOWN : HDF_SORTUP;
        Header_SetItem(header, place, &item);
    }
}

void TCustomShellListView::ShowColumn(size_t column, bool shown) {
    if (column == 0 || column >= m_columns.size()) return;
    auto at = std::find(m_shownColumns.begin(), m_shownColumns.end(), column);
    if (shown == (at != m_shownColumns.end())) return;
    if (shown) {
        // In the folder's own order of columns.
        m_shownColumns.insert(std::upper_bound(m_shownColumns.begin(), m_shownColumns.end(), column), column);
    } else {
        m_shownColumns.erase(at);
    }
    m_columnsBuilt = false;
    if (m_viewStyle == vsReport) BuildColumns();
}

namespace {
// A file-system item's size and date, from what its listing read: the shell's own texts for them are
// wrong past 4 GiB and before 1980 (tests/wine/shell_detail_texts.cpp). Nothing for another column, or
// an item the listing did not read from its directory.
std::optional<std::wstring> RecordText(const ListRows& rows, int row, RecordKey key) {
    const ItemRecord& record = rows.Record(row);
    if (!record.fromEntry) return std::nullopt;
    switch (key) {
    case RecordKey::Size:
        return rows.IsFolder(row) ? std::wstring() : KilobyteText(record.size);
    case RecordKey::Written:
        return LocalTimeText(record.written);
    default:
        return std::nullopt;
    }
}

// The same for an item the shell's enumerator gave (the desktop's files, which the listing does not read
// from a directory): its entry read from the disk by its path. Nothing for an item with no path.
std::optional<std::wstring> EntryText(IShellFolder* folder, PCUITEMID_CHILD child, RecordKey key) {
    if (key != RecordKey::Size && key != RecordKey::Written) return std::nullopt;
    SFGAOF attributes = SFGAO_FILESYSTEM;
    if (FAILED(folder->GetAttributesOf(1, &child, &attributes)) || !(attributes & SFGAO_FILESYSTEM))
        return std::nullopt;
    std::wstring path;
    try {
        path = NameOf(folder, child, SHGDN_FORPARSING);
    } catch (const Exception&) {
        return std::nullopt;
    }
    WIN32_FILE_ATTRIBUTE_DATA entry{};
    if (!IsFileSystemPath(path) || !GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &entry))
        return std::nullopt;
    if (key == RecordKey::Written)
        return LocalTimeText((uint64_t(entry.ftLastWriteTime.dwHighDateTime) << 32) |
                             entry.ftLastWriteTime.dwLowDateTime);
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return std::wstring();
    return KilobyteText((uint64_t(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow);
}

// A drive's size or free space, from the drive itself: Wine's shell cuts both to 32 bits. Empty when
// the drive cannot tell (no disc in it); nothing for an item that is not a drive.
std::optional<std::wstring> DriveText(IShellFolder* folder, PCUITEMID_CHILD child, DriveSpace space) {
    std::wstring root;
    try {
        root = NameOf(folder, child, SHGDN_FORPARSING);
    } catch (const Exception&) {
        return std::nullopt;
    }
    if (root.size() != 3 || root[1] != L':' || root[2] != L'\\') return std::nullopt;
    ULARGE_INTEGER available{}, total{};
    if (!GetDiskFreeSpaceExW(root.c_str(), &available, &total, nullptr)) return std::wstring();
    return ByteSizeText(space == DriveSpace::Total ? total.QuadPart : available.QuadPart);
}
} // namespace

// Every path gives a text, empty where there is none: the list view draws a cell with the buffer it
// drew the last one with, so a cell left unwritten would show another row's text.
std::wstring TCustomShellListView::DetailText(int row, int subItem) {
    if (row < 0 || row >= m_rows.Count() || subItem < 0 || size_t(subItem) >= m_shownColumns.size())
        return {};
    if (subItem == 0) return ItemName(row);
    const ListColumn& shown = m_columns[m_shownColumns[size_t(subItem)]];
    const UINT column = shown.shellColumn;
    if (m_fileSystem)
        if (std::optional<std::wstring> own = RecordText(m_rows, row, RecordKeyOf(shown))) return *own;
    if (const std::wstring* kept = m_rows.Detail(row, column)) return *kept;
    if (!m_rows.Record(row).fromEntry && m_shellFolder) {
        if (std::optional<std::wstring> own =
                EntryText(m_shellFolder.get(), m_rows.Child(row), RecordKeyOf(shown))) {
            m_rows.KeepDetail(row, column, *own);
            return *own;
        }
    }
    if (const DriveSpace space = DriveSpaceOf(shown); space != DriveSpace::None && m_shellFolder) {
        if (std::optional<std::wstring> own = DriveText(m_shellFolder.get(), m_rows.Child(row), space)) {
            m_rows.KeepDetail(row, column, *own);
            return *own;
        }
    }
    // A file's type is its extension's: asked of the shell once per extension, since the shell looks it
    // up in the registry each time (most of what a page of the details view cost).
    std::wstring* typeOfExtension = nullptr;
    if (m_fileSystem && !m_rows.IsFolder(row) && RecordKeyOf(shown) == RecordKey::Type) {
        try {
            auto [at, added] = m_typeOfExtension.try_emplace(TypeExtension(ItemName(row)));
            if (!added) return at->second;
            typeOfExtension = &at->second;
        } catch (const Exception&) {} // its name reports itself; the shell is asked for this row
    }
    std::wstring text = ColumnText(m_details.get(), m_rows.Child(row), column);
    if (typeOfExtension) *typeOfExtension = text;
    else m_rows.KeepDetail(row, column, text);
    return text;
}

// ---- the order ----

void TCustomShellListView::SortBy(size_t column, bool descending) {
    if (column >= m_columns.size()) return;
    m_sortColumn = column;
    m_sortDescending = descending;
    m_sortChosen = m_columns[column];
    m_sortChosenDescending = descending;
    ShowSortArrow();
    if (m_listing) return; // the listing, once done, sorts its rows this way
    StartSort(false);
}

void TCustomShellListView::StartSort(bool afterListing) {
    m_sort.reset();
    m_sortAfterListing = afterListing;
    if (!afterListing) m_listingSince = SliceClockMs(); // the progress line waits as for a listing
    if (!m_shellFolder || m_rows.Empty()) {
        if (afterListing) Listed();
        return;
    }
    const ListColumn& column = m_columns[m_sortColumn];
    ListSort::By by;
    by.shellColumn = column.shellColumn;
    by.descending = m_sortDescending;
    const RecordKey key = RecordKeyOf(column);
    if (key == RecordKey::Name || ListSort::UsesRecords(m_rows, m_fileSystem, key)) by.key = key;
    if (by.key == RecordKey::Type) by.typeColumn = column.shellColumn;
    m_sort = std::make_unique<ListSort>(m_rows, m_shellFolder.get(), by);
    // A small folder is sorted at once; a big one a slice at a time, like its listing.
    RunSortSlice();
}

namespace {
const double kSortSliceMs = 8;
}

void TCustomShellListView::RunSortSlice() {
    bool done = false;
    try {
        done = m_sort->Step(SliceClockMs() + kSortSliceMs);
    } catch (...) {
        m_sort.reset();
        if (std::exchange(m_sortAfterListing, false)) Listed();
        throw;
    }
    if (!done) {
        PostSlice();
        return;
    }
    std::vector<ListRows::Item> order = m_sort->TakeOrder();
    m_sort.reset();
    HideProgress();
    ApplyOrder(std::move(order));
    if (std::exchange(m_sortAfterListing, false)) Listed();
}

// What the window shows of its rows, by item, so that it can be shown again for the same items once
// the rows are in another order or the window has been emptied.
TCustomShellListView::RowState TCustomShellListView::KeepRowState() const {
    RowState state;
    HWND list = Handle();
    const int count = m_rows.Count();
    state.all = count > 0 && ListView_GetSelectedCount(list) == UINT(count);
    if (!state.all)
        for (int row : SelectedIndexes())
            if (row < count) state.selected.push_back(m_rows.ItemAt(row));
    auto itemOf = [&](int row) { return row >= 0 && row < count ? int(m_rows.ItemAt(row)) : -1; };
    state.focused = itemOf(ListView_GetNextItem(list, -1, LVNI_FOCUSED));
    state.mark = itemOf(ListView_GetSelectionMark(list));
    state.top = itemOf(ListView_GetTopIndex(list));
    return state;
}

// A change of every row's state is made only when one is needed: Wine's list view redraws each row for
// it, and in the large icons asks each for its text to know how tall it is.
void TCustomShellListView::RestoreRowState(const RowState& state, bool selectionCleared) {
    HWND list = Handle();
    {
        RowStatesUnpainted quiet(list, state.all || state.selected.size() > kManySelectedRows);
        if (state.all) {
            ListView_SetItemState(list, -1, LVIS_SELECTED, LVIS_SELECTED);
        } else if (!selectionCleared && !state.selected.empty()) {
            ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
        }
        for (ListRows::Item item : state.selected)
            ListView_SetItemState(list, m_rows.RowOf(item), LVIS_SELECTED, LVIS_SELECTED);
    }
    if (state.focused >= 0)
        ListView_SetItemState(list, m_rows.RowOf(ListRows::Item(state.focused)), LVIS_FOCUSED, LVIS_FOCUSED);
    if (state.mark >= 0) ListView_SetSelectionMark(list, m_rows.RowOf(ListRows::Item(state.mark)));
    if (state.top >= 0) {
        // The item that was at the top comes to the top again, where the list can scroll that far.
        const int newTop = m_rows.RowOf(ListRows::Item(state.top));
        if (m_viewStyle == vsReport) {
            RECT bounds{};
            if (ListView_GetItemRect(list, 0, &bounds, LVIR_BOUNDS))
                ListView_Scroll(list, 0,
                                (newTop - ListView_GetTopIndex(list)) * (bounds.bottom - bounds.top));
        } else {
            ListView_EnsureVisible(list, newTop, FALSE);
        }
    }
    InvalidateRect(list, nullptr, TRUE);
}

// The selection, the focus and the row at the top go with their items into the new order.
void TCustomShellListView::ApplyOrder(std::vector<ListRows::Item> order) {
    if (order.size() != size_t(m_rows.Count())) return;
    if (!HandleAllocated()) {
        m_rows.SetOrder(std::move(order));
        return;
    }
    m_renameGate.Cancel();
    FinishRename();
    const RowState state = KeepRowState();
    m_rows.SetOrder(std::move(order));
    RestoreRowState(state, false);
}

// ---- menus ----

// The list's own items on its background menu, written in one place: the view, the order and Refresh
// first, and New > Folder before Properties in a folder on a disk.
std::vector<ShellContextMenu::OwnItem> TCustomShellListView::BackgroundMenuItems() const {
    using Item = ShellContextMenu::OwnItem;
    Item view{0, L"View"};
    const wchar_t* views[] = {L"Large icons", L"Small icons", L"List", L"Details"};
    for (int style = vsIcon; style <= vsReport; ++style)
        view.items.push_back({kFirstViewCommand + UINT(style), views[style], {}, style == m_viewStyle});
    Item sortBy{0, L"Sort by"};
    for (size_t i = 0; i < m_columns.size(); ++i)
        sortBy.items.push_back({kFirstSortCommand + UINT(i), m_columns[i].title, {}, i == m_sortColumn});
    sortBy.items.push_back({0, L""});
    sortBy.items.push_back({kAscendingCommand, L"Ascending", {}, !m_sortDescending});
    sortBy.items.push_back({kDescendingCommand, L"Descending", {}, m_sortDescending});
    std::vector<Item> items{view, sortBy, {kRereadCommand, L"Refresh"}};
    if (const std::wstring undo = m_commands.UndoCaption(); !undo.empty())
        items.push_back({kUndoCommand, undo + L"\tCtrl+Z"});
    if (m_folder && IsFileSystemPath(m_folder->PathName()))
        items.push_back(
            {.id = 0, .text = L"New", .items = {{kNewFolderCommand, L"Folder"}}, .place = Item::BeforeLast});
    return items;
}

// True when the list is to be read again.
bool TCustomShellListView::BackgroundMenuChosen(UINT id) {
    if (id == kRereadCommand) return true;
    if (id == kUndoCommand) {
        m_commands.Undo(); // the panes read what it changed once it has ended
        return false;
    }
    if (id == kNewFolderCommand) {
        m_commands.NewFolder(); // reads again what it changed itself
        return false;
    }
    if (id >= kFirstViewCommand && id <= kFirstViewCommand + vsReport) {
        SetViewStyle(TViewStyle(id - kFirstViewCommand));
    } else if (id == kAscendingCommand || id == kDescendingCommand) {
        SortBy(m_sortColumn, id == kDescendingCommand);
    } else if (id >= kFirstSortCommand && id - kFirstSortCommand < m_columns.size()) {
        SortBy(id - kFirstSortCommand, m_sortDescending);
    }
    return false;
}

// The header's own menu: each of the folder's columns, checked when shown, as Explorer offers them.
void TCustomShellListView::ShowColumnChooser(POINT screen) {
    handles::unique_hmenu menu(CreatePopupMenu());
    if (!menu) RaiseLastOSError(L"Making the menu of columns");
    const std::unordered_set<size_t> shown(m_shownColumns.begin(), m_shownColumns.end());
    for (size_t i = 0; i < m_columns.size(); ++i) {
        UINT flags = MF_STRING | (shown.count(i) ? MF_CHECKED : 0) | (i == 0 ? MF_GRAYED : 0);
        AppendMenuW(menu.get(), flags, kFirstChooserCommand + i, m_columns[i].title.c_str());
    }
    const UINT picked = UINT(
        TrackPopupMenuEx(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, Handle(), nullptr));
    if (picked < kFirstChooserCommand) return;
    const size_t column = picked - kFirstChooserCommand;
    ShowColumn(column, !shown.count(column));
}
