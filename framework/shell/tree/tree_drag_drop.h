// The tree's drag and drop: a node is dragged, and a node takes a drop into its folder. A collapsed node
// opens when the pointer rests on it, and the tree scrolls while the pointer is near its top or bottom
// edge; the timers for both come to the tree's window procedure, which hands them here. It knows the
// tree only by the tree's public face.
#pragma once

#include "dragdrop/shell_drag_drop.h"

#include <commctrl.h>

class TCustomShellTreeView;
class TTreeNode;

class TreeDragDrop final : public PaneDragDrop {
public:
    explicit TreeDragDrop(TCustomShellTreeView& tree);
    ~TreeDragDrop() override;
    // TVN_BEGINDRAG: drags the node's folder.
    void BeginDrag(HTREEITEM item);
    DragData NodeData(TTreeNode* node);
    // WM_TIMER: true when the timer was one of the drag's.
    bool TimerFired(UINT_PTR id);

private:
    intptr_t PlaceKeyAt(POINT client) override;
    DropPlace PlaceOf(intptr_t key) override;
    void Mark(intptr_t key, bool on) override;
    void Hovering(intptr_t key, POINT client) override;
    void HoverEnded() override;
    void Dropped(const std::vector<AbsolutePidl>& folders) override;
    void ExpandHovered();
    void ScrollStep();

    TCustomShellTreeView& m_tree;
    intptr_t m_hovered = kNowhere;
    int m_scroll = 0; // -1 up, +1 down, 0 still
};
