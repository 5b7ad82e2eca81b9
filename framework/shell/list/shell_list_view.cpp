#include "list/shell_list_view.h"

#include "commands/file_operations.h"
#include "core/file_system_path.h"
#include "core/shell_faults.h"
#include "error.h"
#include "list/row_states_unpainted.h"

#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <cwctype>
#include <numeric>
#include <optional>
#include <utility>

using handles::com_ptr;

namespace {
// What the control does for these messages runs no loop of its own (no menu, no drag, no dialog), so
// it may run with redraw off.
bool MaySelectOneRow(UINT message, WPARAM wParam) {
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP) return true;
    if (message != WM_KEYDOWN) return false;
    switch (wParam) {
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_SPACE:
        return true;
    default:
        return false;
    }
}

const UINT kSliceMessage = WM_APP + 20;
const UINT_PTR kSliceTimer = 1;
// A slice of listing work; the window answers between slices.
const double kSliceMs = 8;
} // namespace

TCustomShellListView::TCustomShellListView(TComponent* owner)
    : TWinControl(owner), m_pump(kSliceMessage, kSliceTimer) {
    m_width = 250;
    m_height = 150;
}

TCustomShellListView::~TCustomShellListView() {
    ++m_generation;
    SetShellTreeView(nullptr);
    DestroyWnd();
}

void TCustomShellListView::SetShellTreeView(ShellNavigator* navigator) {
    if (navigator == m_navigator) return;
    if (m_navigator) m_navigator->RemoveListener(this);
    if (navigator) navigator->AddListener(this);
}

void TCustomShellListView::SetViewStyle(TViewStyle style) {
    const TViewStyle before = m_viewStyle;
    m_viewStyle = style;
    if (!HandleAllocated() || style == before) return;
    // Wine's list view, moved into another style with its rows, measures every row's text (into the
    // list: 3 s at 100,000 rows, 36 s at 1,000,000; into the small icons 8 s at 100,000), or, into the
    // large icons, places each row anew and redraws its old and new places one by one (7.7 s at
    // 100,000). Moved with none, it has nothing to measure or place; the rows then come back with their
    // places, selection, focus and top row.
    const bool rows = !Rows().Empty();
    RowState state;
    if (rows) {
        m_renameGate.Cancel();
        state = KeepRowState();
        ListView_SetItemCountEx(Handle(), 0, 0);
    }
    static const DWORD styles[] = {LVS_ICON, LVS_SMALLICON, LVS_LIST, LVS_REPORT};
    LONG_PTR bits = GetWindowLongPtrW(Handle(), GWL_STYLE);
    SetWindowLongPtrW(Handle(), GWL_STYLE, (bits & ~LONG_PTR(LVS_TYPEMASK)) | styles[style]);
    if (style == vsReport) BuildColumns();
    if (rows) {
        SetRowCount(Rows().Count(), LVSICF_NOSCROLL);
        RestoreRowState(state, true);
        // The focused row stays in sight in the new arrangement.
        if (int focused = ListView_GetNextItem(Handle(), -1, LVNI_FOCUSED); focused >= 0)
            ListView_EnsureVisible(Handle(), focused, FALSE);
    }
    InvalidateRect(Handle(), nullptr, TRUE);
}

bool TCustomShellListView::IconView() const noexcept {
    return m_viewStyle == vsIcon || m_viewStyle == vsSmallIcon;
}

// Wine's owner-data list view gives the rows of a count set in the icons no place of their own: each
// lies at the first place, with no scroll bar, and every paint draws them all, each asking the shell for
// its icon (minutes at 100,000 rows). Arranged with redraw off, it places every row in one pass that
// asks for no text or icon (34 ms at 100,000); with redraw on it would redraw each row's old and new
// place (tests/wine/list_icon_places.cpp).
void TCustomShellListView::SetRowCount(int count, DWORD flags) {
    {
        // The count set shows or hides the scroll bar for places of rows that are about to move.
        const bool placing = std::exchange(m_placingIcons, true);
        ListView_SetItemCountEx(Handle(), count, flags);
        m_placingIcons = placing;
    }
    if (IconView() && count > 0) PlaceIcons();
}

