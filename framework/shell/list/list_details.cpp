// The list's details view: the columns of its model's folder, as wide as the values of the first rows, the
// order by any column (a click on its header), and the menus that choose the view, the order and the columns.
#include "list/shell_list_view.h"

#include "core/file_system_path.h"
#include "error.h"
#include "list/row_states_unpainted.h"

#include <windowsx.h>

#include <algorithm>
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
const UINT kFirstChooserCommand = 1;             // the header's own menu: + a column's place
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

namespace {
// Rows whose values a new column is made wide enough for: the first page's, which are drawn at once.
const int kRowsMeasured = 40;
} // namespace

// As wide as the shell asks (in characters of the list's font), and wider where the title or a value
// of the first rows would not fit: Wine's widths cut a date short.
int TCustomShellListView::ColumnWidth(size_t place) {
    const ListColumn& column = Columns()[ShownColumns()[place]];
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
        for (int row = 0; row < std::min(Rows().Count(), kRowsMeasured); ++row)
            width = std::max(width, widthOf(DetailText(row, int(place))) + 2 * average);
    }
    return width + 2 * average;
}

void TCustomShellListView::BuildColumns() {
    if (!HandleAllocated() || m_columnsBuilt) return;
    HWND list = Handle();
    while (ListView_DeleteColumn(list, 0)) {}
    for (size_t place = 0; place < ShownColumns().size(); ++place) {
        const ListColumn& column = Columns()[ShownColumns()[place]];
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
        if (size_t(place) < ShownColumns().size() && ShownColumns()[size_t(place)] == SortColumn())
            item.fmt |= SortDescending() ? HDF_SORTDOWN : HDF_SORTUP;
        Header_SetItem(header, place, &item);
    }
}

void TCustomShellListView::ShowColumn(size_t column, bool shown) {
    if (!m_model->ShowColumn(column, shown)) return;
    m_columnsBuilt = false;
    if (m_viewStyle == vsReport) BuildColumns();
}

// ---- the order ----

void TCustomShellListView::SortBy(size_t column, bool descending) {
    if (!m_model->ChooseSort(column, descending)) return;
    ShowSortArrow();
    if (m_model->Listing()) return; // the listing, once done, sorts its rows this way
    StartSort(false);
}

void TCustomShellListView::StartSort(bool afterListing) {
    if (!m_model->BeginSort(afterListing)) {
        if (afterListing) Listed();
        return;
    }
    // A small folder is sorted at once; a big one a slice at a time, like its listing.
    RunSortSlice();
}

namespace {
const double kSortSliceMs = 8;
}

void TCustomShellListView::RunSortSlice() {
    bool done = false;
    try {
        done = m_model->StepSort(SliceClockMs() + kSortSliceMs);
    } catch (...) {
        if (m_model->DropSort()) Listed();
        throw;
    }
    if (!done) {
        PostSlice();
        return;
    }
    const bool listingsLast = m_model->SortEndsListing();
    std::vector<ListRows::Item> order = m_model->TakeOrder();
    HideProgress();
    ApplyOrder(std::move(order));
    if (listingsLast) Listed();
}

// What the window shows of its rows, by item, so that it can be shown again for the same items once
// the rows are in another order or the window has been emptied.
TCustomShellListView::RowState TCustomShellListView::KeepRowState() const {
    RowState state;
    HWND list = Handle();
    const int count = Rows().Count();
    state.all = count > 0 && ListView_GetSelectedCount(list) == UINT(count);
    if (!state.all)
        for (int row : SelectedIndexes())
            if (row < count) state.selected.push_back(Rows().ItemAt(row));
    auto itemOf = [&](int row) { return row >= 0 && row < count ? int(Rows().ItemAt(row)) : -1; };
    state.focused = itemOf(ListView_GetNextItem(list, -1, LVNI_FOCUSED));
    state.mark = itemOf(ListView_GetSelectionMark(list));
    state.top = itemOf(ListView_GetTopIndex(list));
    return state;
}

