// The sort that runs a little at a time: however its deadlines cut it (before it starts, between runs,
// in the middle of a merge), once resumed to the end it gives the order std::stable_sort gives, equal
// keys kept in their first order.
#include "reading/sliced_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

namespace {

// Keys with many repeats (so stability shows), in an order that is neither sorted nor reversed.
std::vector<int> KeysFor(uint32_t count, int distinct) {
    std::vector<int> keys(count);
    uint32_t state = 12345;
    for (int& key : keys) {
        state = state * 1103515245u + 12345u;
        key = int((state >> 16) % uint32_t(distinct));
    }
    return keys;
}

std::vector<uint32_t> StableOrder(const std::vector<int>& keys) {
    std::vector<uint32_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
    return order;
}

struct Sorted {
    std::vector<uint32_t> order;
    int steps = 0;               // Step calls until it was done
    bool cutInLastMerge = false; // a Step that was not the last compared items of the two halves
};

// Runs the sort with a deadline that passes after `budget` comparisons in each Step at the latest: the
// comparison that uses up the budget waits for the clock to reach the deadline (a fifth of a
// millisecond away), so the sort finds it passed at its next look, wherever it is then. A budget of 0
// gives a deadline already past when Step starts.
Sorted SortInSlices(const std::vector<int>& keys, int budget) {
    Sorted result;
    const uint32_t count = uint32_t(keys.size());
    double deadline = 0;
    int comparisons = 0;
    bool farApart = false;
    SlicedSort sort;
    sort.Start(count, [&](uint32_t a, uint32_t b) {
        // Items this far apart, from the two halves, meet only in the last two merge passes, whatever
        // the length of the runs sorted first.
        farApart |= (a < count / 2) != (b < count / 2) && (a > b ? a - b : b - a) > count / 2;
        if (++comparisons == budget)
            while (SliceClockMs() < deadline) {}
        return keys[a] < keys[b];
    });
    for (;;) {
        comparisons = 0;
        farApart = false;
        deadline = budget == 0 ? 0 : SliceClockMs() + 0.2;
        ++result.steps;
        if (sort.Step(deadline)) break;
        result.cutInLastMerge |= farApart;
        // However it is cut, each Step makes some headway: a sort that never ends fails here.
        if (result.steps > int(count) * 64 + 64) {
            ADD_FAILURE() << "no end after " << result.steps << " steps";
            break;
        }
    }
    result.order.assign(sort.Order().begin(), sort.Order().end());
    return result;
}

TEST(SlicedSort, ResumedWhereverItsDeadlineCutsItGivesTheStableOrder) {
    struct Size {
        uint32_t count;
        int distinct; // keys
    };
    const Size sizes[] = {{0, 1},  {1, 1},   {2, 2},       {2, 1},    {31, 5},    {33, 3},
                          {97, 7}, {512, 9}, {1024, 1000}, {1025, 4}, {4096, 50}, {5003, 2}};
    const int budgets[] = {0, 1, 7, 100, 1000};
    for (const Size& size : sizes) {
        const std::vector<int> keys = KeysFor(size.count, size.distinct);
        const std::vector<uint32_t> expected = StableOrder(keys);
        bool cutInLastMerge = false;
        for (int budget : budgets) {
            SCOPED_TRACE(std::to_string(size.count) + " items of " + std::to_string(size.distinct) +
                         " keys, a deadline after " + std::to_string(budget) + " comparisons");
            Sorted sorted = SortInSlices(keys, budget);
            EXPECT_EQ(sorted.order, expected);
            cutInLastMerge |= sorted.cutInLastMerge;
        }
        // So many items take the last merges hundreds of comparisons: some deadline must fall in them,
        // or this table never resumes a merge half done.
        if (size.count >= 1024) {
            EXPECT_TRUE(cutInLastMerge) << size.count << " items: never cut in a last merge";
        }
    }
}

// A sort started again forgets the one before, even one cut short.
TEST(SlicedSort, StartedAgainSortsOnlyTheNewItems) {
    const std::vector<int> first = KeysFor(3000, 10), second = KeysFor(700, 3);
    SlicedSort sort;
    sort.Start(uint32_t(first.size()), [&](uint32_t a, uint32_t b) { return first[a] < first[b]; });
    EXPECT_FALSE(sort.Step(0));
    sort.Start(uint32_t(second.size()), [&](uint32_t a, uint32_t b) { return second[a] < second[b]; });
    int steps = 0;
    while (!sort.Step(0)) ASSERT_LT(++steps, 100000);
    EXPECT_EQ(std::vector<uint32_t>(sort.Order().begin(), sort.Order().end()), StableOrder(second));
}

} // namespace
