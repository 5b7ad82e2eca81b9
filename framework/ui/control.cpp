#include "control.h"

#include "error.h"

#include <windowsx.h>

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace {
// Which control each of our windows belongs to, looked up on every message and notification. Kept in
// the process: a window property costs a round trip to Wine's server (about 70 microseconds, and a
// page of the list sends its parent some 270 notifications). Never freed, so that windows destroyed
// late in the program's exit still find it.
std::unordered_map<HWND, TWinControl*>& WindowOwners() {
    static auto* controls = new std::unordered_map<HWND, TWinControl*>;
    return *controls;
}
} // namespace

// ---- TControl ----

TControl::TControl(TComponent* owner) : TComponent(owner) {}

TControl::~TControl() {
    if (m_parent) {
        TWinControl* parent = m_parent;
        parent->RemoveControl(this);
        m_parent = nullptr;
        // A docked control that goes leaves its room to the others.
        if (m_align != alNone && m_visible) parent->Realign();
    }
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == m_parent) return;
    if (m_parent) {
        TWinControl* old = m_parent;
        old->RemoveControl(this);
        m_parent = nullptr;
        old->Realign();
    }
    m_parent = parent;
    if (m_parent) {
        m_parent->InsertControl(this);
        m_parent->Realign();
    }
}

void TControl::SetBounds(int left, int top, int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (left == m_left && top == m_top && width == m_width && height == m_height) return;
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    BoundsChanged();
    RequestParentRealign();
}

void TControl::SetAlign(TAlign align) {
    if (align == m_align) return;
    m_align = align;
    if (m_parent) m_parent->Realign();
}

void TControl::SetVisible(bool visible) {
    if (visible == m_visible) return;
    m_visible = visible;
    if (m_parent) m_parent->Realign();
}

void TControl::RequestParentRealign() {
    if (m_parent && m_align != alNone) m_parent->Realign();
}

// ---- TWinControl ----

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
    // Children may outlive this window's object for a moment (their owner frees them later); they
    // must not reach back into a parent that is half destroyed.
    for (TControl* child : m_controls) child->m_parent = nullptr;
    m_controls.clear();
    DestroyWnd();
}

void TWinControl::InsertControl(TControl* control) {
    m_controls.push_back(control);
    if (auto* windowed = dynamic_cast<TWinControl*>(control)) {
        // A control placed in code keeps the pixel sizes it is given: it adopts the parent's DPI.
        windowed->m_ppi = CurrentPPI();
        if (HandleAllocated()) windowed->HandleNeeded();
    }
}

void TWinControl::RemoveControl(TControl* control) {
    m_controls.erase(std::remove(m_controls.begin(), m_controls.end(), control), m_controls.end());
    if (auto* windowed = dynamic_cast<TWinControl*>(control)) windowed->DestroyWnd();
}

int TWinControl::TabOrder() const {
    if (!m_parent) return -1;
    int order = 0;
    for (TControl* sibling : m_parent->m_controls) {
        if (sibling == this) return order;
        if (dynamic_cast<TWinControl*>(sibling)) ++order;
    }
    return -1;
}

HWND TWinControl::Handle() {
    if (!m_handle && !m_creating) CreateWnd();
    return m_handle.get();
}

HWND TWinControl::ParentHandle() { return m_parent ? m_parent->Handle() : nullptr; }

TWinControl* TWinControl::FromHandle(HWND window) noexcept {
    if (!window) return nullptr;
    auto found = WindowOwners().find(window);
    return found == WindowOwners().end() ? nullptr : found->second;
}

TWinControl* TWinControl::FindControl(HWND window) noexcept {
    for (; window; window = GetAncestor(window, GA_PARENT)) {
        if (TWinControl* control = FromHandle(window)) return control;
    }
    return nullptr;
}

void TWinControl::CreateParams(TCreateParams& params) {
    params.Style = WS_CHILD | WS_CLIPSIBLINGS | (m_visible ? WS_VISIBLE : 0) | (m_tabStop ? WS_TABSTOP : 0);
    params.WndParent = ParentHandle();
    params.X = m_left;
    params.Y = m_top;
    params.Width = m_width;
    params.Height = m_height;
}