void TCustomShellListView::PlaceIcons() {
    if (std::exchange(m_placingIcons, true)) return;
    // Redraw turned back on shows or hides the scroll bar for the new places, which changes the width
    // the rows were placed in: they are placed again in the new one (a size message in the middle of
    // this is left alone: it came with the old places). At most three times, should two widths take
    // turns.
    for (int pass = 0; pass < 3; ++pass) {
        RECT client{};
        GetClientRect(Handle(), &client);
        m_placedWidth = int(client.right);
        {
            RowStatesUnpainted unpainted(Handle());
            ListView_Arrange(Handle(), LVA_DEFAULT);
        }
        GetClientRect(Handle(), &client);
        if (int(client.right) == m_placedWidth) break;
    }
    m_placingIcons = false;
    InvalidateRect(Handle(), nullptr, TRUE);
}

void TCustomShellListView::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    static const DWORD styles[] = {LVS_ICON, LVS_SMALLICON, LVS_LIST, LVS_REPORT};
    params.WindowClass = WC_LISTVIEWW;
    // The page is painted whole into a buffer: the header of the details view, a child, is left out of
    // what is copied to the window.
    params.Style |= LVS_OWNERDATA | LVS_SHAREIMAGELISTS | LVS_SHOWSELALWAYS | LVS_EDITLABELS |
                    WS_CLIPCHILDREN | styles[m_viewStyle];
    params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomShellListView::HandleCreated() {
    ListView_SetImageList(Handle(), SystemImageList(true), LVSIL_SMALL);
    ListView_SetImageList(Handle(), SystemImageList(false), LVSIL_NORMAL);
    m_columnsBuilt = false;
    if (m_viewStyle == vsReport) BuildColumns();
    if (Listing()) PostSlice();
    if (!m_model->Listing() && !Rows().Empty()) SetRowCount(Rows().Count(), 0);
    m_dragDrop.Register(Handle());
    m_commands.WatchOperations();
}

void TCustomShellListView::FolderSelected(const TShellFolder& folder) {
    if (ShowingResults() && OnResultsLeft) OnResultsLeft(this);
    if (ShowingResults()) SetModel(nullptr); // a folder's rows are never added to a search's
    // The folder shown already is not listed again, unless listing it failed: then it is tried anew.
    const TShellFolder* shown = m_model->Folder();
    if (shown && !m_model->Failed() && shown->AbsoluteID().Equals(folder.AbsoluteID())) return;
    // Up from a folder below (Backspace, Alt+Up, Back), the folder come from is selected, as Explorer
    // selects it, so that Enter goes back down.
    ChildPidl cameFrom;
    if (shown) {
        const AbsolutePidl& from = shown->AbsoluteID();
        const AbsolutePidl& to = folder.AbsoluteID();
        const int depth = to.Depth();
        if (from.Depth() > depth) {
            AbsolutePidl above = from;
            while (above.Depth() > depth) above = above.Parent();
            if (above.Equals(to)) cameFrom = from.ItemAt(depth);
        }
    }
    Begin(folder.Copy());
    if (cameFrom) m_model->SelectWhenListed(std::move(cameFrom));
}

bool TCustomShellListView::HandleShortcut(const MSG& message) {
    // A name being edited in place takes its own keys, Backspace included.
    const bool editing = message.hwnd != Handle();
    if (ShowingResults() && !editing && OnResultsKey && OnResultsKey(message)) return true;
    if (ShowingResults() && !editing && ResultShortcut(message)) return true;
    if (m_navigator && m_navigator->NavigationShortcut(message, editing)) return true;
    return !editing && m_commands.Shortcut(message);
}

void TCustomShellListView::ShowFolder(const AbsolutePidl& folder) { Begin(TShellFolder::FromPidl(folder)); }

void TCustomShellListView::Reread() {
    if (ShowingResults()) return RereadResults();
    if (TShellFolder* folder = m_model->Folder()) Begin(TShellFolder::FromPidl(folder->AbsoluteID()), true);
}

