#include "tree/shell_tree_view.h"

#include "core/shell_images.h"
#include "error.h"
#include "message_text.h"
#include "tree/node_reading.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <utility>

using handles::com_ptr;

namespace {
const UINT kReadSliceMessage = WM_APP + 21;
const UINT_PTR kReadSliceTimer = 1;
} // namespace

TCustomShellTreeView::TCustomShellTreeView(TComponent* owner)
    : TWinControl(owner), m_pump(kReadSliceMessage, kReadSliceTimer) {
    m_width = 121;
    m_height = 97;
    // Docked at the left, its edge can be dragged to show long names.
    SetSizableEdge(true);
    m_navigator.SetSelector(this);
}

TCustomShellTreeView::~TCustomShellTreeView() {
    m_navigator.UnlinkAll();
    m_navigator.SetSelector(nullptr);
    DestroyWnd();
}

void TCustomShellTreeView::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    params.WindowClass = WC_TREEVIEWW;
    params.Style |= TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_EDITLABELS;
    params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomShellTreeView::HandleCreated() {
    if (UseShellImages) TreeView_SetImageList(Handle(), SystemImageList(true), TVSIL_NORMAL);
    m_readings.clear();
    m_rereading.reset();
    m_pendingSelection.reset();
    m_selectionDue = false;
    m_items.clear();
    m_buttonsSet.clear();
    TTreeNode* root = m_store.Reset(TShellFolder::Desktop());
    InsertItem(root);
    ExpandNode(root);
    TreeView_SelectItem(Handle(), ItemOf(root));
    m_dragDrop.Register(Handle());
    m_commands.WatchOperations();
}

void TCustomShellTreeView::DestroyWnd() {
    TWinControl::DestroyWnd();
    m_readings.clear();
    m_rereading.reset();
    m_items.clear();
    m_buttonsSet.clear();
    m_store.Clear();
}

TTreeNode* TCustomShellTreeView::AddNode(TTreeNode* parent, std::unique_ptr<TShellFolder> folder) {
    TTreeNode* node = m_store.Add(parent, std::move(folder));
    try {
        InsertItem(node);
    } catch (...) {
        m_store.Remove(node);
        throw;
    }
    return node;
}

// The window's item for a node of the store, after `after` among its parent's; its name, icons and button are
// asked for when drawn.
void TCustomShellTreeView::InsertItem(TTreeNode* node, HTREEITEM after) {
    TVINSERTSTRUCTW insert{};
    insert.hParent = node->Parent() ? ItemOf(node->Parent()) : TVI_ROOT;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN | TVIF_PARAM;
    insert.item.pszText = LPSTR_TEXTCALLBACKW;
    insert.item.iImage = I_IMAGECALLBACK;
    insert.item.iSelectedImage = I_IMAGECALLBACK;
    insert.item.cChildren = I_CHILDRENCALLBACK;
    insert.item.lParam = reinterpret_cast<LPARAM>(node);
    HTREEITEM item = TreeView_InsertItem(Handle(), &insert);
    if (!item) throw Exception(L"The folder tree could not add a node.");
    m_items[node] = item;
}

HTREEITEM TCustomShellTreeView::ItemOf(const TTreeNode* node) const {
    auto found = m_items.find(node);
    return found == m_items.end() ? nullptr : found->second;
}

void TCustomShellTreeView::ShowHasChildren(TTreeNode* node) {
    const int hasChildren = node->Children().empty() ? 0 : 1;
    // Setting an item shown costs Wine's tree a walk of every node shown: not for the button it has.
    if (hasChildren == node->hasChildren && m_buttonsSet.count(node)) return;
    node->hasChildren = hasChildren;
    TVITEMW item{};
    item.mask = TVIF_CHILDREN | TVIF_HANDLE;
    item.hItem = ItemOf(node);
    item.cChildren = node->hasChildren;
    TreeView_SetItem(Handle(), &item);
    m_buttonsSet.insert(node);
}

TTreeNode* TCustomShellTreeView::NodeFromItem(HTREEITEM item) const {
    if (!item || !HandleAllocated()) return nullptr;
    TVITEMW data{};
    data.mask = TVIF_PARAM | TVIF_HANDLE;
    data.hItem = item;
    if (!TreeView_GetItem(Handle(), &data)) return nullptr;
    return reinterpret_cast<TTreeNode*>(data.lParam);
}

