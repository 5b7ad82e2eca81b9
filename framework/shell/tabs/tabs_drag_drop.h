// What is dragged over the tabs: a tab takes a drop into its folder, and a tab the pointer rests on is
// shown after a moment, so that the items can be dropped into its list or its tree instead. The timer
// comes to the strip's window procedure, which hands it here. It knows the tabs only by their public face.
#pragma once

#include "dragdrop/shell_drag_drop.h"

class TShellTabs;

class TabsDragDrop final : public PaneDragDrop {
public:
    // How long the pointer rests on a tab before it is shown.
    static constexpr UINT kShowAfterMs = 500;

    explicit TabsDragDrop(TShellTabs& tabs);
    ~TabsDragDrop() override;
    // WM_TIMER: true when the timer was the drag's.
    bool TimerFired(UINT_PTR id);

private:
    intptr_t PlaceKeyAt(POINT client) override;
    DropPlace PlaceOf(intptr_t key) override;
    void Mark(intptr_t key, bool on) override;
    void Hovering(intptr_t key, POINT client) override;
    void HoverEnded() override;
    void Dropped(const std::vector<AbsolutePidl>& folders) override;

    TShellTabs& m_tabs;
    intptr_t m_hovered = kNowhere;
};