void TCustomShellListView::Reread(const std::vector<AbsolutePidl>& folders, bool all) {
    // What a paste or a drop has just made is selected once its folder is read again, if it is this one;
    // taken whether or not, so that it is never selected by a later reading.
    TFileOperations* operations = HandleAllocated() ? TFileOperations::Find(Handle()) : nullptr;
    const std::vector<std::wstring> madeNow =
        operations ? operations->TakeItemsMade() : std::vector<std::wstring>();
    if (ShowingResults()) return RereadResults(all ? nullptr : &folders);
    TShellFolder* folder = m_model->Folder();
    if (!folder) return;
    const AbsolutePidl& shown = folder->AbsoluteID();
    if (all || std::any_of(folders.begin(), folders.end(),
                           [&](const AbsolutePidl& folder) { return folder.Equals(shown); })) {
        // By name: the rows' names are cheap in a file-system folder, and parsing each of the names made
        // cost Wine 1.1 s for 4,000 on the window's thread.
        std::vector<std::wstring> made;
        std::wstring path = m_model->FileSystem() ? folder->PathName() : std::wstring();
        if (!path.empty() && path.back() == L'\\') path.pop_back(); // a drive's root
        for (const std::wstring& item : madeNow) {
            const size_t slash = item.find_last_of(L'\\');
            if (path.empty() || slash == std::wstring::npos ||
                CompareStringOrdinal(item.c_str(), int(slash), path.c_str(), int(path.size()), TRUE) !=
                    CSTR_EQUAL)
                continue;
            made.push_back(item.substr(slash + 1));
        }
        Reread();
        if (!made.empty()) m_model->SelectNamesWhenListed(std::move(made));
    }
}

void TCustomShellListView::FoldersChanged(const std::vector<AbsolutePidl>& folders) {
    if (m_navigator) m_navigator->Reread(folders);
    else Reread(folders, false);
}

// ---- listing ----

void TCustomShellListView::Begin(std::unique_ptr<TShellFolder> folder, bool keepRows) {
    FinishRename();
    ++m_generation;
    m_renameGate.Cancel();
    m_model->Begin(std::move(folder), keepRows, Handle(),
                   FolderListing::Options{.types = m_objectTypes, .sorted = Sorted});
    if (m_model->Refreshing() && HandleAllocated())
        m_model->KeepSelection(SelectedIndexes(), ListView_GetNextItem(Handle(), -1, LVNI_FOCUSED));
    m_notice.Hide();
    HideProgress();
    if (HandleAllocated()) {
        if (!m_model->Refreshing()) ListView_SetItemCountEx(Handle(), 0, 0);
        PostSlice();
    }
}

// The window shows another place: what it shows of this one's rows goes with this one, and the other's
// rows come back as they were shown, at the same place. Its listing or sort, paused while it was not
// shown, goes on.
void TCustomShellListView::SetModel(std::shared_ptr<ListModel> model) {
    if (!model) model = std::make_shared<ListModel>();
    if (model == m_model) return;
    FinishRename();
    m_renameGate.Cancel();
    ++m_generation;
    if (HandleAllocated()) {
        if (!Rows().Empty()) m_model->SaveRowState(KeepRowState());
        m_notice.Hide();
        HideProgress();
    }
    m_model = std::move(model);
    m_columnsBuilt = false;
    if (!HandleAllocated()) return;
    // Emptied first, so that the control measures and places no row twice (as SetViewStyle).
    ListView_SetItemCountEx(Handle(), 0, 0);
    if (m_viewStyle == vsReport) BuildColumns();
    if (!Rows().Empty()) {
        SetRowCount(Rows().Count(), LVSICF_NOSCROLL);
        if (std::optional<RowState> state = m_model->TakeRowState()) RestoreRowState(*state, true, true);
    }
    InvalidateRect(Handle(), nullptr, TRUE);
    if (Listing()) PostSlice();
}