TTreeNode* TCustomShellTreeView::Selected() const {
    if (!HandleAllocated()) return nullptr;
    return NodeFromItem(TreeView_GetSelection(Handle()));
}

TShellFolder* TCustomShellTreeView::SelectedFolder() const {
    TTreeNode* node = Selected();
    return node ? node->Data() : nullptr;
}

bool TCustomShellTreeView::SelectFolder(const AbsolutePidl& target) {
    HandleNeeded();
    m_pendingSelection.reset();
    // Read whole in this message, a node of 10,000 folders on the way kept the window from answering for
    // seconds, and the eight small ones on the way to a folder the first time 200 ms: within the time any
    // answer may take, the way goes on now.
    const double deadline = SliceClockMs() + SelectWithinMs;
    TTreeNode* node = RootNode();
    int depth = target.Depth();
    bool readOnTheWay = false;
    for (int level = 0; node && level < depth; ++level) {
        readOnTheWay = readOnTheWay || !node->loaded;
        if (!OpenNode(node, std::max(0.0, deadline - SliceClockMs()))) {
            SelectLater(target); // once the node is read
            return true;
        }
        ChildPidl id = target.ItemAt(level);
        TTreeNode* match = m_store.ChildShowing(node, id.get());
        // The node's folders were read before this one was made: they are read again before the tree
        // gives up.
        if (!match) {
            RereadChildren(node);
            match = m_store.ChildShowing(node, id.get());
        }
        node = match;
    }
    if (node) {
        // Nodes read just now open in slices of their own: the first showing of a folder's folders costs
        // their icons and buttons (20 to 50 ms for a small folder), and painting them as much again.
        const double openBy = readOnTheWay && std::isfinite(deadline) ? 0 : deadline;
        bool opened = false;
        if (!OpenWayTo(node, openBy, false, opened)) {
            // The rest of the way opens a node a slice at a time, and the selection follows.
            SelectLater(target);
            SelectionDue();
            return true;
        }
        // The folder selected already is announced again, so that a pane whose listing failed tries anew.
        if (Selected() != node) TreeView_SelectItem(Handle(), ItemOf(node));
        else TellPanes(*node->Data());
        TreeView_EnsureVisible(Handle(), ItemOf(node));
        return true;
    }
    // No node shows this folder (it is hidden, say): the other panes show it, the tree selects nothing.
    std::unique_ptr<TShellFolder> folder = TShellFolder::FromPidl(target);
    TellPanes(*folder);
    m_changeSeen = false;
    if (Selected()) TreeView_SelectItem(Handle(), nullptr);
    if (!m_changeSeen) Change(nullptr);
    return false;
}

// The folder selected waits (Selecting()).
void TCustomShellTreeView::SelectLater(const AbsolutePidl& target) { m_pendingSelection = target; }

// The selection waiting goes on in the next slice, which the readings going on bring when there are any.
void TCustomShellTreeView::SelectionDue() {
    if (!std::exchange(m_selectionDue, true) && m_readings.empty() && !m_rereading) m_pump.Schedule(Handle());
}

// The node on the way to the folder selected is read: the selection goes on. The nodes on the way are opened
// in slices of their own: with a node of 10,000 folders among them, opening costs Wine's tree a layout of
// them all, and telling the panes of a folder in it costs about as much again.
void TCustomShellTreeView::ResumeSelection() {
    if (TTreeNode* node = m_store.NodeOf(*m_pendingSelection)) {
        bool opened = false;
        // A node a slice: one opening (and its painting) may take 100 ms.
        if (!OpenWayTo(node, 0, true, opened) || opened) {
            m_selectionDue = true;
            return;
        }
    }
    SelectFolder(*std::exchange(m_pendingSelection, std::nullopt));
}

// Opens the closed nodes above `node`, from the root down, until the deadline passes (one at least, when
// atLeastOne): a node opened under one still closed would be laid out again when that one opens. An
// opening costs Wine's tree a layout of every node that comes into view, and the first time a node's
// folders are shown, their icons and buttons (20 to 50 ms for a small folder, 100 ms and more for 10,000
// folders). True once the way is open; opened tells whether this call opened a node.
bool TCustomShellTreeView::OpenWayTo(TTreeNode* node, double deadline, bool atLeastOne, bool& opened) {
    std::vector<TTreeNode*> way;
    for (TTreeNode* up = node->Parent(); up; up = up->Parent()) way.push_back(up);
    opened = false;
    for (auto down = way.rbegin(); down != way.rend(); ++down) {
        if (IsExpanded(*down)) continue;
        if ((opened || !atLeastOne) && SliceClockMs() >= deadline) return false;
        ExpandNode(*down);
        opened = true;
    }
    return true;
}