void TWinControl::RegisterOwnClass(const std::wstring& name) {
    WNDCLASSEXW existing{sizeof(existing)};
    if (GetClassInfoExW(GetModuleHandleW(nullptr), name.c_str(), &existing)) return;
    WNDCLASSEXW wc{sizeof(wc)};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = StaticWndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = name.c_str();
    if (!RegisterClassExW(&wc)) RaiseLastOSError(L"Registering the window class", name);
}

void TWinControl::CreateWnd() {
    if (m_parent && !m_parent->HandleAllocated()) return; // made later, with the parent's window
    TCreateParams params;
    CreateParams(params);
    if (!params.SystemClass) RegisterOwnClass(params.WindowClass);
    static int nextId = 100;
    HMENU id = (params.Style & WS_CHILD) ? reinterpret_cast<HMENU>(INT_PTR(nextId++)) : nullptr;

    m_creating = true;
    HWND window = CreateWindowExW(params.ExStyle, params.WindowClass.c_str(), L"", params.Style, params.X,
                                  params.Y, params.Width, params.Height, params.WndParent, id,
                                  GetModuleHandleW(nullptr), params.SystemClass ? nullptr : this);
    m_creating = false;
    if (!window) {
        m_handle.release();
        RaiseLastOSError(L"Creating the window of", ClassName());
    }
    if (params.SystemClass) {
        m_handle.reset(window);
        WindowOwners()[window] = this;
        // The control's own procedure is replaced, not chained with SetWindowSubclass: Wine's comctl32
        // looks its chain up in a window property three times a message, each a round trip to the
        // wineserver (some 100 microseconds a TVM_INSERTITEM, against 3 for the tree view alone; see
        // tests/wine/subclass_message_cost.cpp).
        m_systemProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc)));
    }
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), FALSE);
    HandleCreated();
    for (TControl* child : std::vector<TControl*>(m_controls)) {
        if (auto* windowed = dynamic_cast<TWinControl*>(child)) windowed->HandleNeeded();
    }
    Realign();
    ChildHandlesCreated();
}

void TWinControl::DestroyWnd() {
    // The owner destroys the window; its WM_NCDESTROY then leaves the handle to it (see ForgetWindow).
    m_destroyingWindow = true;
    m_handle.reset();
    m_destroyingWindow = false;
}

// The window is gone: destroyed by DestroyWnd, which holds the handle still and lets it go itself, or by
// the system with its parent, which leaves nothing to destroy.
void TWinControl::ForgetWindow(HWND window) noexcept {
    WindowOwners().erase(window);
    if (!m_destroyingWindow) m_handle.release();
}

LRESULT CALLBACK TWinControl::StaticWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    TWinControl* self = nullptr;
    if (message == WM_NCCREATE) {
        self = static_cast<TWinControl*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->m_handle.reset(window);
        WindowOwners()[window] = self;
    } else {
        self = FromHandle(window);
    }
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        self->ForgetWindow(window);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return self->Dispatch(message, wParam, lParam);
}

LRESULT CALLBACK TWinControl::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    TWinControl* self = FromHandle(window);
    // (Not reached: the window is forgotten only at its last message.)
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        const WNDPROC systemProc = std::exchange(self->m_systemProc, nullptr);
        // Put back unless another subclass went on top of ours since (it holds ours as its next).
        if (GetWindowLongPtrW(window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(SubclassProc))
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(systemProc));
        self->ForgetWindow(window);
        return CallWindowProcW(systemProc, window, message, wParam, lParam);
    }
    return self->Dispatch(message, wParam, lParam);
}

// Nothing a handler throws may unwind through the system's frames: it is reported, and the message
// counts as handled.
LRESULT TWinControl::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        return WndProc(message, wParam, lParam);
    } catch (...) {
        ReportException(this);
        return 0;
    }
}

LRESULT TWinControl::DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND window = m_handle.get();
    return m_systemProc ? CallWindowProcW(m_systemProc, window, message, wParam, lParam)
                        : DefWindowProcW(window, message, wParam, lParam);
}

// ---- the sizable edge ----

namespace {
// How far into the control its edge can be taken, and how narrow either side may get, at 96 DPI.
const int kEdgeGrip = 4;
const int kNarrowest = 40;
} // namespace

int TWinControl::EdgeWidthWithinLimits(int wanted) {
    int narrowest = MulDiv(kNarrowest, m_ppi, 96);
    int room = m_parent ? m_parent->ClientWidth() - m_left : wanted;
    return std::max(std::min(wanted, room - narrowest), std::min(narrowest, room));
}

