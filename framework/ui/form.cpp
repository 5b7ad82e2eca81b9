/*
 * Builds a top-level window from a text form resource and runs it. Loading reads PixelsPerInch
 * first, then applies every property through a table of setters that check each value's kind and
 * range. It rescales for the primary monitor when Scaled is set, then calls OnCreate. Sizes are
 * pixels at CurrentPPI. Before a window exists, the client size is derived from the frame the
 * style would have. ScaleForPPI, HandleCreated and WM_DPICHANGED rescale it for a new DPI. The
 * window procedure vetoes or completes closing, paints the background and routes the focus.
 */
#include "form.h"

#include "error.h"

#include <shellscalingapi.h>

#include <algorithm>
#include <cwctype>

namespace {

// A table entry: an identifier a resource may use, and its number.
struct NamedValue {
    const wchar_t* name;
    long long value;
};

const NamedValue kColors[] = {{L"clBtnFace", clBtnFace},
                              {L"clWindow", clWindow},
                              {L"clWindowText", clWindowText},
                              {L"clBlack", clBlack},
                              {L"clWhite", clWhite}};
const NamedValue kCharsets[] = {{L"DEFAULT_CHARSET", DEFAULT_CHARSET},
                                {L"ANSI_CHARSET", ANSI_CHARSET},
                                {L"SYMBOL_CHARSET", SYMBOL_CHARSET}};
const NamedValue kFontStyles[] = {{L"fsBold", fsBold},
                                  {L"fsItalic", fsItalic},
                                  {L"fsUnderline", fsUnderline},
                                  {L"fsStrikeOut", fsStrikeOut}};
const NamedValue kPositions[] = {{L"poDesigned", poDesigned},
                                 {L"poDefault", poDefault},
                                 {L"poDefaultPosOnly", poDefaultPosOnly},
                                 {L"poDefaultSizeOnly", poDefaultSizeOnly},
                                 {L"poScreenCenter", poScreenCenter}};
// Both spellings are accepted, since the lookup compares case-sensitively.
const NamedValue kBooleans[] = {{L"False", 0}, {L"True", 1}, {L"false", 0}, {L"true", 1}};

std::wstring Upper(std::wstring s) {
    for (auto& c : s) c = wchar_t(std::towupper(c));
    return s;
}

} // namespace

// A form starts hidden, out of the Tab order, with its own font, and a 320 by 240 client area.
TForm::TForm(TComponent* owner) : TWinControl(owner) {
    SetParentFont(false);
    SetTabStop(false);
    m_visible = false;
    SetClientWidth(320);
    SetClientHeight(240);
}

// The form leaves its owner before its window is destroyed.
TForm::~TForm() {
    LeaveOwner();
    DestroyWnd();
}

// ---- loading ----

void TForm::LoadFromResource() {
    // The resource is found under the upper-cased class name: a form of class TForm1 is read from
    // the RCDATA resource TFORM1.
    std::wstring name = Upper(ClassName());
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, name.c_str(), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    if (!bytes) throw Exception(L"The form resource " + name + L" is missing from the program.");
    // Resource data carries no terminator, so its length comes from SizeofResource.
    LoadFromText(FromUtf8(std::string(bytes, SizeofResource(module, found))), name);
}

void TForm::LoadFromText(const std::wstring& text, const std::wstring& resource) {
    FormDescription description = ParseFormResource(text, resource);
    // A resource written for another class is refused before any of its properties is applied.
    if (description.className != ClassName())
        throw EFormResourceError(resource, 0,
                                 L"it describes a " + description.className + L", not a " + ClassName());
    Name = description.objectName;

    // The first pass only reads the DPI, because every size in the resource is measured at it,
    // whatever order the properties appear in. Without the property, 96 is assumed.
    int designPPI = 96;
    for (const FormProperty& property : description.properties) {
        if (property.name == L"PixelsPerInch") {
            if (property.value.kind != FormValue::Integer || property.value.integer < 24 ||
                property.value.integer > 960)
                throw EFormResourceError(resource, property.line,
                                         L"PixelsPerInch must be a DPI from 24 to 960");
            designPPI = int(property.value.integer);
        }
    }
    // The sizes in the resource are pixels at its own DPI.
    SetPPI(designPPI);
    Font().ScaleTo(designPPI);
    for (const FormProperty& property : description.properties) ApplyProperty(property, resource);
    // Only with Scaled set are the designed pixels converted to the primary monitor's DPI.
    if (m_scaled) ScaleForPPI(DefaultMonitorPPI());

    // A failing OnCreate is reported rather than thrown, so the form is still fully loaded.
    if (OnCreate) {
        try {
            OnCreate(this);
        } catch (...) {
            ReportException(this);
        }
    }
}