void TCustomShellTreeView::TellPanes(const TShellFolder& folder) { m_navigator.Arrived(folder); }

void TCustomShellTreeView::ShowNotice(const std::wstring& message) {
    if (HandleAllocated()) m_notice.Show(Handle(), kBrowsingProblemTitle, message, CurrentPPI());
}

void TCustomShellTreeView::Change(TTreeNode* node) {
    m_changeSeen = true;
    if (OnChange) OnChange(this, node);
}

void TCustomShellTreeView::FillDisplayInfo(TVITEMW& item) {
    auto* node = reinterpret_cast<TTreeNode*>(item.lParam);
    if (!node) return;
    if (item.mask & TVIF_TEXT) {
        const std::wstring& text = node->Text();
        lstrcpynW(item.pszText, text.c_str(), item.cchTextMax);
        // Told once for the folder the node is in: all its names may fail, and the tree redraws often.
        bool& shown = node->Parent() ? node->Parent()->childNameFailureShown : m_rootNameFailureShown;
        if (node->TextFailure() && !std::exchange(shown, true)) {
            try {
                std::rethrow_exception(node->TextFailure());
            } catch (...) {
                TellBrowsingProblem(node->Parent() ? node->Parent()->Data()->AbsoluteID()
                                                   : AbsolutePidl::Desktop(),
                                    CurrentExceptionMessage());
            }
        }
    }
    if (item.mask & (TVIF_IMAGE | TVIF_SELECTEDIMAGE)) {
        if (node->image < 0) {
            node->image = ItemIconIndex(node->Data()->ParentShellFolder(), node->Data()->RelativeID(),
                                        &node->openImage);
            if (node->image < 0) node->image = node->openImage = 0;
        }
        item.iImage = node->image;
        item.iSelectedImage = node->openImage;
    }
    if (item.mask & TVIF_CHILDREN) {
        if (node->hasChildren < 0) node->hasChildren = node->Data()->HasSubFolder() ? 1 : 0;
        item.cChildren = node->hasChildren;
    }
}

bool TCustomShellTreeView::Notify(NMHDR& header, LRESULT& result) {
    switch (header.code) {
    case TVN_GETDISPINFOW:
        FillDisplayInfo(reinterpret_cast<NMTVDISPINFOW&>(header).item);
        return true;
    case TVN_ITEMEXPANDINGW: {
        auto& info = reinterpret_cast<NMTREEVIEWW&>(header);
        if (info.action & TVE_EXPAND) {
            if (auto* node = reinterpret_cast<TTreeNode*>(info.itemNew.lParam)) {
                if (!IsExpanded(node) && node != m_openingRead) Reopening(node);
                result = OpenNode(node, OpenNodeWithinMs) ? FALSE : TRUE;
                return true;
            }
        }
        result = FALSE;
        return true;
    }
    case TVN_SELCHANGINGW: {
        // The combo box and the list move before the selection does, so OnChange sees all three agree.
        auto& info = reinterpret_cast<NMTREEVIEWW&>(header);
        LeaveRename();
        m_pendingSelection.reset(); // another selection ends the wait for one
        if (auto* node = reinterpret_cast<TTreeNode*>(info.itemNew.lParam)) TellPanes(*node->Data());
        result = FALSE;
        return true;
    }
    case TVN_BEGINLABELEDITW: {
        auto* node = reinterpret_cast<TTreeNode*>(reinterpret_cast<NMTVDISPINFOW&>(header).item.lParam);
        const bool chosen = node && node == Selected() && GetFocus() == Handle();
        result = m_renameGate.MayBegin(std::uintptr_t(node), chosen) && BeginRename(node) ? FALSE : TRUE;
        return true;
    }
    case TVN_ENDLABELEDITW: {
        // The node named may be gone: the edit knows its item.
        const TVITEMW& item = reinterpret_cast<NMTVDISPINFOW&>(header).item;
        result = FALSE; // the node's text comes from its folder
        EndRename(item.pszText);
        return true;
    }
    case TVN_SELCHANGEDW:
        Change(reinterpret_cast<TTreeNode*>(reinterpret_cast<NMTREEVIEWW&>(header).itemNew.lParam));
        return true;
    case TVN_BEGINDRAGW:
        m_dragDrop.BeginDrag(reinterpret_cast<NMTREEVIEWW&>(header).itemNew.hItem);
        return true;
    case NM_RCLICK: {
        DWORD where = GetMessagePos();
        POINT screen{GET_X_LPARAM(where), GET_Y_LPARAM(where)};
        TVHITTESTINFO hit{};
        hit.pt = screen;
        ScreenToClient(Handle(), &hit.pt);
        TTreeNode* node = NodeFromItem(TreeView_HitTest(Handle(), &hit));
        if (!node || !(hit.flags & TVHT_ONITEM)) {
            result = 0;
            return false;
        }
        if (RightClickSelect) TreeView_SelectItem(Handle(), ItemOf(node));
        if (AutoContextMenus) ShowContextMenu(node, screen);
        result = TRUE;
        return true;
    }
    default:
        return false;
    }
}

