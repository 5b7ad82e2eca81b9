#include "list/list_drag_drop.h"

#include "core/platform.h"
#include "core/shell_folder.h"
#include "list/shell_list_view.h"

ListDragDrop::ListDragDrop(TCustomShellListView& list) : PaneDragDrop(list), m_list(list) {}

DragData ListDragDrop::SelectionData() {
    TShellFolder* folder = m_list.RootFolder();
    HWND window = Window();
    if (!folder || !window || m_list.Listing()) return {};
    if (m_list.ShowingResults()) {
        const CommandItems selected = m_list.ResultSelection();
        return selected.folder ? DragDataOf(window, selected.folder.get(), selected.Raw()) : DragData();
    }
    std::vector<PCUITEMID_CHILD> items;
    for (int row = ListView_GetNextItem(window, -1, LVNI_SELECTED); row >= 0;
         row = ListView_GetNextItem(window, row, LVNI_SELECTED))
        if (row < m_list.ItemCount()) items.push_back(m_list.ItemID(row));
    return DragDataOf(window, folder->ShellFolder(), items);
}

void ListDragDrop::BeginDrag() {
    TShellFolder* folder = m_list.RootFolder();
    if (!folder) return;
    // The folder's list is kept: a drop into this very list reads the folder again during the drag.
    AbsolutePidl shown = folder->AbsoluteID();
    Drag(SelectionData(), shown);
}

bool ListDragDrop::RowTakesDrops(int row) {
    TShellFolder* folder = m_list.RootFolder();
    if (!folder || row < 0 || row >= m_list.ItemCount()) return false;
    // A drop on a search's results goes into the folder searched.
    if (m_list.ShowingResults()) return false;
    PCUITEMID_CHILD child = m_list.ItemID(row);
    SFGAOF attributes = SFGAO_DROPTARGET | SFGAO_FOLDER;
    if (FAILED(folder->ShellFolder()->GetAttributesOf(1, &child, &attributes))) return false;
    if (!(attributes & SFGAO_DROPTARGET)) return false;
    // Wine calls every file a drop target, and its targets of files take nothing.
    return (attributes & SFGAO_FOLDER) || ShellDropsIntoFileSystem();
}

intptr_t ListDragDrop::PlaceKeyAt(POINT client) {
    if (!m_list.RootFolder()) return kNowhere;
    if (m_list.Listing()) return -1; // the rows are not there yet, the folder is
    LVHITTESTINFO hit{};
    hit.pt = client;
    int row = ListView_HitTest(Window(), &hit);
    // A row that takes no drops of its own (a file, mostly) is part of the folder shown.
    if (row >= 0 && (hit.flags & LVHT_ONITEM) && RowTakesDrops(row)) return row;
    return -1;
}

DropPlace ListDragDrop::PlaceOf(intptr_t key) {
    TShellFolder* folder = m_list.RootFolder();
    DropPlace place;
    if (!folder) return place;
    if (key < 0) {
        place.folder = folder->AbsoluteID();
        place.target = TargetOf(*folder, true);
        return place;
    }
    if (key >= m_list.ItemCount()) return place;
    std::unique_ptr<TShellFolder> row = folder->Child(m_list.ItemID(int(key)));
    place.folder = row->AbsoluteID();
    place.target = TargetOf(*row, false);
    return place;
}

// A list of owner data keeps no state of its rows but the selection and the focus: it asks for the mark.
void ListDragDrop::Registered() {
    ListView_SetCallbackMask(Window(), ListView_GetCallbackMask(Window()) | LVIS_DROPHILITED);
}

void ListDragDrop::Dropped(const std::vector<AbsolutePidl>& folders) { m_list.FoldersChanged(folders); }

void ListDragDrop::Mark(intptr_t key, bool on) {
    if (key < 0 || key >= m_list.ItemCount() || !Window()) return;
    m_marked = on ? int(key) : -1;
    ListView_RedrawItems(Window(), int(key), int(key));
}

bool ListDragDrop::CustomDraw(NMLVCUSTOMDRAW& draw, LRESULT& result) const {
    if (m_marked < 0) return false;
    switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        result = CDRF_NOTIFYITEMDRAW;
        return true;
    case CDDS_ITEMPREPAINT:
        result = CDRF_DODEFAULT;
        if (int(draw.nmcd.dwItemSpec) == m_marked) {
            draw.clrText = GetSysColor(COLOR_HIGHLIGHTTEXT);
            draw.clrTextBk = GetSysColor(COLOR_HIGHLIGHT);
            result = CDRF_NEWFONT;
        }
        return true;
    default:
        return false;
    }
}

void ListDragDrop::FillState(LVITEMW& item) const {
    if (!(item.mask & LVIF_STATE) || !(item.stateMask & LVIS_DROPHILITED)) return;
    item.state = (item.state & ~UINT(LVIS_DROPHILITED)) | (item.iItem == m_marked ? LVIS_DROPHILITED : 0);
}
