// The folder tree's own cost of opening a big node, against the platform's tree view alone, in one run:
// the node of folders10000 (10,000 folders and nothing else, made by tools/bench.sh, so that reading
// them weighs little beside adding them) opened whole by ExpandNode, less what reading the same folders
// just before costs as the tree reads them, against a bare tree view's TVM_INSERTITEM of as many
// children and its one TVM_EXPAND. Medians of FOLVANE_BENCH_RUNS runs (5 by default), each with a tree
// of its own.
//   tree_read_ms_N       the folders read (ChildFolderReader, and an item for each)
//   tree_open_ms_N       ExpandNode: read, the nodes added, the node opened
//   tree_add_open_ms_N   the difference: the tree's own adding and opening
//   bare_insert_ms_N, bare_expand_ms_N   the bare tree view's inserts and its TVM_EXPAND
//   tree_over_bare_N     tree_add_open_ms_N over the bare tree view's sum
#include "application.h"
#include "form.h"
#include "reading/child_folder_reader.h"
#include "reading/sliced_sort.h"
#include "shell_floor.h"
#include "tree/shell_tree_view.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Opening {
    double readMs = 0, openMs = 0;
    size_t nodes = 0;
};

Opening OpenOnce(const AbsolutePidl& folder) {
    Opening opening;
    std::unique_ptr<TForm> form(new TForm(nullptr));
    form->SetClientWidth(300);
    form->SetClientHeight(600);
    auto* tree = new TShellTreeView(form.get());
    tree->SetParent(form.get());
    tree->SetAlign(alClient);
    form->Show();
    Application->ProcessMessages();
    // Selected, not opened: the folders above it are read, its own are not.
    tree->SelectWithinMs = std::numeric_limits<double>::infinity();
    if (!tree->SelectFolder(folder) || !tree->Selected()) return opening;
    Application->ProcessMessages();
    TTreeNode* node = tree->Selected();
    double start = SliceClockMs();
    {
        ChildFolderReader reader(*node->Data(), tree->Handle(), false);
        reader.Step(std::numeric_limits<double>::infinity());
        std::vector<std::unique_ptr<TShellFolder>> folders;
        for (ChildPidl& child : reader.TakeFolders()) folders.push_back(node->Data()->Child(child.get()));
        opening.readMs = SliceClockMs() - start;
    }
    start = SliceClockMs();
    tree->ExpandNode(node);
    opening.openMs = SliceClockMs() - start;
    opening.nodes = node->Children().size();
    return opening;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: tree_bench <folder holding folders10000/>\n");
        return 2;
    }
    Application->Initialize();
    const char* runsText = std::getenv("FOLVANE_BENCH_RUNS");
    const int runs = runsText && std::atoi(runsText) > 0 ? std::atoi(runsText) : 5;
    const std::wstring name = L"folders10000";
    AbsolutePidl folder;
    try {
        folder = AbsolutePidl::FromParsingName(std::wstring(argv[1]) + L"\\" + name);
    } catch (...) {
        std::printf("# no folder %ls in %ls\n", name.c_str(), argv[1]);
        return 0;
    }
    std::vector<double> reads, opens, adds, inserts, expands;
    size_t nodes = 0;
    OpenOnce(folder); // the caches warmed as the program finds them
    for (int i = 0; i < runs; ++i) {
        const Opening opening = OpenOnce(folder);
        if (!opening.nodes) continue;
        nodes = opening.nodes;
        reads.push_back(opening.readMs);
        opens.push_back(opening.openMs);
        adds.push_back(opening.openMs - opening.readMs);
        double inserted = 0;
        expands.push_back(TreeExpandMs(nodes, &inserted));
        inserts.push_back(inserted);
        std::printf("# run %d: read %.0f ms, opened %.0f ms; bare tree inserts %.0f ms, expand %.0f ms\n",
                    i + 1, opening.readMs, opening.openMs, inserted, expands.back());
        std::fflush(stdout);
    }
    if (!nodes) {
        std::printf("# no node of %ls opened\n", name.c_str());
        return 1;
    }
    const char* l = "folders10000";
    const double bare = Median(inserts) + Median(expands);
    std::printf("tree_nodes_%s=%zu\n", l, nodes);
    std::printf("tree_read_ms_%s=%.0f\n", l, Median(reads));
    std::printf("tree_open_ms_%s=%.0f\n", l, Median(opens));
    std::printf("tree_add_open_ms_%s=%.0f\n", l, Median(adds));
    std::printf("bare_insert_ms_%s=%.0f\n", l, Median(inserts));
    std::printf("bare_expand_ms_%s=%.0f\n", l, Median(expands));
    std::printf("tree_over_bare_%s=%.2f\n", l, Median(adds) / bare);
    return 0;
}
