// A node's folders read again, against the nodes it has: which nodes stay (open, selected, with their
// own children), which go, and which folders are new, computed apart from the window and then applied
// to it by the tree. Both lists are put in the folder's order (a node renamed may stand out of it), so
// one pass matches them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <vector>

struct NodeMerge {
    // For each folder read now, in the folder's order: the node before that goes on showing it (its
    // index among the nodes before), or -1 for a new node.
    std::vector<int> kept;
    // The nodes before that show a folder no longer there, or another item of the same name.
    std::vector<size_t> gone;
    // Whether the nodes before stood out of the folder's order (a node renamed, say): the window's order
    // of the children must then be set again.
    bool outOfOrder = false;
    // Whether any node is new or stood out of order.
    bool reorder = false;
};

// before: what the nodes show, in the window's order; now: the folders read, in the folder's order.
// compare(a, b): the folder's name order (negative, zero, positive); same(a, b): the very same item (two
// items can share a name: under Wine two non-ASCII names of one length compare equal).
template <class Item, class Compare, class Same>
NodeMerge MergeNodes(const std::vector<Item>& before, const std::vector<Item>& now, Compare compare,
                     Same same) {
    NodeMerge merge;
    std::vector<size_t> order(before.size());
    std::iota(order.begin(), order.end(), size_t(0));
    auto less = [&](size_t a, size_t b) { return compare(before[a], before[b]) < 0; };
    merge.outOfOrder = merge.reorder = !std::is_sorted(order.begin(), order.end(), less);
    if (merge.outOfOrder) std::stable_sort(order.begin(), order.end(), less);
    size_t old = 0;
    for (const Item& item : now) {
        int compared = 1;
        while (old < order.size() && (compared = compare(before[order[old]], item)) < 0)
            merge.gone.push_back(order[old++]);
        if (old < order.size() && compared == 0 && same(before[order[old]], item)) {
            merge.kept.push_back(int(order[old++]));
            continue;
        }
        if (old < order.size() && compared == 0) merge.gone.push_back(order[old++]);
        merge.kept.push_back(-1);
        merge.reorder = true;
    }
    while (old < order.size()) merge.gone.push_back(order[old++]);
    return merge;
}
