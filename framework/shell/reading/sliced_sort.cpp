/*
 * A bottom-up merge sort of indexes over two buffers that swap roles after each pass: runs of kRun
 * are first sorted in place, then merged in widths doubling from kRun. Every loop position is kept
 * in members, so Step can stop at its deadline and resume where it left off.
 */
#include "reading/sliced_sort.h"

#include <algorithm>

void SlicedSort::Start(uint32_t count, Less less) {
    m_less = std::move(less);
    m_count = count;
    m_a.resize(count);
    for (uint32_t i = 0; i < count; ++i) m_a[i] = i;
    m_b.assign(count, 0);
    m_source = &m_a;
    m_target = &m_b;
    m_width = 0;
    m_low = 0;
    m_inMerge = false;
}

bool SlicedSort::Step(double deadline) {
    PageVector<uint32_t>& a = *m_source;
    // Short runs first, each sorted whole.
    while (m_width == 0) {
        if (m_low >= m_count) {
            m_width = kRun;
            m_low = 0;
            break;
        }
        uint32_t high = std::min(m_count, m_low + kRun);
        std::stable_sort(a.begin() + m_low, a.begin() + high, m_less);
        m_low = high;
        // Checked once per run, so a slice may overrun its deadline by one run's sort.
        if (SliceClockMs() >= deadline) return false;
    }
    unsigned sinceCheck = 0;
    while (m_width < m_count) {
        PageVector<uint32_t>& from = *m_source;
        PageVector<uint32_t>& to = *m_target;
        if (!m_inMerge) {
            if (m_low >= m_count) {
                // A pass has ended and the merged buffer becomes the source; for 100 items, passes
                // run at widths 32 and 64, and at 128 the loop ends.
                std::swap(m_source, m_target);
                m_width *= 2;
                m_low = 0;
                continue;
            }
            m_left = m_low;
            m_right = std::min(m_count, m_low + m_width);
            m_out = m_low;
            m_inMerge = true;
        }
        uint32_t middle = std::min(m_count, m_low + m_width);
        uint32_t high = std::min(m_count, m_low + 2 * m_width);
        while (m_left < middle && m_right < high) {
            // Ties keep the left run's item first, so the sort is stable.
            if (m_less(from[m_right], from[m_left])) to[m_out++] = from[m_right++];
            else to[m_out++] = from[m_left++];
            // Reading the clock on every move would cost more than the merge, so it is read every
            // 512 moves.
            if (++sinceCheck == 512) {
                sinceCheck = 0;
                if (SliceClockMs() >= deadline) return false;
            }
        }
        while (m_left < middle) to[m_out++] = from[m_left++];
        while (m_right < high) to[m_out++] = from[m_right++];
        m_inMerge = false;
        m_low = high;
    }
    return true;
}
