// Drag and drop the shell's way, for the list and the tree. What a pane drags is the shell's own data
// object for the items, with the effects the items allow; what is dropped on a pane goes to the drop
// target of whatever is under the pointer (a folder row, the folder shown, a tree node), and the
// target changes as the pointer moves. After a drop every pane is told which folders may have changed.
#pragma once

#include "com_object.h"
#include "core/pidl.h"
#include "handles.h"

#include <ole2.h>
#include <shlobj.h>
#include <commctrl.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TCustomShellListView;
class TCustomShellTreeView;
class TShellFolder;
class TTreeNode;
class TWinControl;

// What a drop onto one place would receive: the folder and the drop target that does the work.
struct DropPlace {
    AbsolutePidl folder;
    handles::com_ptr<IDropTarget> target;
};

// The places of a window that a drop can reach, as the pane knows them. A place is known by a key of
// the pane's own (a row, a node); kNowhere is no place at all.
class DropSite {
public:
    static constexpr intptr_t kNowhere = INTPTR_MIN;
    // The place under a point of the window's client area. Asked at every move: it must be cheap.
    virtual intptr_t PlaceKeyAt(POINT client) = 0;
    // What a drop onto that place would go to (no target: it takes nothing).
    virtual DropPlace PlaceOf(intptr_t key) = 0;
    // Shows, or stops showing, that the place is the one hovered.
    virtual void Mark(intptr_t key, bool on) = 0;
    // The pointer moved over the window, or the drag left it or ended there.
    virtual void Hovering(intptr_t key, POINT client) {}
    virtual void HoverEnded() {}
    // Where an exception from a drop is reported.
    virtual TWinControl& Reporter() = 0;

protected:
    ~DropSite() = default;
};

// The drop target registered for a pane's window. It hands each call to the drop target of the place
// under the pointer, leaving one place's target and entering the next as the pointer moves. The items
// dragged (read from the data object) are never dropped onto themselves, into a folder inside them or
// into the folder they are in: such a place takes nothing.
class DropForwarder final : public ComObject<IDropTarget> {
public:
    DropForwarder(HWND window, DropSite& site);
    // The pane goes: whatever still holds this object reaches nothing from now on.
    void Detach() noexcept;
    // The window scrolled under a pointer that stood still: the place under it is looked for again.
    void Retarget();

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL screen, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL screen, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override;
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL screen, DWORD* effect) override;

private:
    ~DropForwarder() override;
    void Move(DWORD keys, POINTL screen, DWORD allowed, DWORD* effect);
    void Enter(intptr_t key, DWORD keys, POINTL screen, DWORD allowed, DWORD* effect);
    void Leave() noexcept;
    void End();
    bool Refused(const AbsolutePidl& folder) const;

    HWND m_window;
    DropSite* m_site;
    handles::com_ptr<IDataObject> m_data;
    std::vector<AbsolutePidl> m_dragged; // the items dragged, as far as the data object tells them
    bool m_inside = false;               // between DragEnter and DragLeave or Drop
    intptr_t m_key = DropSite::kNowhere;
    AbsolutePidl m_folder;                  // the folder of the place hovered
    handles::com_ptr<IDropTarget> m_target; // and its drop target, entered
    bool m_marked = false;
    DWORD m_keys = 0, m_allowed = 0;
    POINTL m_screen{};
};

// What a drag of some items carries: the shell's data object for them and the effects all of them
// allow (DROPEFFECT_COPY, _MOVE, _LINK). No data, or no effects: they cannot be dragged.
struct DragData {
    handles::com_ptr<IDataObject> data;
    DWORD effects = DROPEFFECT_NONE;
};
// The data of some items of one folder, asked of the folder.
DragData DragDataOf(HWND owner, IShellFolder* folder, const std::vector<PCUITEMID_CHILD>& items);

// The items a data object names (its shell ID list, or else its file names), as absolute lists.
std::vector<AbsolutePidl> ItemsOfData(IDataObject* data);

// Whether the shell's own drop targets of file-system folders carry out a drop. Wine's (8.0) do not:
// they answer DragEnter and DragOver and return S_OK from Drop having moved nothing, so there the
// panes' drops into file-system folders are carried out by a target of their own.
bool ShellDropsIntoFileSystem();