LRESULT TCustomShellTreeView::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (m_commands.HandleMessage(message, wParam, lParam, result)) return result;
    if (message == WM_DESTROY) m_dragDrop.Revoke();
    WPARAM tag = 0;
    if (m_pump.Take(Handle(), message, wParam, tag)) {
        ReadSlice();
        return 0;
    }
    switch (message) {
    case WM_TIMER:
        if (m_dragDrop.TimerFired(wParam)) return 0;
        break;
    case WM_LBUTTONDOWN: {
        // A click on the selected node's label is how a user starts renaming it (the control edits it
        // once the double-click time has passed), in the tree that has the focus already: the click
        // that brings the focus to the tree only comes to it. Any other click ends such a wait.
        TVHITTESTINFO hit{};
        hit.pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        TTreeNode* node = NodeFromItem(TreeView_HitTest(Handle(), &hit));
        if (node && node == Selected() && GetFocus() == Handle() &&
            (hit.flags & (TVHT_ONITEMLABEL | TVHT_ONITEMICON)))
            m_renameGate.ClickedSelectedItem(std::uintptr_t(node));
        else m_renameGate.Cancel();
        break;
    }
    case WM_MBUTTONUP: {
        // A middle click on a node opens its folder in a new tab behind the one shown.
        TVHITTESTINFO hit{};
        hit.pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        TTreeNode* node = NodeFromItem(TreeView_HitTest(Handle(), &hit));
        if (node && (hit.flags & (TVHT_ONITEMLABEL | TVHT_ONITEMICON)))
            OpenInNewTab(node->Data()->AbsoluteID());
        return 0;
    }
    case WM_RBUTTONDOWN:
    case WM_KILLFOCUS:
        m_renameGate.Cancel();
        break;
    case WM_SETCURSOR:
        if (ShowBusyCursor(!m_readings.empty() || m_rereading || m_pendingSelection, lParam)) return TRUE;
        break;
    default:
        break;
    }
    // Wine's tree control keeps Shift+F10 from the default handling that makes it a WM_CONTEXTMENU, as
    // the list's does (tests/wine/tree_shift_f10.cpp): it is made one here.
    if (message == WM_SYSKEYDOWN && wParam == VK_F10 && !(lParam & (1 << 29)) && GetKeyState(VK_SHIFT) < 0 &&
        GetKeyState(VK_CONTROL) >= 0) {
        message = WM_CONTEXTMENU;
        wParam = WPARAM(Handle());
        lParam = -1;
    }
    if (message == WM_CONTEXTMENU && AutoContextMenus) {
        // From the keyboard (the menu key, Shift+F10): the menu of the selected node, below it.
        if (lParam == -1) {
            if (TTreeNode* node = Selected()) {
                RECT r{};
                TreeView_GetItemRect(Handle(), ItemOf(node), &r, TRUE);
                POINT screen{r.left, r.bottom};
                ClientToScreen(Handle(), &screen);
                ShowContextMenu(node, screen);
            }
            return 0;
        }
    }
    return TWinControl::WndProc(message, wParam, lParam);
}
