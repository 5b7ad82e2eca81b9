/*
 * Maps points on the strip to tab indexes as drop keys and a tab's folder to its drop target.
 * Resting on a tab starts a one-shot timer that shows it, and a drop passes the changed folders
 * back to the tabs.
 */
#include "tabs/tabs_drag_drop.h"

#include "core/shell_folder.h"
#include "tabs/shell_tabs.h"

namespace {
const UINT_PTR kShowTimer = 0x7D11;
} // namespace

TabsDragDrop::TabsDragDrop(TShellTabs& tabs) : PaneDragDrop(tabs), m_tabs(tabs) {}

// Kills any pending show timer.
TabsDragDrop::~TabsDragDrop() { HoverEnded(); }

intptr_t TabsDragDrop::PlaceKeyAt(POINT client) {
    const int index = m_tabs.TabAt(client);
    return index >= 0 ? intptr_t(index) : kNowhere;
}

DropPlace TabsDragDrop::PlaceOf(intptr_t key) {
    DropPlace place;
    if (key < 0 || size_t(key) >= m_tabs.Count()) return place;
    place.folder = m_tabs.FolderOf(size_t(key));
    // A tab with no folder yet gives a place with no target.
    if (!place.folder) return place;
    std::unique_ptr<TShellFolder> folder = TShellFolder::FromPidl(place.folder);
    place.target = TargetOf(*folder, true);
    return place;
}

void TabsDragDrop::Mark(intptr_t key, bool on) {
    if (key >= 0) m_tabs.HighlightTab(int(key), on);
}

void TabsDragDrop::Hovering(intptr_t key, POINT) {
    HWND window = Window();
    // Moving within the same tab keeps the running timer rather than restarting it.
    if (!window || key == m_hovered) return;
    m_hovered = key;
    KillTimer(window, kShowTimer);
    if (key != kNowhere) SetTimer(window, kShowTimer, kShowAfterMs, nullptr);
}

void TabsDragDrop::HoverEnded() {
    if (HWND window = Window()) KillTimer(window, kShowTimer);
    m_hovered = kNowhere;
}

bool TabsDragDrop::TimerFired(UINT_PTR id) {
    if (id != kShowTimer) return false;
    KillTimer(Window(), kShowTimer);
    // The index is checked again, since tabs may have closed while the timer ran.
    if (m_hovered >= 0 && size_t(m_hovered) < m_tabs.Count()) m_tabs.ShowTab(size_t(m_hovered));
    return true;
}

void TabsDragDrop::Dropped(const std::vector<AbsolutePidl>& folders) { m_tabs.FoldersChanged(folders); }
