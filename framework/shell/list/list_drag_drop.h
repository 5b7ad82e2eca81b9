// The list's drag and drop: its selected rows are dragged; a folder row takes a drop into that folder,
// and any other point (the background, a file) a drop into the folder shown. It knows the list only by
// the list's public face.
#pragma once

#include "dragdrop/shell_drag_drop.h"

#include <commctrl.h>

class TCustomShellListView;

class ListDragDrop final : public PaneDragDrop {
public:
    explicit ListDragDrop(TCustomShellListView& list);
    // LVN_BEGINDRAG: drags the selected rows.
    void BeginDrag();
    DragData SelectionData();
    // LVN_GETDISPINFO: the mark of the row hovered, which a list of owner data asks its owner for.
    void FillState(LVITEMW& item) const;
    // NM_CUSTOMDRAW: the row hovered is drawn as a selected one, since Wine's list does not draw the
    // mark of a row of owner data. False: drawn as the list draws it.
    bool CustomDraw(NMLVCUSTOMDRAW& draw, LRESULT& result) const;

private:
    intptr_t PlaceKeyAt(POINT client) override;
    DropPlace PlaceOf(intptr_t key) override;
    void Mark(intptr_t key, bool on) override;
    void Dropped(const std::vector<AbsolutePidl>& folders) override;
    bool RowTakesDrops(int row);
    void Registered() override;

    TCustomShellListView& m_list;
    int m_marked = -1;
};