// Looks up a published method by exact name. The returned handler calls it on this form, so the
// form must outlive the handler. An unknown name gives an empty handler.
TNotifyEvent TForm::FindHandler(const std::wstring& name) {
    for (const TPublishedMethod& method : PublishedMethods()) {
        if (name == method.Name) {
            auto invoke = method.Invoke;
            return [this, invoke](TObject* sender) { invoke(this, sender); };
        }
    }
    return nullptr;
}

// One property's value, read as the type its setter wants: a value of the wrong kind or out of range
// fails, naming the property and the resource's line.
class FormPropertyValue {
public:
    // Keeps references to the property and the resource name, so it must not outlive either.
    FormPropertyValue(const FormProperty& property, const std::wstring& resource)
        : m_property(property), m_resource(resource) {}

    [[noreturn]] void Fail(const std::wstring& problem) const {
        throw EFormResourceError(m_resource, m_property.line, problem);
    }
    int Integer() const {
        const FormValue& v = m_property.value;
        if (v.kind != FormValue::Integer) Fail(m_property.name + L" must be a whole number");
        // Values beyond ±100000 are refused before the narrowing to int.
        if (v.integer < -100000 || v.integer > 100000) Fail(m_property.name + L" is out of range");
        return int(v.integer);
    }
    int Size() const {
        int value = Integer();
        if (value < 0) Fail(m_property.name + L" must not be negative");
        return value;
    }
    // A plain integer is returned as it is. An identifier must match a table entry exactly.
    // Anything else fails.
    long long Named(std::span<const NamedValue> table) const {
        const FormValue& v = m_property.value;
        if (v.kind == FormValue::Integer) return v.integer;
        if (v.kind == FormValue::Identifier) {
            for (const NamedValue& entry : table)
                if (v.text == entry.name) return entry.value;
        }
        Fail(L"\"" + v.text + L"\" is not a value of " + m_property.name);
    }
    const std::wstring& Text(FormValue::Kind kind, const wchar_t* problem) const {
        if (m_property.value.kind != kind) Fail(problem);
        return m_property.value.text;
    }
    uint8_t FontStyles() const {
        if (m_property.value.kind != FormValue::Set) Fail(L"Font.Style must be a set such as {fsBold}");
        uint8_t style = 0;
        for (const std::wstring& item : m_property.value.items) {
            bool known = false;
            for (const NamedValue& entry : kFontStyles)
                if (item == entry.name) style |= uint8_t(entry.value), known = true;
            if (!known) Fail(L"\"" + item + L"\" is not a font style");
        }
        return style;
    }

private:
    const FormProperty& m_property;
    const std::wstring& m_resource;
};

struct TForm::PropertySetter {
    const wchar_t* Name;
    void (*Apply)(TForm& form, const FormPropertyValue& value);
};

