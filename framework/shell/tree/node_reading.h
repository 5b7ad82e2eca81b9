// The tree's own: a node whose folders are read, and added as nodes, a slice at a time, and F5's reading
// again of the open nodes (the tree's files only).
#pragma once

#include "reading/child_folder_reader.h"
#include "tree/shell_tree_view.h"

#include <memory>
#include <string>
#include <vector>

// A node whose folders are read and added a slice at a time.
struct TCustomShellTreeView::NodeReading {
    // A node opened takes the folders the list kept of its folder, when its directory is unchanged.
    NodeReading(TTreeNode* opened, HWND owner, bool includeHidden, KeptFolders& kept)
        : node(opened), reader(*opened->Data(), owner, includeHidden, &kept) {}
    TTreeNode* node;
    ChildFolderReader reader;
    void TakeWhatWasRead(TCustomShellTreeView& tree) {
        folders = tree.FoldersRead(node, reader);
        names = reader.TakePlainNames();
        if (names.size() != folders.size()) names.clear();
        read = true;
    }
    bool read = false; // folders holds what the reader found
    std::vector<std::unique_ptr<TShellFolder>> folders;
    std::vector<std::wstring> names; // beside folders, when the file system's listing read them
    size_t added = 0;                // of folders, those that are nodes now
    bool sliced = false;             // goes on after the message that opened the node
};

// F5's reading of the open nodes, from the root down, one node's folders at a time, each a slice at a
// time. A node's children change once its folders are all read; its open children wait their turn then.
struct TCustomShellTreeView::OpenNodesRereading {
    std::vector<TTreeNode*> waiting; // open nodes, in turn; null for one gone meanwhile
    size_t next = 0;                 // of waiting, the first not yet begun
    TTreeNode* node = nullptr;       // being read
    std::unique_ptr<ChildFolderReader> reader;
};