void TCustomShellListView::RestoreSelection() {
    HWND list = Handle();
    const std::vector<bool> chosen = m_model->KeptRows();
    const size_t count = chosen.size(), selected = size_t(std::count(chosen.begin(), chosen.end(), true));
    {
        RowStatesUnpainted quiet(list,
                                 selected > kManySelectedRows || m_model->KeptCount() > kManySelectedRows);
        // One message for every row and one for each exception, whichever way has fewer of them: after
        // Ctrl+A nearly every row is selected again.
        const bool most = selected * 2 > count;
        ListView_SetItemState(list, -1, most ? LVIS_SELECTED : 0, LVIS_SELECTED | LVIS_FOCUSED);
        for (size_t row = 0; row < count; ++row)
            if (chosen[row] != most)
                ListView_SetItemState(list, int(row), most ? 0 : LVIS_SELECTED, LVIS_SELECTED);
    }
    if (int index = m_model->KeptFocusRow(); index >= 0) {
        ListView_SetItemState(list, index, LVIS_FOCUSED, LVIS_FOCUSED);
        ListView_SetSelectionMark(list, index);
    }
    m_model->ForgetKeptSelection();
}

void TCustomShellListView::SelectIfListed() {
    if (!HandleAllocated()) return;
    const std::vector<int> rows = m_model->TakeRowsToSelect();
    if (rows.empty()) return;
    HWND list = Handle();
    {
        RowStatesUnpainted quiet(list, ManyRowsSelected(list) || rows.size() > kManySelectedRows);
        ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        for (int row : rows) ListView_SetItemState(list, row, LVIS_SELECTED, LVIS_SELECTED);
    }
    const int first = *std::min_element(rows.begin(), rows.end());
    ListView_SetItemState(list, first, LVIS_FOCUSED, LVIS_FOCUSED);
    ListView_SetSelectionMark(list, first);
    ListView_EnsureVisible(list, first, FALSE);
}

void TCustomShellListView::PostSlice() {
    if (!HandleAllocated()) return;
    UpdateProgress();
    m_pump.Schedule(Handle(), WPARAM(m_generation));
}

void TCustomShellListView::Fail() {
    HideProgress();
    if (m_model->Fail() && HandleAllocated()) ListView_SetItemCountEx(Handle(), 0, 0);
    if (OnListed) OnListed(this);
}

// One slice of the listing: as much of it as fits before the deadline, then the next slice is posted.
void TCustomShellListView::RunSlice() {
    const double deadline = SliceClockMs() + kSliceMs;
    try {
        if (m_model->StepListing(deadline)) Publish();
        else PostSlice();
    } catch (...) {
        Fail();
        LeaveIfGone();
        throw;
    }
    // Told once the rows are shown: an entry the shell could not make an item of.
    if (!m_model->Listing()) {
        std::wstring skipped;
        if (HRESULT why = m_model->TakeSkipped(skipped); FAILED(why))
            TellProblem(EOSError(why, L"Listing the entry", skipped).Message());
    }
}

// Entries that cannot be shown are found while the user only looks: they are told without blocking, once
// per listing, and once for the tree and the list together.
void TCustomShellListView::TellProblem(const std::wstring& message) {
    if (!m_model->Folder() || !m_model->FirstProblem()) return;
    if (m_navigator) m_navigator->TellBrowsingProblem(m_model->Folder()->AbsoluteID(), message);
    else ShowNotice(message);
}

bool TCustomShellListView::ShowNotice(const std::wstring& message) {
    if (!HandleAllocated()) return false;
    m_notice.Show(Handle(), kBrowsingProblemTitle, message, CurrentPPI());
    return true;
}

void TCustomShellListView::Publish() {
    m_progressShown = false; // the whole list is drawn again
    m_renameGate.Cancel();
    const bool refreshing = m_model->Refreshing();
    // The folders found, for the tree's node of this folder, opened next as often as not.
    const bool toSort = m_model->Publish(m_navigator ? m_navigator->FoldersKeptForNodes() : nullptr, Sorted);
    m_columnsBuilt = false;
    if (HandleAllocated()) {
        if (m_viewStyle == vsReport) BuildColumns();
        SetRowCount(Rows().Count(), refreshing ? LVSICF_NOSCROLL : 0);
        if (refreshing) RestoreSelection();
        InvalidateRect(Handle(), nullptr, TRUE);
    }
    // In the order chosen before, once it is worked out; the list is listed when it is.
    if (toSort) StartSort(true);
    else Listed();
}

// ---- rows ----