bool TWinControl::OnSizableEdge(POINT screen) const {
    if (!m_sizableEdge || m_align != alLeft || !m_handle) return false;
    RECT r{};
    GetWindowRect(m_handle.get(), &r);
    return screen.y >= r.top && screen.y < r.bottom && screen.x < r.right &&
           screen.x >= r.right - MulDiv(kEdgeGrip, m_ppi, 96);
}

// The drag itself: the window takes the mouse until the button is let go, and each move sets the width
// and lays the parent out again at once.
bool TWinControl::HandleEdgeDrag(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
    case WM_NCHITTEST:
        if (!m_draggingEdge && !OnSizableEdge(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}))
            return false;
        result = HTRIGHT;
        return true;
    case WM_SETCURSOR:
        if (LOWORD(lParam) != HTRIGHT || !m_sizableEdge) return false;
        ::SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
        result = TRUE;
        return true;
    case WM_NCLBUTTONDOWN:
        if (wParam != HTRIGHT || !OnSizableEdge(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}))
            return false;
        m_draggingEdge = true;
        m_dragOffset = GET_X_LPARAM(lParam) - [&] {
            RECT r{};
            GetWindowRect(m_handle.get(), &r);
            return int(r.right);
        }();
        SetCapture(m_handle.get());
        result = 0;
        return true;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: {
        if (!m_draggingEdge) return false;
        POINT at{};
        GetCursorPos(&at);
        ScreenToClient(m_parent->Handle(), &at);
        int width = EdgeWidthWithinLimits(at.x - m_dragOffset - m_left);
        if (width != m_width) SetWidth(width);
        if (message == WM_LBUTTONUP) ReleaseCapture();
        result = 0;
        return true;
    }
    case WM_CAPTURECHANGED:
        m_draggingEdge = false;
        return false;
    default:
        return false;
    }
}

LRESULT TWinControl::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_sizableEdge) {
        LRESULT result = 0;
        if (HandleEdgeDrag(message, wParam, lParam, result)) return result;
    }
    switch (message) {
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        TWinControl* child = FromHandle(header->hwndFrom);
        LRESULT result = 0;
        if (child && child != this && child->Notify(*header, result)) return result;
        break;
    }
    case WM_COMMAND:
        if (lParam) {
            TWinControl* child = FromHandle(reinterpret_cast<HWND>(lParam));
            LRESULT result = 0;
            if (child && child != this && child->Command(HIWORD(wParam), result)) return result;
        }
        break;
    case WM_WINDOWPOSCHANGED:
        if (!m_settingBounds) UpdateBoundsFromWindow();
        break;
    case WM_KILLFOCUS:
        if (!wParam) FocusDropped(m_handle.get());
        else if (TWinControl* to = FindControl(reinterpret_cast<HWND>(wParam)); to && to != this)
            to->FocusCameFrom(this);
        break;
    case WM_SIZE:
        Realign();
        break;
    default:
        break;
    }
    return DefaultHandler(message, wParam, lParam);
}

bool TWinControl::Notify(NMHDR&, LRESULT&) { return false; }
bool TWinControl::Command(WORD, LRESULT&) { return false; }

void TWinControl::UpdateBoundsFromWindow() {
    if (!m_handle) return;
    RECT r;
    GetWindowRect(m_handle.get(), &r);
    if (HWND parent = GetAncestor(m_handle.get(), GA_PARENT);
        parent && (GetWindowLongW(m_handle.get(), GWL_STYLE) & WS_CHILD))
        MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
    m_left = r.left;
    m_top = r.top;
    m_width = r.right - r.left;
    m_height = r.bottom - r.top;
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
    TControl::SetBounds(left, top, width, height);
}

