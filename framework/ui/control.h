// Controls: a place in a parent (bounds and docking), and for windowed controls a window made when
// the parent's window exists, a guarded window procedure, reflected notifications and Tab order.
#pragma once

#include "component.h"
#include "font.h"
#include "handles.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

class TWinControl;

class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    TWinControl* Parent() const noexcept { return m_parent; }
    // The parent decides where the control is shown; the owner (a different thing) when it is freed.
    virtual void SetParent(TWinControl* parent);

    int Left() const noexcept { return m_left; }
    int Top() const noexcept { return m_top; }
    virtual int Width() const { return m_width; }
    virtual int Height() const { return m_height; }
    void SetLeft(int left) { SetBounds(left, m_top, m_width, m_height); }
    void SetTop(int top) { SetBounds(m_left, top, m_width, m_height); }
    void SetWidth(int width) { SetBounds(m_left, m_top, width, m_height); }
    void SetHeight(int height) { SetBounds(m_left, m_top, m_width, height); }
    virtual void SetBounds(int left, int top, int width, int height);

    TAlign Align() const noexcept { return m_align; }
    void SetAlign(TAlign align);

    bool Visible() const noexcept { return m_visible; }
    virtual void SetVisible(bool visible);

protected:
    // The parent's layout changed this control's bounds, or the control's own window moved.
    virtual void BoundsChanged() {}
    void RequestParentRealign();

    TWinControl* m_parent = nullptr;
    int m_left = 0, m_top = 0, m_width = 0, m_height = 0;
    TAlign m_align = alNone;
    bool m_visible = true;

    friend class TWinControl;
};

struct TCreateParams {
    std::wstring WindowClass;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    HWND WndParent = nullptr;
    int X = 0, Y = 0, Width = 0, Height = 0;
    // A system class (tree, list, combo box) is subclassed; our own classes run StaticWndProc.
    bool SystemClass = true;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    // The window, made first if it does not exist yet (and the parent's does).
    HWND Handle();
    // The window if it exists, or null: what a const control can give without making one.
    HWND Handle() const noexcept { return m_handle.get(); }
    bool HandleAllocated() const noexcept { return bool(m_handle); }
    void HandleNeeded() { Handle(); }

    // The control whose window this is, or null.
    static TWinControl* FromHandle(HWND window) noexcept;
    // The control whose window this is or contains (an inner edit or list of a control).
    static TWinControl* FindControl(HWND window) noexcept;

    int ControlCount() const noexcept { return int(m_controls.size()); }
    TControl* Controls(int index) const { return m_controls.at(index); }
    // Position in the parent's Tab sequence: the order in which the children got this parent.
    int TabOrder() const;
    bool TabStop() const noexcept { return m_tabStop; }

    // An alLeft control whose right edge the user can drag to set its width: the edge takes a size
    // cursor, the controls docked beside it follow while it is dragged, and neither side gets narrower
    // than a few dozen pixels. Resizing the parent never changes the width set.
    bool SizableEdge() const noexcept { return m_sizableEdge; }
    void SetSizableEdge(bool sizable) { m_sizableEdge = sizable; }
    // The width that the edge's limits allow, given the room in the parent.
    int EdgeWidthWithinLimits(int wanted);
    void SetTabStop(bool tabStop) { m_tabStop = tabStop; }

    TFont& Font();
    HFONT FontHandle();
    bool ParentFont() const noexcept { return m_parentFont; }
    void SetParentFont(bool parentFont);
    int CurrentPPI() const;

    void SetFocus();
    bool Focused() const;
    // Moves the focus to the next (or previous) Tab stop after current among this control's children.
    bool SelectNext(TWinControl* current, bool forward);

    virtual RECT ClientRect();
    int ClientWidth() { return ClientRect().right; }
    int ClientHeight() { return ClientRect().bottom; }

    void SetBounds(int left, int top, int width, int height) override;
    void SetVisible(bool visible) override;
    // Lays out the aligned children again.
    void Realign();
    // Rescales bounds, fonts and children from the current DPI to another.
    virtual void ScaleForPPI(int newPPI);

    static long LiveWindows() noexcept { return handles::unique_hwnd::live(); }

    // A key or mouse button that means something to this control wherever the focus is inside it
    // (Alt+Left in an inner edit box, say), seen before the window it was sent to. True: it is used up.
    // The message loop offers it to the control of that window first, then to each parent.
    virtual bool HandleShortcut(const MSG& message) { return false; }
    // A key that means something to this control wherever the focus is in its form (Alt+D goes to the
    // location box from any pane). The form offers it to each of its controls once the focused control
    // and its parents have let it pass, still before the focused window sees it. True: it is used up.
    virtual bool HandleFormShortcut(const MSG& message) { return false; }

protected:
    virtual void CreateParams(TCreateParams& params);
    virtual void CreateWnd();
    // The window exists and is subclassed; children windows do not exist yet.
    virtual void HandleCreated() {}
    // Every child has its window too.
    virtual void ChildHandlesCreated() {}
    // The focus left `window` (this control's or a descendant's) for no window at all: the window was
    // disabled or hidden while it had the focus, as a dialog that the shell opens for a pane disables
    // the pane. Passed up to the form, which gives the focus back to it when it is active again.
    virtual void FocusDropped(HWND window) {
        if (m_parent) m_parent->FocusDropped(window);
    }
    // The focus came into this control (or one of its inner windows) from `from`, another control of
    // ours: the location box goes back there on Esc.
    virtual void FocusCameFrom(TWinControl* from) {}
    virtual void DestroyWnd();

    virtual LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam);
    // A notification that the parent reflected to the control that sent it.
    virtual bool Notify(NMHDR& header, LRESULT& result);
    virtual bool Command(WORD code, LRESULT& result);

    virtual void AlignControls(RECT& rect);
    virtual void FontChanged();
    void BoundsChanged() override;
    // Reads the window's real bounds back, after the system or the control itself moved it.
    void UpdateBoundsFromWindow();

    HWND ParentHandle();
    void SetPPI(int ppi) noexcept { m_ppi = ppi; }

    bool m_settingBounds = false;

private:
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    void CollectTabStops(std::vector<TWinControl*>& into);
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK StaticWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static void RegisterOwnClass(const std::wstring& name);
    void ForgetWindow(HWND window) noexcept;
    bool OnSizableEdge(POINT screen) const;
    bool HandleEdgeDrag(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    handles::unique_hwnd m_handle;
    WNDPROC m_systemProc = nullptr; // a system control's own procedure, which ours replaces
    bool m_creating = false;
    bool m_destroyingWindow = false;
    bool m_sizableEdge = false;
    bool m_draggingEdge = false;
    int m_dragOffset = 0; // from the edge to where the pointer took it
    bool m_aligning = false;
    bool m_tabStop = true;
    bool m_parentFont = true;
    int m_ppi = 96;
    std::vector<TControl*> m_controls; // not owned: that is the owner's job
    std::unique_ptr<TFont> m_font;

    friend class TControl;
};