void TCustomShellListView::FillDisplayInfo(LVITEMW& item) {
    // The list view hands over the buffer it drew the last cell with: a cell that is not filled below
    // (a row gone, a failure) is empty, never that cell's text.
    if ((item.mask & LVIF_TEXT) && item.pszText && item.pszText != LPSTR_TEXTCALLBACKW && item.cchTextMax > 0)
        item.pszText[0] = L'\0';
    if (item.iItem < 0 || item.iItem >= Rows().Count()) return;
    if ((item.mask & LVIF_TEXT) && item.iSubItem > 0) {
        std::wstring text = DetailText(item.iItem, item.iSubItem);
        if (item.pszText && item.cchTextMax > 0) lstrcpynW(item.pszText, text.c_str(), item.cchTextMax);
        return;
    }
    if (item.mask & LVIF_TEXT) {
        std::wstring name;
        try {
            name = ItemName(item.iItem);
        } catch (const Exception&) {
            name = L"?";
            // Once per listing: a folder whose names all fail would otherwise raise a message per row.
            TellProblem(CurrentExceptionMessage());
        }
        if (item.pszText && item.cchTextMax > 0) lstrcpynW(item.pszText, name.c_str(), item.cchTextMax);
    }
    if (item.mask & LVIF_IMAGE) item.iImage = m_model->IconOf(item.iItem);
}

int TCustomShellListView::FindItem(const NMLVFINDITEMW& find) {
    if (!(find.lvfi.flags & (LVFI_STRING | LVFI_PARTIAL)) || !find.lvfi.psz || Rows().Empty()) return -1;
    std::wstring wanted = find.lvfi.psz;
    for (auto& c : wanted) c = wchar_t(std::towlower(c));
    int count = Rows().Count();
    int start = std::clamp(find.iStart, 0, count - 1);
    for (int step = 0; step < count; ++step) {
        int index = (start + step) % count;
        std::wstring name = ItemName(index).substr(0, wanted.size());
        for (auto& c : name) c = wchar_t(std::towlower(c));
        if (name == wanted) return index;
        if (!(find.lvfi.flags & LVFI_WRAP) && index == count - 1) break;
    }
    return -1;
}

std::vector<int> TCustomShellListView::SelectedIndexes() const {
    std::vector<int> selected;
    HWND window = Handle();
    // After Ctrl+A: every row, without asking the control for each in turn.
    if (const int count = ListView_GetItemCount(window);
        count > 0 && ListView_GetSelectedCount(window) == UINT(count)) {
        selected.resize(size_t(count));
        std::iota(selected.begin(), selected.end(), 0);
        return selected;
    }
    for (int index = ListView_GetNextItem(window, -1, LVNI_SELECTED); index >= 0;
         index = ListView_GetNextItem(window, index, LVNI_SELECTED))
        selected.push_back(index);
    return selected;
}

// The folder shown was removed or renamed from outside: nothing done in it can work, and each of its
// rows would fail on its own. The panes go to the nearest folder above it that is still there, and say
// so once.
void TCustomShellListView::LeaveIfGone() {
    const TShellFolder* folder = m_model->Folder();
    if (!folder || ItemStillThere(folder->AbsoluteID())) return;
    std::wstring gone = folder->PathName();
    AbsolutePidl above = NearestExistingAncestor(folder->AbsoluteID());
    if (m_navigator) m_navigator->SelectFolder(above);
    else ShowFolder(above);
    throw Exception(GoneFolderMessage(gone, TShellFolder::FromPidl(above)->PathName()));
}

