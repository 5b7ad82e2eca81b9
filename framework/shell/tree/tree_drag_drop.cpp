#include "tree/tree_drag_drop.h"

#include "core/shell_folder.h"
#include "tree/shell_tree_view.h"

#include <algorithm>

namespace {
const UINT_PTR kExpandTimer = 0x7D01;
const UINT_PTR kScrollTimer = 0x7D02;
// How long the pointer rests on a collapsed node before it opens, and how often the tree scrolls a
// line while the pointer is near an edge.
const UINT kExpandAfterMs = 700;
const UINT kScrollEveryMs = 100;
} // namespace

TreeDragDrop::TreeDragDrop(TCustomShellTreeView& tree) : PaneDragDrop(tree), m_tree(tree) {}

TreeDragDrop::~TreeDragDrop() { HoverEnded(); }

DragData TreeDragDrop::NodeData(TTreeNode* node) {
    if (!node || !Window() || node->Data()->AbsoluteID().IsDesktop()) return {};
    TShellFolder* folder = node->Data();
    return DragDataOf(Window(), folder->ParentShellFolder(), {folder->RelativeID()});
}

void TreeDragDrop::BeginDrag(HTREEITEM item) {
    TTreeNode* node = m_tree.NodeFromItem(item);
    if (!node || node->Data()->AbsoluteID().IsDesktop()) return;
    AbsolutePidl parent = node->Data()->AbsoluteID().Parent();
    Drag(NodeData(node), parent);
}

intptr_t TreeDragDrop::PlaceKeyAt(POINT client) {
    TVHITTESTINFO hit{};
    hit.pt = client;
    HTREEITEM item = TreeView_HitTest(Window(), &hit);
    if (!item || !(hit.flags & (TVHT_ONITEM | TVHT_ONITEMINDENT | TVHT_ONITEMBUTTON | TVHT_ONITEMRIGHT)))
        return kNowhere;
    return reinterpret_cast<intptr_t>(item);
}

DropPlace TreeDragDrop::PlaceOf(intptr_t key) {
    DropPlace place;
    TTreeNode* node = m_tree.NodeFromItem(reinterpret_cast<HTREEITEM>(key));
    if (!node) return place;
    place.folder = node->Data()->AbsoluteID();
    place.target = TargetOf(*node->Data(), false);
    return place;
}

void TreeDragDrop::Mark(intptr_t key, bool on) {
    if (!Window()) return;
    if (on) TreeView_SelectDropTarget(Window(), reinterpret_cast<HTREEITEM>(key));
    else if (TreeView_GetDropHilight(Window()) == reinterpret_cast<HTREEITEM>(key))
        TreeView_SelectDropTarget(Window(), nullptr);
}

void TreeDragDrop::Hovering(intptr_t key, POINT client) {
    HWND window = Window();
    if (!window) return;
    if (key != m_hovered) {
        m_hovered = key;
        KillTimer(window, kExpandTimer);
        if (key != kNowhere) SetTimer(window, kExpandTimer, kExpandAfterMs, nullptr);
    }
    // Within an item's height of the top or bottom edge the tree scrolls that way.
    RECT area{};
    GetClientRect(window, &area);
    int band = std::max(int(TreeView_GetItemHeight(window)), 8);
    int scroll = client.y < area.top + band ? -1 : client.y >= area.bottom - band ? 1 : 0;
    if (scroll != m_scroll) {
        m_scroll = scroll;
        if (scroll) SetTimer(window, kScrollTimer, kScrollEveryMs, nullptr);
        else KillTimer(window, kScrollTimer);
    }
}

void TreeDragDrop::HoverEnded() {
    if (HWND window = Window()) {
        KillTimer(window, kExpandTimer);
        KillTimer(window, kScrollTimer);
    }
    m_hovered = kNowhere;
    m_scroll = 0;
}

bool TreeDragDrop::TimerFired(UINT_PTR id) {
    if (id == kExpandTimer) ExpandHovered();
    else if (id == kScrollTimer) ScrollStep();
    else return false;
    return true;
}

void TreeDragDrop::ExpandHovered() {
    KillTimer(Window(), kExpandTimer);
    TTreeNode* node = m_tree.NodeFromItem(reinterpret_cast<HTREEITEM>(m_hovered));
    if (!node) return;
    // Read whole here, a big folder's node kept the drag from moving for seconds.
    m_tree.OpenAsItsButtonDoes(node);
}

void TreeDragDrop::ScrollStep() {
    if (!m_scroll) return;
    SendMessageW(Window(), WM_VSCROLL, m_scroll < 0 ? SB_LINEUP : SB_LINEDOWN, 0);
    // What is under the pointer now is another node.
    Retarget();
}

// The tree reads again the nodes of the folders that have them, and tells the panes that follow it.
void TreeDragDrop::Dropped(const std::vector<AbsolutePidl>& folders) {
    if (Window()) m_tree.Reread(folders);
}
