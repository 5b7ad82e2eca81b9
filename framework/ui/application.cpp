#include "application.h"

#include "edit_shaping_guard.h"
#include "error.h"
#include "form.h"

#include <commctrl.h>
#include <algorithm>
#include <ole2.h>

namespace {
std::unique_ptr<TApplication> g_application = std::make_unique<TApplication>();
}

TApplication* Application = g_application.get();

TApplication::TApplication() : TComponent(nullptr) {
    SetExceptionReporter([](TObject* sender) { Application->HandleException(sender); });
    TForm::SetHost(this);
}

TApplication::~TApplication() {
    // Forms go first: their panes may still hold COM objects.
    DestroyComponents();
    m_mainForm = nullptr;
    SetExceptionReporter(nullptr);
    TForm::SetHost(nullptr);
    m_handle.reset();
    if (m_oleInitialized) OleUninitialize();
}

bool TApplication::HasTaskbarButton(const TForm& form) const {
    return MainFormOnTaskBar && &form == m_mainForm;
}

HWND TApplication::OwnerWindow(const TForm& form) {
    return &form == m_mainForm && !MainFormOnTaskBar ? Handle() : nullptr;
}

// Closing the main form ends the message loop.
void TApplication::FormClosed(TForm& form) {
    if (&form == m_mainForm) Terminate();
}

void TApplication::ComponentRemoved(TComponent* component) noexcept {
    if (component == m_mainForm) m_mainForm = nullptr;
}

void TApplication::Initialize() {
    // The shell's folders, context menus and drag and drop want an OLE apartment on the main thread.
    if (!m_oleInitialized) {
        HRESULT hr = OleInitialize(nullptr);
        CheckHResult(hr, L"Starting COM");
        m_oleInitialized = true;
    }
    INITCOMMONCONTROLSEX controls{sizeof(controls),
                                  ICC_WIN95_CLASSES | ICC_USEREX_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    // Before any edit control shows a text: under Wine some texts would kill the process.
    edit_shaping_guard::Install();
}

HWND TApplication::Handle() {
    if (!m_handle) {
        m_handle.reset(CreateWindowExW(0, L"STATIC", Title.c_str(), WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                       GetModuleHandleW(nullptr), nullptr));
    }
    return m_handle.get();
}

int TApplication::StartupShowCommand() {
    STARTUPINFOW startup{sizeof(startup)};
    GetStartupInfoW(&startup);
    return (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWNORMAL;
}

void TApplication::Run() {
    if (!m_mainForm) return;
    int show = StartupShowCommand();
    switch (show) {
    case SW_SHOWMAXIMIZED:
    case SW_SHOWMINNOACTIVE:
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        break;
    case SW_HIDE:
    case SW_SHOWDEFAULT:
        show = SW_SHOWNORMAL;
        break;
    default:
        show = SW_SHOWNORMAL;
        break;
    }
    try {
        m_mainForm->Show(show);
    } catch (...) {
        HandleException(m_mainForm);
    }
    MSG message;
    while (!m_terminated) {
        BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0 || got == -1) break;
        DispatchOne(message);
    }
    m_terminated = true;
}

void TApplication::ProcessMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            m_terminated = true;
            break;
        }
        DispatchOne(message);
    }
}

void TApplication::DispatchOne(MSG& message) {
    if (IsDialogKey(message) || IsShortcut(message)) return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

bool TApplication::IsShortcut(const MSG& message) {
    switch (message.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_XBUTTONUP:
        break;
    default:
        return false;
    }
    TWinControl* control = TWinControl::FindControl(message.hwnd);
    try {
        for (; control; control = control->Parent())
            if (control->HandleShortcut(message)) return true;
    } catch (...) {
        HandleException(control);
        return true;
    }
    return false;
}

bool TApplication::IsDialogKey(const MSG& message) {
    if (message.message != WM_KEYDOWN || message.wParam != VK_TAB) return false;
    if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
    TWinControl* focused = TWinControl::FindControl(message.hwnd);
    if (!focused) return false;
    TWinControl* top = focused;
    while (top->Parent()) top = top->Parent();
    if (top == focused && focused->ControlCount() == 0) return false;
    try {
        return top->SelectNext(focused == top ? nullptr : focused, GetKeyState(VK_SHIFT) >= 0);
    } catch (...) {
        HandleException(focused);
        return true;
    }
}

void TApplication::Terminate() {
    if (!m_terminated) PostQuitMessage(0);
    m_terminated = true;
}

void TApplication::HandleException(TObject* sender) {
    std::wstring message = CurrentExceptionMessage();
    if (OnException) {
        OnException(sender, message);
        return;
    }
    ShowException(message);
}

namespace {
// The message in lines a message box shows within 640 pixels at 96 DPI and within the screen's height,
// measured in the font the box draws it with.
std::wstring FitForMessageBox(const std::wstring& message) {
    NONCLIENTMETRICSW metrics{sizeof(metrics)};
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) return message;
    handles::unique_hfont font(CreateFontIndirectW(&metrics.lfMessageFont));
    // A context of the screen's, for measuring only.
    handles::unique_hdc screen(CreateCompatibleDC(nullptr));
    if (!screen) return message;
    handles::selected_object chosen(screen.get(), font ? font.get() : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW text{};
    GetTextMetricsW(screen.get(), &text);
    const int dpi = GetDeviceCaps(screen.get(), LOGPIXELSY);
    auto width = [&](const std::wstring& line) {
        SIZE size{};
        GetTextExtentPoint32W(screen.get(), line.c_str(), int(line.size()), &size);
        return int(size.cx);
    };
    // Wine's box counts its lines as if its text were some 270 pixels wide at 96 DPI (its text control's
    // width), breaking inside a word that is wider, and then shows them as wide as the widest: lines of
    // 280 pixels and more made a box twice as tall as its text, off the screen (measured: 260 pixels
    // were counted once). Lines of 256 pixels are counted as they are shown.
    const int lineHeight = std::max(1, int(text.tmHeight + text.tmExternalLeading));
    RECT work{0, 0, 0, GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Half the screen's height is as many lines as anyone reads in a box.
    const int lines = std::max(3, int(work.bottom - work.top) / 2 / lineHeight);
    return FitMessage(message, width, MulDiv(256, dpi, 96), size_t(lines));
}
} // namespace

void TApplication::ShowException(const std::wstring& message) {
    HWND owner = nullptr;
    if (m_mainForm && m_mainForm->HandleAllocated() && IsWindowVisible(m_mainForm->Handle()))
        owner = m_mainForm->Handle();
    // The box takes the focus; once it is read, the keys go on to the pane whose failure it told of,
    // wherever the system would put them.
    HWND focus = GetFocus();
    MessageBoxW(owner, FitForMessageBox(message).c_str(), Title.c_str(),
                MB_OK | MB_ICONERROR | (owner ? 0 : MB_TASKMODAL));
    if (focus && focus != GetFocus() && IsWindowVisible(focus) && IsWindowEnabled(focus)) ::SetFocus(focus);
}
