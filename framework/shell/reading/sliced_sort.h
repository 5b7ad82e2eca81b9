// A merge sort that runs a little at a time: each Step works until its deadline and can be resumed, so
// sorting a folder of 100,000 items never keeps the window from answering for long.
#pragma once

#include "reading/page_memory.h"
#include "reading/slice_pump.h"

#include <cstdint>
#include <functional>
#include <vector>

class SlicedSort {
public:
    using Less = std::function<bool(uint32_t, uint32_t)>;

    // Sorts the indexes 0..count-1 with less (a stable sort).
    void Start(uint32_t count, Less less);
    // Works until deadline (a SliceClockMs value); true once the order is complete.
    bool Step(double deadline);
    const PageVector<uint32_t>& Order() const noexcept { return *m_source; }

private:
    static constexpr uint32_t kRun = 32;
    Less m_less;
    PageVector<uint32_t> m_a, m_b;
    PageVector<uint32_t>* m_source = &m_a;
    PageVector<uint32_t>* m_target = &m_b;
    uint32_t m_count = 0;
    uint32_t m_width = 0; // 0 while the first short runs are being sorted
    uint32_t m_low = 0, m_left = 0, m_right = 0, m_out = 0;
    bool m_inMerge = false;
};
