// The places the panes have been, whichever pane made each move, oldest first: a new move after going
// back drops the places ahead, as browsers do. A place that is no longer there is skipped, and dropped,
// when the user moves back or forward over it. Whether a place is still there is asked of a check that
// the history is given (the shell's, in the program).
#pragma once

#include "core/pidl.h"

#include <cstddef>
#include <functional>
#include <vector>

class History {
public:
    using StillThere = std::function<bool(const AbsolutePidl& place)>;
    static constexpr size_t kLength = 100;

    explicit History(StillThere stillThere) : m_stillThere(std::move(stillThere)) {}

    // A move to `place`; the same place twice in a row is one visit.
    void Record(const AbsolutePidl& place);
    bool CanGoBack() const noexcept { return m_index > 0; }
    bool CanGoForward() const noexcept { return m_index + 1 < m_places.size(); }
    // Where the panes are now (null before the first move).
    const AbsolutePidl* Current() const noexcept { return m_places.empty() ? nullptr : &m_places[m_index]; }

    // What came of a move back (step -1) or forward (+1): the place reached, which is current now, if any
    // is left that way; and the first place skipped because it is gone, if one was.
    struct Move {
        bool moved = false;
        AbsolutePidl place;
        AbsolutePidl firstGone;
    };
    Move Step(int step);

    // The places, oldest first, for tests.
    const std::vector<AbsolutePidl>& Places() const noexcept { return m_places; }

private:
    StillThere m_stillThere;
    std::vector<AbsolutePidl> m_places;
    size_t m_index = 0;
};
