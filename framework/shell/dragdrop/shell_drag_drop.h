// Drag and drop the shell's way, for any pane. What a pane drags is the shell's own data object for the
// items, with the effects the items allow; what is dropped on a pane goes to the drop target of whatever
// is under the pointer (a place the pane knows: a folder row, the folder shown, a tree node), and the
// target changes as the pointer moves. After a drop the pane is told which folders may have changed.
// Nothing here knows a pane: each pane's drop site, beside the pane, knows its places.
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

class TShellFolder;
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
    // A drop onto a place of this window, or of something dragged from it into another program, may
    // have changed these folders.
    virtual void Dropped(const std::vector<AbsolutePidl>& folders) = 0;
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

// The effect a drop of files into a folder has, as the shell decides it: Ctrl copies, Shift moves,
// Ctrl+Shift (or Alt) makes shortcuts, and with no key the files move within a volume and are copied
// from another. Among the effects allowed only; DROPEFFECT_NONE when the one asked for is not allowed.
DWORD FileDropEffect(DWORD keys, DWORD allowed, bool sameVolume);

// The drag and drop of one pane: its window registered as a drop target while it exists, and drags
// started from it. The pane's own drop site (beside the pane) derives from it and knows the places.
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

protected:
    // Drags some items of `folder`: returns when the drag is over. Dropped into another program, what
    // was dragged may have left the folder: Dropped({folder}) is called. (A drop into a pane of this
    // program has told that pane, whose navigator tells the others.)
    void Drag(const DragData& drag, const AbsolutePidl& folder);
    // The drop target of an item, or of the folder's contents when `asView`; null when it takes nothing.
    handles::com_ptr<IDropTarget> TargetOf(TShellFolder& item, bool asView);
    TWinControl& Reporter() override { return m_pane; }
    HWND Window() const noexcept { return m_window; }
    // The window has just been registered.
    virtual void Registered() {}
    // The window scrolled under a pointer that stood still: the place under it is looked for again.
    void Retarget();

private:
    TWinControl& m_pane;
    HWND m_window = nullptr;
    bool m_registered = false;
    handles::com_ptr<DropForwarder> m_forwarder;
};