// The properties a form resource can set, by name.
std::span<const TForm::PropertySetter> TForm::PropertySetters() {
    using V = const FormPropertyValue&;
    // Built once, on the first call. Width and Height keep the current position and the other
    // dimension, so their order in the resource does not matter.
    static const PropertySetter setters[] = {
        {L"Left", [](TForm& f, V v) { f.m_left = v.Integer(); }},
        {L"Top", [](TForm& f, V v) { f.m_top = v.Integer(); }},
        {L"Width", [](TForm& f, V v) { f.SetBounds(f.m_left, f.m_top, v.Size(), f.m_height); }},
        {L"Height", [](TForm& f, V v) { f.SetBounds(f.m_left, f.m_top, f.m_width, v.Size()); }},
        {L"ClientWidth", [](TForm& f, V v) { f.SetClientWidth(v.Size()); }},
        {L"ClientHeight", [](TForm& f, V v) { f.SetClientHeight(v.Size()); }},
        {L"Caption",
         [](TForm& f, V v) { f.SetCaption(v.Text(FormValue::String, L"Caption must be a string")); }},
        {L"Color", [](TForm& f, V v) { f.SetColor(TColor(v.Named(kColors))); }},
        {L"Font.Charset", [](TForm& f, V v) { f.Font().SetCharset(BYTE(v.Named(kCharsets))); }},
        {L"Font.Color", [](TForm& f, V v) { f.Font().SetColor(TColor(v.Named(kColors))); }},
        {L"Font.Height", [](TForm& f, V v) { f.Font().SetHeight(v.Integer()); }},
        {L"Font.Name",
         [](TForm& f, V v) {
             const wchar_t* problem = L"Font.Name must be a face name in quotes";
             const std::wstring& name = v.Text(FormValue::String, problem);
             // LF_FACESIZE counts the terminator, so a face name may have at most 31 characters.
             if (name.empty() || name.size() >= LF_FACESIZE) v.Fail(problem);
             f.Font().SetName(name);
         }},
        {L"Font.Style", [](TForm& f, V v) { f.Font().SetStyle(v.FontStyles()); }},
        {L"Position", [](TForm& f, V v) { f.m_position = TPosition(v.Named(kPositions)); }},
        {L"Scaled", [](TForm& f, V v) { f.m_scaled = v.Named(kBooleans) != 0; }},
        {L"PixelsPerInch", [](TForm&, V) {}}, // read before the other properties
        {L"TextHeight", [](TForm& f, V v) { f.m_textHeight = v.Size(); }},
        {L"OnCreate",
         [](TForm& f, V v) {
             const std::wstring& name = v.Text(FormValue::Identifier, L"OnCreate must name a method");
             f.OnCreate = f.FindHandler(name);
             // A name with no published method fails at load time, not when the form is created.
             if (!f.OnCreate) v.Fail(f.ClassName() + L" has no published method " + name);
         }},
    };
    return setters;
}

// A property matching no setter's name fails, naming the form's class.
void TForm::ApplyProperty(const FormProperty& property, const std::wstring& resource) {
    FormPropertyValue value(property, resource);
    for (const PropertySetter& setter : PropertySetters())
        if (property.name == setter.Name) return setter.Apply(*this, value);
    value.Fail(L"a " + ClassName() + L" has no property " + property.name);
}

// ---- geometry ----

DWORD TForm::WindowStyle() const { return WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN; }

// Only a form the host gives a taskbar button gets WS_EX_APPWINDOW, so the frame is measured with
// the same extended style the window will have.
DWORD TForm::WindowExStyle() const {
    return s_formHost && s_formHost->HasTaskbarButton(*this) ? WS_EX_APPWINDOW : 0;
}

// Adjusting an empty client rectangle gives exactly the frame's width and height at that DPI.
SIZE TForm::FrameSize(int ppi) const {
    RECT r{0, 0, 0, 0};
    AdjustWindowRectExForDpi(&r, WindowStyle(), FALSE, WindowExStyle(), UINT(ppi));
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// Before the window exists, the client area is the outer size less the frame. A 336-pixel-wide
// form with a 16-pixel frame has a client width of 320, never below zero.
RECT TForm::ClientRect() {
    if (HandleAllocated()) return TWinControl::ClientRect();
    SIZE frame = FrameSize(CurrentPPI());
    return RECT{0, 0, std::max(0L, m_width - frame.cx), std::max(0L, m_height - frame.cy)};
}

// With a window, the outer width changes by the difference between the wanted and the actual
// client width; without one, the frame is added to it.
void TForm::SetClientWidth(int width) {
    if (HandleAllocated()) {
        RECT client = ClientRect();
        SetBounds(m_left, m_top, m_width + width - client.right, m_height);
    } else {
        SetBounds(m_left, m_top, width + FrameSize(CurrentPPI()).cx, m_height);
    }
}

void TForm::SetClientHeight(int height) {
    if (HandleAllocated()) {
        RECT client = ClientRect();
        SetBounds(m_left, m_top, m_width, m_height + height - client.bottom);
    } else {
        SetBounds(m_left, m_top, m_width, height + FrameSize(CurrentPPI()).cy);
    }
}

// The effective DPI of the primary monitor, or the system DPI when that monitor cannot be queried.
int TForm::DefaultMonitorPPI() {
    HMONITOR monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    UINT dpiX = 0, dpiY = 0;
    if (monitor && SUCCEEDED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)) && dpiX)
        return int(dpiX);
    return int(GetDpiForSystem());
}

