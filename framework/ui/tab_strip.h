// A row of tabs, the common controls' tab control showing its tabs alone (no page below them): a click
// chooses a tab, a middle click asks for one to close, a tab dragged along the row moves there, and a
// tab's tooltip is asked for when it is to show. What the tabs stand for is the owner's business: it is
// told through the events, and sets the texts.
#pragma once

#include "control.h"

#include <functional>
#include <string>
#include <vector>

class TTabStrip : public TWinControl {
public:
    explicit TTabStrip(TComponent* owner);
    std::wstring ClassName() const override { return L"TTabStrip"; }

    int TabCount() const noexcept { return int(m_texts.size()); }
    const std::wstring& TabText(int index) const { return m_texts.at(size_t(index)); }
    // The tabs' texts, in order: the strip shows these from now on.
    void SetTabs(const std::vector<std::wstring>& texts);
    // The tab shown as chosen (-1: none). Setting it tells no one.
    int TabIndex() const noexcept { return m_index; }
    void SetTabIndex(int index);
    // The tab under a point of the client area, or -1.
    int TabAt(POINT client) const;
    // A tab's rectangle in the client area (empty without a window).
    RECT TabRect(int index) const;
    // Lights a tab up, as something dragged over it (or not).
    void HighlightTab(int index, bool on);

    // The user chose a tab by a click.
    std::function<void(int index)> OnTabChosen;
    // A middle click on a tab.
    std::function<void(int index)> OnTabMiddleClick;
    // A tab was dragged to another place: the strip shows it there already.
    std::function<void(int from, int to)> OnTabMoved;
    // A tab's tooltip.
    std::function<std::wstring(int index)> OnTabTip;

protected:
    void CreateParams(TCreateParams& params) override;
    void HandleCreated() override;
    bool Notify(NMHDR& header, LRESULT& result) override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void BoundsChanged() override;

private:
    void FillWindow();
    void FitHeight();
    void PlaceTips();
    bool TipText(NMHDR& header);

    std::vector<std::wstring> m_texts;
    int m_index = -1;
    // A tab pressed with the left button, and whether it is being dragged along the strip.
    int m_pressed = -1;
    POINT m_pressedAt{};
    bool m_dragging = false;
    std::wstring m_tip; // the text the tooltip shows, while it shows it
    int m_ownTips = 0;  // the tools of our own the tooltip holds, for the first tabs
    int m_placedWidth = -1;
};
