#include "notice_balloon.h"

#include <commctrl.h>

#include <cwctype>

namespace {
const UINT_PTR kToolId = 1;
const UINT_PTR kHideTimer = 1;
// Long enough to read two lines; a notice that matters stays findable in the folder itself.
const UINT kShownForMs = 10000;

TTTOOLINFOW ToolOf(HWND anchor) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    tool.hwnd = anchor;
    tool.uId = kToolId;
    return tool;
}

// The balloon wraps its text only where there is a space: a long path or name would make it as wide as
// the screen. Such a run is broken into lines of its own, so all of it stays readable.
std::wstring Wrapped(const std::wstring& text) {
    const size_t kLongestRun = 48;
    std::wstring wrapped;
    size_t run = 0;
    for (wchar_t c : text) {
        if (std::iswspace(c)) run = 0;
        else if (run++ == kLongestRun) {
            wrapped += L'\n';
            run = 1;
        }
        wrapped += c;
    }
    return wrapped;
}

void CALLBACK HideAfterTimeout(HWND tip, UINT, UINT_PTR timer, DWORD) {
    KillTimer(tip, timer);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    if (SendMessageW(tip, TTM_ENUMTOOLSW, 0, LPARAM(&tool)))
        SendMessageW(tip, TTM_TRACKACTIVATE, FALSE, LPARAM(&tool));
}
} // namespace

// The balloon has no owner window, so that it lives exactly as long as this object: a window owned by
// the form would be destroyed with the form, before the control that holds this.
void NoticeBalloon::Create(HWND anchor) {
    if (m_tip && m_anchor == anchor) return;
    m_tip.reset(CreateWindowExW(
        WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_BALLOON, CW_USEDEFAULT,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
    m_anchor = anchor;
    if (!m_tip) return;
    TTTOOLINFOW tool = ToolOf(anchor);
    tool.lpszText = const_cast<wchar_t*>(L"");
    SendMessageW(m_tip.get(), TTM_ADDTOOLW, 0, LPARAM(&tool));
}

void NoticeBalloon::Show(HWND anchor, const std::wstring& title, const std::wstring& text, int ppi) {
    if (!anchor || !IsWindowVisible(anchor)) return;
    Create(anchor);
    if (!m_tip) return; // a notice that cannot be shown is not worth a failure of its own
    m_title = title;
    m_text = text;
    m_shown = Wrapped(text);
    TTTOOLINFOW tool = ToolOf(anchor);
    SendMessageW(m_tip.get(), TTM_TRACKACTIVATE, FALSE, LPARAM(&tool));
    tool.lpszText = m_shown.data();
    SendMessageW(m_tip.get(), TTM_UPDATETIPTEXTW, 0, LPARAM(&tool));
    SendMessageW(m_tip.get(), TTM_SETTITLEW, TTI_WARNING, LPARAM(m_title.c_str()));
    SendMessageW(m_tip.get(), TTM_SETMAXTIPWIDTH, 0, MulDiv(360, ppi, 96));
    POINT at{MulDiv(24, ppi, 96), MulDiv(8, ppi, 96)};
    ClientToScreen(anchor, &at);
    SendMessageW(m_tip.get(), TTM_TRACKPOSITION, 0, MAKELPARAM(at.x, at.y));
    SendMessageW(m_tip.get(), TTM_TRACKACTIVATE, TRUE, LPARAM(&tool));
    SetTimer(m_tip.get(), kHideTimer, kShownForMs, HideAfterTimeout);
}

void NoticeBalloon::Hide() {
    if (!m_tip) return;
    KillTimer(m_tip.get(), kHideTimer);
    TTTOOLINFOW tool = ToolOf(m_anchor);
    SendMessageW(m_tip.get(), TTM_TRACKACTIVATE, FALSE, LPARAM(&tool));
}

std::wstring NoticeBalloon::Text() const {
    return m_tip && IsWindowVisible(m_tip.get()) ? m_text : std::wstring();
}
