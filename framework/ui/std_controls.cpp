/*
 * Wraps the system's STATIC, BUTTON and progress bar classes as framework controls. Each setter
 * stores its value first and touches the window only when one exists. HandleCreated then gives a
 * newly made window what was set before it, so values may be set before or after the window is
 * created.
 */
#include "std_controls.h"

#include "error.h"

#include <algorithm>

// ---- TLabel ----

TLabel::TLabel(TComponent* owner, DWORD ellipsis) : TWinControl(owner), m_ellipsis(ellipsis) {
    // A label takes no keyboard focus, so Tab passes over it.
    SetTabStop(false);
}

void TLabel::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    params.WindowClass = L"STATIC";
    // One line that does not wrap: Wine ends the process on a word break in a line it shortens with an
    // ellipsis (tests/wine/draw_text_path_ellipsis.cpp). No prefix: a name with an "&" shows as it is.
    params.Style |= SS_LEFTNOWORDWRAP | SS_NOPREFIX | m_ellipsis;
}

void TLabel::HandleCreated() { SetWindowTextW(Handle(), m_caption.c_str()); }

void TLabel::SetCaption(const std::wstring& caption) {
    if (caption == m_caption) return;
    m_caption = caption;
    if (HandleAllocated()) SetWindowTextW(Handle(), m_caption.c_str());
}

// ---- TButton ----

TButton::TButton(TComponent* owner) : TWinControl(owner) {}

void TButton::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    params.WindowClass = L"BUTTON";
    // A button disabled before its window exists is created disabled.
    params.Style |= BS_PUSHBUTTON | (m_enabled ? 0 : WS_DISABLED);
}

void TButton::HandleCreated() { SetWindowTextW(Handle(), m_caption.c_str()); }

void TButton::SetCaption(const std::wstring& caption) {
    if (caption == m_caption) return;
    m_caption = caption;
    if (HandleAllocated()) SetWindowTextW(Handle(), m_caption.c_str());
}

void TButton::SetEnabled(bool enabled) {
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    if (HandleAllocated()) EnableWindow(Handle(), enabled);
}

void TButton::Click() {
    // BM_CLICK comes back through the window as BN_CLICKED to Command, so OnClick runs as for a
    // real click. Without a window, nothing happens.
    if (HandleAllocated()) SendMessageW(Handle(), BM_CLICK, 0, 0);
}

bool TButton::Command(WORD code, LRESULT& result) {
    // Any other notification is left unhandled.
    if (code != BN_CLICKED) return false;
    if (OnClick) OnClick(this);
    result = 0;
    return true;
}

// ---- TProgressBar ----

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner) { SetTabStop(false); }

void TProgressBar::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    params.WindowClass = PROGRESS_CLASSW;
}

void TProgressBar::HandleCreated() {
    // The range is set before the position; otherwise the stored position would be held to the
    // control's default range.
    SendMessageW(Handle(), PBM_SETRANGE32, 0, 1000);
    SendMessageW(Handle(), PBM_SETPOS, WPARAM(m_position), 0);
}

void TProgressBar::SetPosition(int permille) {
    // For example, 1200 becomes 1000 and -5 becomes 0 before the comparison, so a value that is
    // unchanged after clamping costs no call.
    permille = std::clamp(permille, 0, 1000);
    if (permille == m_position) return;
    m_position = permille;
    if (HandleAllocated()) SendMessageW(Handle(), PBM_SETPOS, WPARAM(m_position), 0);
}
