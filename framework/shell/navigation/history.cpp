/*
 * Record drops the places ahead of the index before appending and trims the oldest past kLength;
 * Step erases each gone place it passes.
 */
#include "navigation/history.h"

void History::Record(const AbsolutePidl& place) {
    if (!m_places.empty() && m_places[m_index].Equals(place)) return;
    if (!m_places.empty()) m_places.resize(m_index + 1);
    m_places.push_back(place);
    if (m_places.size() > kLength) m_places.erase(m_places.begin());
    m_index = m_places.size() - 1;
}

History::Move History::Step(int step) {
    Move move;
    size_t at = m_index;
    for (;;) {
        if (step < 0 ? at == 0 : at + 1 >= m_places.size()) return move;
        at = step < 0 ? at - 1 : at + 1;
        if (m_stillThere(m_places[at])) break;
        if (!move.firstGone) move.firstGone = m_places[at];
        // Skipped from now on: it is dropped, and what came after it moves one place down.
        m_places.erase(m_places.begin() + std::ptrdiff_t(at));
        if (m_index > at) --m_index;
        if (step < 0) continue;
        // Forward, the erase moved the next place down to at; stepping back lets the loop reach
        // it.
        --at;
    }
    m_index = at;
    move.moved = true;
    move.place = m_places[at];
    return move;
}
