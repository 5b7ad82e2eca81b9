// The merge of a node's folders read again with the nodes it has, without a window or a shell: items
// are names, the folder's order ignores case (as the shell's CompareIDs does), and the very same item is
// the same name in the same case, so that two items can share one name as they do under Wine.
#include "tree/node_merge.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <string>
#include <vector>

namespace {

int CompareIgnoringCase(const std::wstring& a, const std::wstring& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        wchar_t x = wchar_t(std::towlower(a[i])), y = wchar_t(std::towlower(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

NodeMerge Merge(const std::vector<std::wstring>& before, const std::vector<std::wstring>& now) {
    return MergeNodes(before, now, CompareIgnoringCase,
                      [](const std::wstring& a, const std::wstring& b) { return a == b; });
}

TEST(NodeMerge, KeepsTheNodesOfFoldersStillThereAndTellsWhatGoesAndWhatIsNew) {
    struct Case {
        const char* what;
        std::vector<std::wstring> before, now;
        std::vector<int> kept;
        std::vector<size_t> gone;
        bool reorder;
        bool outOfOrder = false; // only a node renamed stands out of the folder's order
    };
    const Case cases[] = {
        {"nothing changed", {L"a", L"b", L"c"}, {L"a", L"b", L"c"}, {0, 1, 2}, {}, false},
        {"one folder new", {L"a", L"c"}, {L"a", L"b", L"c"}, {0, -1, 1}, {}, true},
        {"one folder gone", {L"a", L"b", L"c"}, {L"a", L"c"}, {0, 2}, {1}, false},
        {"the first and the last gone", {L"a", L"b", L"c"}, {L"b"}, {1}, {0, 2}, false},
        {"every folder gone", {L"a", L"b"}, {}, {}, {0, 1}, false},
        {"the first read", {}, {L"a", L"b"}, {-1, -1}, {}, true},
        {"a node out of the folder's order (renamed)",
         {L"b", L"z", L"c"},
         {L"b", L"c", L"z"},
         {0, 2, 1},
         {},
         true,
         true},
        // Wine's one name with two identifier lists: the name is the same, the item another.
        {"another item under the same name", {L"a", L"b"}, {L"a", L"B"}, {0, -1}, {1}, true},
        {"two items of one name, both kept", {L"a", L"x", L"X"}, {L"a", L"x", L"X"}, {0, 1, 2}, {}, false},
        // In the other order the pass meets each under the other's name: both are made anew.
        {"two items of one name, the other way round", {L"X", L"x"}, {L"x", L"X"}, {-1, -1}, {0, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const NodeMerge merge = Merge(c.before, c.now);
        EXPECT_EQ(merge.kept, c.kept);
        EXPECT_EQ(merge.gone, c.gone);
        EXPECT_EQ(merge.reorder, c.reorder);
        EXPECT_EQ(merge.outOfOrder, c.outOfOrder);
        // Every node before is kept once or goes.
        std::vector<int> seen(c.before.size(), 0);
        for (int k : merge.kept)
            if (k >= 0) ++seen[size_t(k)];
        for (size_t g : merge.gone) ++seen[g];
        EXPECT_EQ(seen, std::vector<int>(c.before.size(), 1));
    }
}

} // namespace