void TWinControl::BoundsChanged() {
    if (m_handle) {
        m_settingBounds = true;
        SetWindowPos(m_handle.get(), nullptr, m_left, m_top, m_width, m_height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        m_settingBounds = false;
    }
    Realign();
}

void TWinControl::SetVisible(bool visible) {
    TControl::SetVisible(visible);
    if (m_handle) ShowWindow(m_handle.get(), visible ? SW_SHOWNA : SW_HIDE);
}

RECT TWinControl::ClientRect() {
    RECT r{0, 0, m_width, m_height};
    if (m_handle) GetClientRect(m_handle.get(), &r);
    return r;
}

void TWinControl::Realign() {
    if (m_aligning || m_controls.empty()) return;
    m_aligning = true;
    RECT rect = ClientRect();
    AlignControls(rect);
    m_aligning = false;
}

// Docking: top-aligned children first (each spans the width at its own height), then bottom, then
// left and right (each takes the height that is left at its own width), then client ones fill the rest.
void TWinControl::AlignControls(RECT& r) {
    for (TAlign pass : {alTop, alBottom, alLeft, alRight, alClient}) {
        for (TControl* child : m_controls) {
            if (child->m_align != pass || !child->m_visible) continue;
            int w = child->Width(), h = child->Height();
            switch (pass) {
            case alTop:
                child->SetBounds(r.left, r.top, r.right - r.left, h);
                r.top = std::min(r.bottom, r.top + h);
                break;
            case alBottom:
                child->SetBounds(r.left, r.bottom - h, r.right - r.left, h);
                r.bottom = std::max(r.top, r.bottom - h);
                break;
            case alLeft:
                child->SetBounds(r.left, r.top, w, r.bottom - r.top);
                r.left = std::min(r.right, r.left + w);
                break;
            case alRight:
                child->SetBounds(r.right - w, r.top, w, r.bottom - r.top);
                r.right = std::max(r.left, r.right - w);
                break;
            default:
                child->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
                break;
            }
        }
    }
}

TFont& TWinControl::Font() {
    if (m_parentFont && m_parent) return m_parent->Font();
    if (!m_font) {
        m_font = std::make_unique<TFont>();
        m_font->ScaleTo(CurrentPPI());
    }
    return *m_font;
}

HFONT TWinControl::FontHandle() { return Font().Handle(); }

void TWinControl::SetParentFont(bool parentFont) {
    m_parentFont = parentFont;
    FontChanged();
}

int TWinControl::CurrentPPI() const { return m_ppi; }

void TWinControl::FontChanged() {
    if (m_handle) SendMessageW(m_handle.get(), WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), TRUE);
    for (TControl* child : m_controls) {
        if (auto* windowed = dynamic_cast<TWinControl*>(child); windowed && windowed->m_parentFont)
            windowed->FontChanged();
    }
}

void TWinControl::ScaleForPPI(int newPPI) {
    int old = m_ppi;
    if (newPPI == old || newPPI <= 0) return;
    m_ppi = newPPI;
    // A control with its own font must hand the rescaled one to its window (and to the children that
    // use it) itself: nobody else does. The old one stays alive until they all have the new one.
    handles::unique_hfont previous;
    if (m_font) {
        previous = m_font->TakeHandle();
        m_font->ScaleTo(newPPI);
    }
    for (TControl* child : m_controls) {
        if (auto* windowed = dynamic_cast<TWinControl*>(child)) {
            windowed->ScaleForPPI(newPPI);
            windowed->SetBounds(MulDiv(child->m_left, newPPI, old), MulDiv(child->m_top, newPPI, old),
                                MulDiv(child->m_width, newPPI, old), MulDiv(child->m_height, newPPI, old));
        }
    }
    if (previous && m_handle) FontChanged();
}

void TWinControl::SetFocus() {
    if (HWND window = Handle()) ::SetFocus(window);
}

bool TWinControl::Focused() const {
    HWND focus = GetFocus();
    return focus && m_handle && (focus == m_handle.get() || IsChild(m_handle.get(), focus));
}

void TWinControl::CollectTabStops(std::vector<TWinControl*>& into) {
    for (TControl* child : m_controls) {
        auto* windowed = dynamic_cast<TWinControl*>(child);
        if (!windowed || !windowed->m_visible || !windowed->HandleAllocated()) continue;
        if (!IsWindowEnabled(windowed->m_handle.get())) continue;
        if (windowed->m_tabStop) into.push_back(windowed);
        windowed->CollectTabStops(into);
    }
}

bool TWinControl::SelectNext(TWinControl* current, bool forward) {
    std::vector<TWinControl*> stops;
    CollectTabStops(stops);
    if (stops.empty()) return false;
    auto it = std::find(stops.begin(), stops.end(), current);
    size_t n = stops.size();
    size_t next;
    if (it == stops.end()) {
        next = forward ? 0 : n - 1;
    } else {
        size_t at = size_t(it - stops.begin());
        next = forward ? (at + 1) % n : (at + n - 1) % n;
    }
    stops[next]->SetFocus();
    return true;
}