// The effect a drop of files into a folder has, as the shell decides it: Ctrl copies, Shift moves,
// Ctrl+Shift (or Alt) makes shortcuts, and with no key the files move within a volume and are copied
// from another. Among the effects allowed only; DROPEFFECT_NONE when the one asked for is not allowed.
DWORD FileDropEffect(DWORD keys, DWORD allowed, bool sameVolume);

// The drag and drop of one pane: its window registered as a drop target while it exists, drags
// started from it, and the news of every drop, into any pane or from this one.
class PaneDragDrop : protected DropSite {
public:
    explicit PaneDragDrop(TWinControl& pane);
    virtual ~PaneDragDrop();
    PaneDragDrop(const PaneDragDrop&) = delete;
    PaneDragDrop& operator=(const PaneDragDrop&) = delete;

    // When the pane's window has been made, and when it is being destroyed.
    void Register(HWND window);
    void Revoke() noexcept;
    // The drop target registered for the window (null while there is none).
    IDropTarget* DropTarget() const noexcept { return m_forwarder.get(); }

    // Runs after a drop into any pane of the program, and after a drag from this pane that ended in a
    // drop elsewhere: ChangedFolders() then holds the folders whose contents may have changed.
    std::function<void()> OnDropped;
    const std::vector<AbsolutePidl>& ChangedFolders() const noexcept { return m_changed; }
    bool Changed(const AbsolutePidl& folder) const;

    // Tells every pane that a drop changed these folders (and runs their OnDropped).
    static void TellDropped(const std::vector<AbsolutePidl>& folders);

protected:
    // Drags some items of one folder: returns when the drag is over.
    void Drag(const DragData& drag, const AbsolutePidl& folder);
    // The drop target of an item, or of the folder's contents when `asView`; null when it takes nothing.
    handles::com_ptr<IDropTarget> TargetOf(TShellFolder& item, bool asView);
    TWinControl& Reporter() override { return m_pane; }
    HWND Window() const noexcept { return m_window; }
    static PaneDragDrop* OfWindow(HWND window) noexcept;
    // The window has just been registered.
    virtual void Registered() {}

private:
    TWinControl& m_pane;
    HWND m_window = nullptr;
    bool m_registered = false;
    handles::com_ptr<DropForwarder> m_forwarder;
    std::vector<AbsolutePidl> m_changed;
};

// The list's: its selected rows are dragged; a folder row takes a drop into that folder, and any other
// point (the background, a file) a drop into the folder shown.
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
    bool RowTakesDrops(int row);
    void Registered() override;

    TCustomShellListView& m_list;
    int m_marked = -1;
};

// The tree's: a node is dragged, and a node takes a drop into its folder. A collapsed node opens when
// the pointer rests on it, and the tree scrolls while the pointer is near its top or bottom edge.
class TreeDragDrop final : public PaneDragDrop {
public:
    explicit TreeDragDrop(TCustomShellTreeView& tree);
    ~TreeDragDrop() override;
    // TVN_BEGINDRAG: drags the node's folder.
    void BeginDrag(HTREEITEM item);
    DragData NodeData(TTreeNode* node);
    // The folders of ChangedFolders() that have nodes are read again: nodes of folders that are gone
    // go, nodes of new ones come, the others stay as they are (open or not).
    void RereadChangedNodes();

private:
    intptr_t PlaceKeyAt(POINT client) override;
    DropPlace PlaceOf(intptr_t key) override;
    void Mark(intptr_t key, bool on) override;
    void Hovering(intptr_t key, POINT client) override;
    void HoverEnded() override;
    static void CALLBACK OnTimer(HWND window, UINT message, UINT_PTR id, DWORD time);
    void ExpandHovered();
    void ScrollStep();
    TTreeNode* NodeOf(const AbsolutePidl& folder) const;
    void Reread(TTreeNode* node);

    TCustomShellTreeView& m_tree;
    intptr_t m_hovered = kNowhere;
    int m_scroll = 0; // -1 up, +1 down, 0 still
};
