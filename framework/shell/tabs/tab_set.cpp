/*
 * Keeps the tabs in a vector, with the index of the one shown and a list of closed tabs capped at
 * kClosedKept. Each change of the tab shown is bracketed by two TradePlaces calls, so the
 * navigator holds the shown tab's places and every other tab holds its own. Open and Move shift
 * m_shown so that the same tab stays shown.
 */
#include "tabs/tab_set.h"

#include "list/list_model.h"
#include "navigation/navigator.h"

#include <algorithm>
#include <stdexcept>

TabSet::TabSet(ShellTab first, Navigator* navigator) : m_navigator(navigator) {
    m_tabs.push_back(std::move(first));
}

void TabSet::TradePlaces() noexcept {
    if (m_navigator) m_navigator->SwapPlaces(m_tabs[m_shown].places);
}

const History& TabSet::PlacesOf(size_t index) const {
    if (index == m_shown && m_navigator) return m_navigator->Places();
    return m_tabs.at(index).places;
}

size_t TabSet::Open(ShellTab tab, size_t at) {
    at = std::min(at, m_tabs.size());
    m_tabs.insert(m_tabs.begin() + ptrdiff_t(at), std::move(tab));
    // A tab inserted at or before the one shown pushes it right: with tab 2 shown, opening at 2
    // makes it 3.
    if (at <= m_shown) ++m_shown;
    return at;
}

void TabSet::Show(size_t index) {
    if (index >= m_tabs.size()) throw std::out_of_range("no such tab");
    if (index == m_shown) return;
    // The first trade gives the old tab its places back; the second, after m_shown changes, lends
    // the new tab's.
    TradePlaces();
    m_shown = index;
    TradePlaces();
}

size_t TabSet::Neighbour(int step) const noexcept {
    const ptrdiff_t count = ptrdiff_t(m_tabs.size());
    // Taking the remainder twice keeps negative steps in range: with 3 tabs, 0 shown and step -1,
    // (-1 % 3 + 3) % 3 = 2.
    return size_t(((ptrdiff_t(m_shown) + step) % count + count) % count);
}

bool TabSet::Close(size_t index) {
    if (m_tabs.size() < 2 || index >= m_tabs.size()) return false;
    const bool shown = index == m_shown;
    if (shown) TradePlaces();
    ShellTab& tab = m_tabs[index];
    // Its rows go with it: a tab opened again reads its folder again, as a new one does.
    tab.model.reset();
    tab.stale = false;
    m_closed.push_back({std::move(tab), index});
    // The oldest closed tab is dropped first.
    if (m_closed.size() > kClosedKept) m_closed.erase(m_closed.begin());
    m_tabs.erase(m_tabs.begin() + ptrdiff_t(index));
    // Closing the shown last of 3 (index 2) leaves size 2 == m_shown, so 1 is shown; closing 0
    // while 1 is shown makes it 0.
    if (index < m_shown || m_shown == m_tabs.size()) --m_shown;
    if (shown) TradePlaces();
    return true;
}

size_t TabSet::Reopen() {
    Closed closed = std::move(m_closed.back());
    m_closed.pop_back();
    // Open clamps the old index to the count now.
    return Open(std::move(closed.tab), closed.index);
}

void TabSet::Move(size_t from, size_t to) {
    if (from >= m_tabs.size() || to >= m_tabs.size() || from == to) return;
    ShellTab moving = std::move(m_tabs[from]);
    m_tabs.erase(m_tabs.begin() + ptrdiff_t(from));
    m_tabs.insert(m_tabs.begin() + ptrdiff_t(to), std::move(moving));
    if (m_shown == from) m_shown = to;
    else if (from < m_shown && to >= m_shown) --m_shown;
    else if (from > m_shown && to <= m_shown) ++m_shown;
}