// A change of every row's state is made only when one is needed: Wine's list view redraws each row for
// it, and in the large icons asks each for its text to know how tall it is.
void TCustomShellListView::RestoreRowState(const RowState& state, bool selectionCleared, bool topAtTop) {
    HWND list = Handle();
    {
        RowStatesUnpainted quiet(list, state.all || state.selected.size() > kManySelectedRows);
        if (state.all) {
            ListView_SetItemState(list, -1, LVIS_SELECTED, LVIS_SELECTED);
        } else if (!selectionCleared && !state.selected.empty()) {
            ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
        }
        for (ListRows::Item item : state.selected)
            ListView_SetItemState(list, Rows().RowOf(item), LVIS_SELECTED, LVIS_SELECTED);
    }
    if (state.focused >= 0)
        ListView_SetItemState(list, Rows().RowOf(ListRows::Item(state.focused)), LVIS_FOCUSED, LVIS_FOCUSED);
    if (state.mark >= 0) ListView_SetSelectionMark(list, Rows().RowOf(ListRows::Item(state.mark)));
    if (state.top >= 0) {
        // The item that was at the top comes to the top again, where the list can scroll that far.
        const int newTop = Rows().RowOf(ListRows::Item(state.top));
        if (topAtTop && m_viewStyle == vsList) {
            ScrollToColumnOf(newTop);
        } else if (m_viewStyle == vsReport) {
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

// In the list style the row's column comes first. LVM_SCROLL's dx counts whole columns in that style;
// should a control take it as pixels, what is left after the first pass is scrolled by a second.
void TCustomShellListView::ScrollToColumnOf(int row) {
    HWND list = Handle();
    for (int pass = 0; pass < 2; ++pass) {
        RECT place{};
        if (!ListView_GetItemRect(list, row, &place, LVIR_BOUNDS) || place.left == 0) return;
        const LONG width = std::max(LONG(1), place.right - place.left);
        ListView_Scroll(list, pass == 0 ? place.left / width : place.left, 0);
    }
}

// The selection, the focus and the row at the top go with their items into the new order.
void TCustomShellListView::ApplyOrder(std::vector<ListRows::Item> order) {
    if (order.size() != size_t(Rows().Count())) return;
    if (!HandleAllocated()) {
        m_model->SetOrder(std::move(order));
        return;
    }
    m_renameGate.Cancel();
    FinishRename();
    const RowState state = KeepRowState();
    m_model->SetOrder(std::move(order));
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
    for (size_t i = 0; i < Columns().size(); ++i)
        sortBy.items.push_back({kFirstSortCommand + UINT(i), Columns()[i].title, {}, i == SortColumn()});
    sortBy.items.push_back({0, L""});
    sortBy.items.push_back({kAscendingCommand, L"Ascending", {}, !SortDescending()});
    sortBy.items.push_back({kDescendingCommand, L"Descending", {}, SortDescending()});
    std::vector<Item> items{view, sortBy, {kRereadCommand, L"Refresh"}};
    if (const std::wstring undo = m_commands.UndoCaption(); !undo.empty())
        items.push_back({.id = kUndoCommand, .text = undo + L"\tCtrl+Z", .place = Item::BeforeLast});
    if (const TShellFolder* folder = m_model->Folder(); folder && IsFileSystemPath(folder->PathName()))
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
        SortBy(SortColumn(), id == kDescendingCommand);
    } else if (id >= kFirstSortCommand && id - kFirstSortCommand < Columns().size()) {
        SortBy(id - kFirstSortCommand, SortDescending());
    }
    return false;
}

// The header's own menu: each of the folder's columns, checked when shown, as Explorer offers them.
void TCustomShellListView::ShowColumnChooser(POINT screen) {
    handles::unique_hmenu menu(CreatePopupMenu());
    if (!menu) RaiseLastOSError(L"Making the menu of columns");
    const std::unordered_set<size_t> shown(ShownColumns().begin(), ShownColumns().end());
    for (size_t i = 0; i < Columns().size(); ++i) {
        UINT flags = MF_STRING | (shown.count(i) ? MF_CHECKED : 0) | (i == 0 ? MF_GRAYED : 0);
        AppendMenuW(menu.get(), flags, kFirstChooserCommand + i, Columns()[i].title.c_str());
    }
    const UINT picked = UINT(
        TrackPopupMenuEx(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, Handle(), nullptr));
    if (picked < kFirstChooserCommand) return;
    const size_t column = picked - kFirstChooserCommand;
    ShowColumn(column, !shown.count(column));
}