// Rescales the children and font to newPPI. A zero or unchanged DPI is ignored.
void TForm::ScaleForPPI(int newPPI) {
    int old = CurrentPPI();
    if (newPPI == old || newPPI <= 0) return;
    RECT client = ClientRect();
    // The old HFONT is taken before the children are rescaled, so it is not deleted while a child
    // still uses it; it goes at return, after FontChanged.
    handles::unique_hfont previous = Font().TakeHandle(); // alive until the children have the new one
    TWinControl::ScaleForPPI(newPPI);
    // With no window, nothing resizes the client area, so it is scaled here: 320 at 96 DPI becomes
    // 480 at 144.
    if (!HandleAllocated()) {
        SetClientWidth(MulDiv(client.right, newPPI, old));
        SetClientHeight(MulDiv(client.bottom, newPPI, old));
    }
    FontChanged();
    UpdateIcons();
}

// ---- caption, colour, showing ----

std::wstring TForm::Caption() const {
    if (HandleAllocated()) {
        HWND window = Handle();
        // One extra character for the terminator GetWindowTextW writes; the string is then cut to
        // the length it reports.
        std::wstring text(size_t(GetWindowTextLengthW(window)) + 1, L'\0');
        text.resize(size_t(GetWindowTextW(window, text.data(), int(text.size()))));
        return text;
    }
    return m_caption;
}

void TForm::SetCaption(const std::wstring& caption) {
    m_caption = caption;
    if (HandleAllocated()) SetWindowTextW(Handle(), caption.c_str());
}

void TForm::SetColor(TColor color) {
    m_color = color;
    // The brush is made again at the next erase.
    m_brush.reset();
    if (HandleAllocated()) InvalidateRect(Handle(), nullptr, TRUE);
}

TWindowState TForm::WindowState() const {
    if (!HandleAllocated()) return wsNormal;
    HWND window = Handle();
    if (IsIconic(window)) return wsMinimized;
    if (IsZoomed(window)) return wsMaximized;
    return wsNormal;
}

void TForm::CreateParams(TCreateParams& params) {
    params.SystemClass = false;
    params.WindowClass = ClassName();
    params.Style = WindowStyle();
    params.ExStyle = WindowExStyle();
    params.WndParent = s_formHost ? s_formHost->OwnerWindow(*this) : nullptr;
    // Only poDesigned and poDefaultSizeOnly keep the designed position; the other positions start
    // at CW_USEDEFAULT.
    bool systemPlaces = m_position != poDesigned && m_position != poDefaultSizeOnly;
    params.X = systemPlaces ? CW_USEDEFAULT : m_left;
    params.Y = systemPlaces ? CW_USEDEFAULT : m_top;
    params.Width = m_width;
    params.Height = m_height;
    // poDefault and poDefaultSizeOnly let the system choose the size as well.
    if (m_position == poDefault || m_position == poDefaultSizeOnly)
        params.Width = params.Height = CW_USEDEFAULT;
}

void TForm::HandleCreated() {
    HWND window = Handle();
    SetWindowTextW(window, m_caption.c_str());
    // The system may have put the window on a monitor of another DPI than the one it was sized for.
    int actual = int(GetDpiForWindow(window));
    if (actual > 0 && actual != CurrentPPI()) {
        RECT client = ClientRect();
        int old = CurrentPPI();
        ScaleForPPI(actual);
        SetClientWidth(MulDiv(client.right, actual, old));
        SetClientHeight(MulDiv(client.bottom, actual, old));
    }
    UpdateIcons();
}

void TForm::UpdateIcons() {
    if (!HandleAllocated()) return;
    HMODULE module = GetModuleHandleW(nullptr);
    UINT ppi = UINT(CurrentPPI());
    auto load = [&](int metric) {
        // Icons are loaded at the metric sizes for the form's DPI, so they stay sharp after a DPI
        // change.
        int size = GetSystemMetricsForDpi(metric, ppi);
        return handles::unique_hicon(
            static_cast<HICON>(LoadImageW(module, L"MAINICON", IMAGE_ICON, size, size, 0)));
    };
    handles::unique_hicon big = load(SM_CXICON), small = load(SM_CXSMICON);
    // Both icons must load before either is sent.
    if (!big || !small) return; // a program without its icon keeps the system's default one
    SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big.get()));
    SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small.get()));
    // The handles stay in the form while the window shows them. Each previous icon is released
    // only after the new one has been sent.
    m_bigIcon = std::move(big);
    m_smallIcon = std::move(small);
}

void TForm::Show(int showCommand) {
    HWND window = Handle();
    m_visible = true;
    ShowWindow(window, showCommand);
    UpdateWindow(window);
}

void TForm::Hide() {
    m_visible = false;
    if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
}

