#include "tab_strip.h"

#include <commctrl.h>
#include <windowsx.h>

#include <cstdlib>
#include <utility>

TTabStrip::TTabStrip(TComponent* owner) : TWinControl(owner) {
    // The tabs are reached by their keys and the mouse; the Tab key goes between the panes only.
    SetTabStop(false);
}

void TTabStrip::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    params.WindowClass = WC_TABCONTROLW;
    params.Style |= TCS_TOOLTIPS | TCS_FOCUSNEVER | TCS_SINGLELINE | WS_CLIPCHILDREN;
}

void TTabStrip::HandleCreated() { FillWindow(); }

void TTabStrip::FillWindow() {
    HWND window = Handle();
    TabCtrl_DeleteAllItems(window);
    for (size_t i = 0; i < m_texts.size(); ++i) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<wchar_t*>(m_texts[i].c_str());
        TabCtrl_InsertItem(window, int(i), &item);
    }
    if (m_index >= 0) TabCtrl_SetCurSel(window, m_index);
    FitHeight();
    PlaceTips();
}

// Wine's tab control makes the tooltip of TCS_TOOLTIPS but gives it no tool for its tabs, so no tab ever
// showed one (tests/wine/tab_control_tooltips.cpp): where the control has put none of its own, each tab
// gets one here, which asks the strip for its text.
void TTabStrip::PlaceTips() {
    HWND tip = TabCtrl_GetToolTips(Handle());
    if (!tip) return;
    for (int i = 0; i < m_ownTips; ++i) {
        TTTOOLINFOW tool{sizeof(tool)};
        tool.hwnd = Handle();
        tool.uId = UINT_PTR(i);
        SendMessageW(tip, TTM_DELTOOLW, 0, LPARAM(&tool));
    }
    m_ownTips = 0;
    if (SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0) > 0) return;
    for (int i = 0; i < TabCount(); ++i) {
        TTTOOLINFOW tool{sizeof(tool)};
        tool.hwnd = Handle();
        tool.uId = UINT_PTR(i);
        tool.rect = TabRect(i);
        tool.lpszText = LPSTR_TEXTCALLBACKW;
        if (SendMessageW(tip, TTM_ADDTOOLW, 0, LPARAM(&tool))) m_ownTips = i + 1;
    }
}

// As tall as the row of tabs and the line beneath it: the page a tab control has below is not shown.
// The tab's place is read whatever the call says: Wine's says FALSE while the strip has no width yet,
// for a tab it does not show, though it gives the tab's place.
void TTabStrip::FitHeight() {
    RECT tab{};
    if (!HandleAllocated() || TabCount() == 0) return;
    TabCtrl_GetItemRect(Handle(), 0, &tab);
    if (tab.bottom <= 0) return;
    const int height = int(tab.bottom) + MulDiv(3, CurrentPPI(), 96);
    if (height != Height()) SetHeight(height);
}

void TTabStrip::SetTabs(const std::vector<std::wstring>& texts) {
    if (texts == m_texts) return;
    m_texts = texts;
    if (m_index >= int(m_texts.size())) m_index = int(m_texts.size()) - 1;
    m_pressed = -1;
    m_dragging = false;
    if (HandleAllocated()) FillWindow();
}

void TTabStrip::SetTabIndex(int index) {
    m_index = index;
    if (HandleAllocated()) TabCtrl_SetCurSel(Handle(), index);
}

int TTabStrip::TabAt(POINT client) const {
    if (!HandleAllocated()) return -1;
    TCHITTESTINFO hit{client, 0};
    return int(SendMessageW(Handle(), TCM_HITTEST, 0, LPARAM(&hit)));
}

RECT TTabStrip::TabRect(int index) const {
    RECT r{};
    if (HandleAllocated()) TabCtrl_GetItemRect(Handle(), index, &r);
    return r;
}

void TTabStrip::BoundsChanged() {
    TWinControl::BoundsChanged();
    // The tabs' places are known once the strip has its width.
    if (HandleAllocated() && Width() != m_placedWidth) {
        m_placedWidth = Width();
        FitHeight();
        PlaceTips();
    }
}

void TTabStrip::HighlightTab(int index, bool on) {
    if (HandleAllocated() && index >= 0) TabCtrl_HighlightItem(Handle(), index, on);
}

bool TTabStrip::Notify(NMHDR& header, LRESULT& result) {
    if (header.code == TCN_SELCHANGE) {
        m_index = TabCtrl_GetCurSel(Handle());
        if (OnTabChosen) OnTabChosen(m_index);
        result = 0;
        return true;
    }
    return TipText(header);
}

bool TTabStrip::TipText(NMHDR& header) {
    if (header.code != TTN_GETDISPINFOW || !HandleAllocated() ||
        header.hwndFrom != TabCtrl_GetToolTips(Handle()))
        return false;
    auto& info = reinterpret_cast<NMTTDISPINFOW&>(header);
    const int index = int(header.idFrom);
    m_tip = OnTabTip && index >= 0 && index < TabCount() ? OnTabTip(index) : std::wstring();
    info.lpszText = const_cast<wchar_t*>(m_tip.c_str());
    info.hinst = nullptr;
    return true;
}

LRESULT TTabStrip::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_NOTIFY: {
        // The tooltip of the tabs tells the tab control itself, or its parent, which hands it here.
        LRESULT result = 0;
        if (TipText(*reinterpret_cast<NMHDR*>(lParam))) return result;
        break;
    }
    case WM_MBUTTONUP: {
        const int index = TabAt(at);
        if (index >= 0 && OnTabMiddleClick) OnTabMiddleClick(index);
        return 0;
    }
    case WM_LBUTTONDOWN:
        m_pressed = TabAt(at);
        m_pressedAt = at;
        m_dragging = false;
        break;
    case WM_MOUSEMOVE: {
        if (m_pressed < 0 || !(wParam & MK_LBUTTON)) break;
        if (!m_dragging) {
            if (std::abs(at.x - m_pressedAt.x) < GetSystemMetrics(SM_CXDRAG)) break;
            m_dragging = true;
            SetCapture(Handle());
        }
        // Over another tab, the one dragged takes its place once the pointer would be over it there:
        // a narrow tab dragged onto a wide one would otherwise be swapped back at the next move.
        const RECT dragged = TabRect(m_pressed);
        const int over = TabAt({at.x, dragged.top + 1});
        const RECT target = TabRect(over);
        const int width = int(dragged.right - dragged.left);
        if (over >= 0 && over != m_pressed &&
            (over > m_pressed ? at.x >= target.right - width : at.x < target.left + width)) {
            const int from = m_pressed;
            std::wstring text = m_texts[size_t(from)];
            m_texts.erase(m_texts.begin() + from);
            m_texts.insert(m_texts.begin() + over, std::move(text));
            if (m_index == from) m_index = over;
            else if (from < m_index && over >= m_index) --m_index;
            else if (from > m_index && over <= m_index) ++m_index;
            m_pressed = over;
            FillWindow();
            if (OnTabMoved) OnTabMoved(from, over);
        }
        return 0;
    }
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        m_pressed = -1;
        if (std::exchange(m_dragging, false) && message == WM_LBUTTONUP) {
            ReleaseCapture();
            return 0;
        }
        break;
    default:
        break;
    }
    return TWinControl::WndProc(message, wParam, lParam);
}