void TCustomShellListView::OpenItem(int index) {
    if (ShowingResults()) return OpenResult(index);
    if (index < 0 || index >= Rows().Count() || !m_model->Folder()) return;
    LeaveIfGone();
    // Held: opening may show another place.
    const std::shared_ptr<ListModel> model = m_model;
    IShellFolder* shellFolder = model->ShellFolder();
    PCUITEMID_CHILD child = Rows().Child(index);
    SFGAOF attributes = SFGAO_FOLDER | SFGAO_STREAM;
    if (FAILED(shellFolder->GetAttributesOf(1, &child, &attributes))) attributes = 0;
    AbsolutePidl target = model->Folder()->AbsoluteID().Append(child);
    if ((attributes & SFGAO_FOLDER) && !(attributes & SFGAO_STREAM)) {
        // A folder gone since it was listed is reported here, while the panes still agree on its parent.
        if (model->FileSystem()) {
            CheckStillThere(NameOf(shellFolder, child, SHGDN_FORPARSING), L"Opening");
        }
        if (m_navigator) m_navigator->SelectFolder(target); // the tree tells this list, and the combo box
        else ShowFolder(target);
        return;
    }
    // The shell opens the item itself, by its identifier list: no command line is ever built here.
    SHELLEXECUTEINFOW info{sizeof(info)};
    info.fMask = SEE_MASK_IDLIST | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.hwnd = Handle();
    info.lpIDList = const_cast<PIDLIST_ABSOLUTE>(target.get());
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) {
        std::wstring name;
        try {
            name = NameOf(shellFolder, child, SHGDN_INFOLDER);
        } catch (const Exception&) {}
        RaiseLastOSError(L"Opening", name);
    }
}

bool TCustomShellListView::Notify(NMHDR& header, LRESULT& result) {
    switch (header.code) {
    case LVN_GETDISPINFOW:
        FillDisplayInfo(reinterpret_cast<NMLVDISPINFOW&>(header).item);
        m_dragDrop.FillState(reinterpret_cast<NMLVDISPINFOW&>(header).item);
        return true;
    case LVN_COLUMNCLICK: {
        const int subItem = reinterpret_cast<NMLISTVIEW&>(header).iSubItem;
        if (subItem >= 0 && size_t(subItem) < ShownColumns().size()) {
            const size_t column = ShownColumns()[size_t(subItem)];
            SortBy(column, column == SortColumn() && !SortDescending());
        }
        return true;
    }
    case LVN_ODFINDITEMW:
        result = FindItem(reinterpret_cast<NMLVFINDITEMW&>(header));
        return true;
    case LVN_BEGINDRAG:
        m_dragDrop.BeginDrag();
        return true;
    case NM_CUSTOMDRAW:
        return m_dragDrop.CustomDraw(reinterpret_cast<NMLVCUSTOMDRAW&>(header), result);
    case NM_DBLCLK:
        if (AutoNavigate) {
            int index = reinterpret_cast<NMITEMACTIVATE&>(header).iItem;
            if (index >= 0) OpenItem(index);
        }
        return true;
    case NM_RETURN:
        if (AutoNavigate) {
            std::vector<int> selected = SelectedIndexes();
            if (selected.size() == 1) OpenItem(selected[0]);
            else
                for (int index : selected)
                    if (!Rows().IsFolder(index)) OpenItem(index);
        }
        return true;
    case NM_RCLICK:
        if (AutoContextMenus) {
            DWORD where = GetMessagePos();
            POINT screen{GET_X_LPARAM(where), GET_Y_LPARAM(where)};
            if (reinterpret_cast<NMITEMACTIVATE&>(header).iItem < 0) ShowBackgroundMenu(screen);
            else ShowContextMenu(screen);
            result = TRUE;
            return true;
        }
        return false;
    case LVN_BEGINLABELEDITW: {
        const int index = reinterpret_cast<NMLVDISPINFOW&>(header).item.iItem;
        const bool chosen = index >= 0 && GetFocus() == Handle() &&
                            ListView_GetItemState(Handle(), index, LVIS_FOCUSED | LVIS_SELECTED) ==
                                (LVIS_FOCUSED | LVIS_SELECTED);
        result = index >= 0 && m_renameGate.MayBegin(std::uintptr_t(index) + 1, chosen) && BeginRename(index)
                     ? FALSE
                     : TRUE;
        return true;
    }
    case LVN_ENDLABELEDITW: {
        const LVITEMW& item = reinterpret_cast<NMLVDISPINFOW&>(header).item;
        result = FALSE; // the rows come from the folder, not from the edit
        EndRename(item.pszText);
        return true;
    }
    default:
        return false;
    }
}