void TForm::Close() {
    if (HandleAllocated()) SendMessageW(Handle(), WM_CLOSE, 0, 0);
}

// F6 without Ctrl or Alt moves the focus to the next pane, and to the previous one with Shift.
// GetKeyState is negative while a key is down. Other keys are offered to the form's controls.
bool TForm::HandleShortcut(const MSG& message) {
    if (message.message == WM_KEYDOWN && message.wParam == VK_F6 && GetKeyState(VK_CONTROL) >= 0 &&
        GetKeyState(VK_MENU) >= 0) {
        TWinControl* focused = FindControl(message.hwnd);
        // Focus on the form itself counts as no control, so the search starts from the first pane.
        return SelectNext(focused == this ? nullptr : focused, GetKeyState(VK_SHIFT) >= 0);
    }
    return OfferFormShortcut(*this, message);
}

// Walks the controls depth first, each control before its own children, and stops at the first
// that takes the key.
bool TForm::OfferFormShortcut(TWinControl& parent, const MSG& message) {
    for (int i = 0; i < parent.ControlCount(); ++i) {
        auto* control = dynamic_cast<TWinControl*>(parent.Controls(i));
        if (control && (control->HandleFormShortcut(message) || OfferFormShortcut(*control, message)))
            return true;
    }
    return false;
}

// Remembers the last child to lose the focus, for WM_ACTIVATE and WM_SETFOCUS to restore it.
void TForm::FocusDropped(HWND window) {
    if (HandleAllocated() && IsChild(Handle(), window)) m_lastFocus = window;
}

LRESULT TForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        // Any close guard among the form's components can refuse, and the window then stays as it
        // is.
        for (int i = 0; i < ComponentCount(); ++i)
            if (auto* guard = dynamic_cast<TCloseGuard*>(Components(i)); guard && !guard->CanClose(Handle()))
                return 0;
        // The window stays until the application frees the form; closing the main one ends the loop.
        Hide();
        // The host decides what a closed form means, such as ending the message loop for the main
        // one.
        if (s_formHost) s_formHost->FormClosed(*this);
        return 0;
    case WM_ERASEBKGND: {
        // A system colour uses the system's shared brush, which is never deleted; only an RGB
        // colour gets a brush of its own.
        if (!m_brush)
            m_brush.reset((m_color & 0x80000000u) ? nullptr : CreateSolidBrush(ColorToRGB(m_color)));
        RECT r;
        GetClientRect(Handle(), &r);
        FillRect(reinterpret_cast<HDC>(wParam), &r,
                 m_brush ? m_brush.get() : GetSysColorBrush(int(m_color & 0xFF)));
        // Returning 1 tells the system the background is erased.
        return 1;
    }
    case WM_DPICHANGED: {
        // The low word carries the new DPI. The form is rescaled before it takes the suggested
        // rectangle, so the layout is redone at the new size.
        ScaleForPPI(LOWORD(wParam));
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(Handle(), nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        Realign();
        return 0;
    }
    case WM_ACTIVATE:
        // Which pane had the focus, for when the window is active again: a dialog over it takes the
        // focus, and so does another program. With the focus on no window, it is the pane that last
        // dropped it, as the one that a dialog disabled.
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus && IsChild(Handle(), focus)) m_lastFocus = focus;
        }
        break;
    case WM_SETFOCUS:
        // The system gives an activated window the focus itself; it goes on to the pane that had it
        // last, or, the first time, to the first pane in Tab order, as on any form.
        if (m_lastFocus && IsChild(Handle(), m_lastFocus) && IsWindowVisible(m_lastFocus) &&
            IsWindowEnabled(m_lastFocus)) {
            ::SetFocus(m_lastFocus);
            return 0;
        }
        // If no pane can take the focus, the message falls through to the default handling.
        if (SelectNext(nullptr, true)) return 0;
        break;
    case WM_ENABLE:
        // A modal dialog over the window (a message, a confirmation, the Properties of an item) has
        // ended. Windows activates the dialog's owner as the dialog goes; Wine may not, when the
        // dialog goes before the window manager has focused it, and then leaves no window active,
        // so that the keys go nowhere. This window is what the dialog was over.
        if (wParam && !GetActiveWindow() && IsWindowVisible(Handle()) && !IsIconic(Handle()))
            SetActiveWindow(Handle());
        break;
    default:
        break;
    }
    // Cases that return above skip the default handling; all other messages reach it.
    return TWinControl::WndProc(message, wParam, lParam);
}
