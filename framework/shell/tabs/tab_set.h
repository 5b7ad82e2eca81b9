// The window's tabs as a model, apart from any window: each tab's place (its folder, the list's model of
// it, the places visited from it), which one is shown, their order, and the tabs closed, newest last, to
// be opened again. The tab shown lends its places to the navigator while it is shown, so that Back and
// Forward, whichever pane asks, go through that tab's; everything here is worked out and tested without
// a window.
#pragma once

#include "core/pidl.h"
#include "navigation/history.h"

#include <cstddef>
#include <memory>
#include <vector>

class ListModel;
class Navigator;

struct ShellTab {
    AbsolutePidl folder;
    // Null until the tab is first shown: a tab opened behind reads nothing before.
    std::shared_ptr<ListModel> model;
    History places;
    // Folders changed while another tab was shown: its rows are read again when it is shown.
    bool stale = false;
};

class TabSet {
public:
    // How many closed tabs can be opened again.
    static constexpr size_t kClosedKept = 20;

    // The window starts with one tab, whose places are the navigator's already (when there is one).
    explicit TabSet(ShellTab first, Navigator* navigator = nullptr);
    TabSet(const TabSet&) = delete;
    TabSet& operator=(const TabSet&) = delete;
    // The navigator the tab shown lends its places to from now on (null: none); the places it holds now
    // are the tab shown's.
    void SetNavigator(Navigator* navigator) noexcept { m_navigator = navigator; }

    size_t Count() const noexcept { return m_tabs.size(); }
    size_t Shown() const noexcept { return m_shown; }
    ShellTab& At(size_t index) { return m_tabs.at(index); }
    const ShellTab& At(size_t index) const { return m_tabs.at(index); }
    ShellTab& ShownTab() { return m_tabs[m_shown]; }
    // The places a tab has been, oldest first (the tab shown's are in the navigator while it is shown).
    const History& PlacesOf(size_t index) const;

    // A new tab at `at` (at most Count()); the tab shown stays shown. Returns its index.
    size_t Open(ShellTab tab, size_t at);
    // Shows a tab: the navigator gives the places of the tab shown back to it and takes this one's.
    void Show(size_t index);
    // The tab `step` places after (before, when negative) the one shown, round the ends.
    size_t Neighbour(int step) const noexcept;

    // Closes a tab and keeps its folder and places to be opened again. The last tab is not closed
    // (false). When the tab shown closes, the one after it is shown, or the one before when it was last.
    bool Close(size_t index);
    bool CanReopen() const noexcept { return !m_closed.empty(); }
    // The tab closed last, back where it stood (as near as the tabs now allow), not shown; its model
    // was dropped with it. Returns its index. Call only when CanReopen().
    size_t Reopen();

    // Moves a tab to another place in the order; the one shown stays shown.
    void Move(size_t from, size_t to);

private:
    struct Closed {
        ShellTab tab;
        size_t index;
    };
    // Trades the navigator's places with the tab shown's: done in pairs, around a change of the tab shown.
    void TradePlaces() noexcept;

    Navigator* m_navigator = nullptr;
    std::vector<ShellTab> m_tabs;
    size_t m_shown = 0;
    std::vector<Closed> m_closed;
};