LRESULT TCustomShellListView::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (m_commands.HandleMessage(message, wParam, lParam, result)) return result;
    WPARAM tag = 0;
    if (m_pump.Take(Handle(), message, wParam, tag)) {
        if (unsigned(tag) == m_generation && m_model->Listing()) RunSlice();
        else if (unsigned(tag) == m_generation && m_model->Sorting()) RunSortSlice();
        return 0;
    }
    switch (message) {
    case WM_DESTROY:
        m_notice.Hide();
        m_dragDrop.Revoke();
        break;
    case WM_LBUTTONDOWN: {
        // A click on the label of the row that has the focus and the selection already is how a user
        // starts renaming it (the control edits it once the double-click time has passed); any other
        // click ends such a wait.
        LVHITTESTINFO hit{};
        hit.pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const int index = ListView_HitTest(Handle(), &hit);
        if (index >= 0 && (hit.flags & LVHT_ONITEMLABEL) && GetFocus() == Handle() &&
            ListView_GetItemState(Handle(), index, LVIS_FOCUSED | LVIS_SELECTED) ==
                (LVIS_FOCUSED | LVIS_SELECTED))
            m_renameGate.ClickedSelectedItem(std::uintptr_t(index) + 1);
        else m_renameGate.Cancel();
        break;
    }
    case WM_MBUTTONUP: {
        LVHITTESTINFO hit{};
        hit.pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const int index = ListView_HitTest(Handle(), &hit);
        if (index >= 0 && (hit.flags & LVHT_ONITEM)) OpenInNewTab(index);
        return 0;
    }
    case WM_RBUTTONDOWN: {
        m_renameGate.Cancel();
        // A right click off the selection selects the row clicked alone, and the control then follows
        // the pointer until the button is up, to tell a drag from a click: the rows are deselected
        // here, with redraw off, before that wait rather than inside it.
        if (wParam & (MK_SHIFT | MK_CONTROL) || !ManyRowsSelected(Handle())) break;
        LVHITTESTINFO hit{};
        hit.pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const int index = ListView_HitTest(Handle(), &hit);
        if (index < 0 || !ListView_GetItemState(Handle(), index, LVIS_SELECTED)) {
            RowStatesUnpainted quiet(Handle());
            ListView_SetItemState(Handle(), -1, 0, LVIS_SELECTED);
        }
        break;
    }
    case WM_KILLFOCUS:
        m_renameGate.Cancel();
        break;
    case WM_ERASEBKGND:
        return TRUE; // erased in the buffer, as the page is painted
    case WM_SIZE: {
        // The icons flow into the new width, as Explorer's do: Wine's control leaves them where they
        // were placed.
        const LRESULT result = TWinControl::WndProc(message, wParam, lParam);
        if (IconView() && !Rows().Empty() && !m_placingIcons && LOWORD(lParam) != m_placedWidth) PlaceIcons();
        return result;
    }
    case WM_PAINT:
        if (wParam) break; // asked to paint into a context of the caller's
        m_buffer.Paint(Handle(), [this](HDC dc) {
            DefaultHandler(WM_ERASEBKGND, WPARAM(dc), 0);
            DefaultHandler(WM_PRINTCLIENT, WPARAM(dc), PRF_CLIENT);
            PaintProgress(dc);
        });
        return 0;
    case WM_SETCURSOR:
        if (ShowBusyCursor(Listing(), lParam)) return TRUE;
        break;
    case WM_CONTEXTMENU:
        if (HWND header = ListView_GetHeader(Handle()); header && HWND(wParam) == header) {
            POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (lParam == -1) GetCursorPos(&screen);
            ShowColumnChooser(screen);
            return 0;
        }
        if (AutoContextMenus && lParam == -1) {
            int focused = ListView_GetNextItem(Handle(), -1, LVNI_FOCUSED);
            RECT r{};
            if (focused >= 0 && ListView_GetItemState(Handle(), focused, LVIS_SELECTED))
                ListView_GetItemRect(Handle(), focused, &r, LVIR_ICON);
            POINT screen{r.left, r.bottom};
            ClientToScreen(Handle(), &screen);
            ShowContextMenu(screen);
            return 0;
        }
        break;
    default:
        break;
    }
    // A click, or a key that moves the selection, selects one row and deselects all the others.
    RowStatesUnpainted quiet(Handle(), MaySelectOneRow(message, wParam) && ManyRowsSelected(Handle()));
    return TWinControl::WndProc(message, wParam, lParam);
}
