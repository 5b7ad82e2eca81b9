// The folder tree's nodes, apart from its window: which folder each node shows, where it stands among
// the others, and what has been read of it. The store owns them; the tree view shows them, keeping for
// each the window's item, and applies to its window what the store is told to change.
#pragma once

#include "core/pidl.h"
#include "core/shell_folder.h"
#include "tree/node_merge.h"

#include <cstddef>
#include <exception>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class TTreeNode {
public:
    TShellFolder* Data() const noexcept { return m_folder.get(); }
    TTreeNode* Parent() const noexcept { return m_parent; }
    const std::vector<TTreeNode*>& Children() const noexcept { return m_children; }
    bool ChildrenLoaded() const noexcept { return loaded; }

    // The node's name, read from its folder when first asked and after ForgetText; "?" while it cannot be
    // read, and asked again the next time, so that a folder that comes back is named.
    const std::wstring& Text();
    void ForgetText() noexcept { m_haveText = false; }
    // The name read with the folder's listing, which spares asking the shell for it.
    void SetText(std::wstring text);
    // Why the name could not be read the last time it was asked, or null.
    const std::exception_ptr& TextFailure() const noexcept { return m_textFailure; }

    // What the tree knows of the node's own folders and of how it is drawn.
    bool loaded = false; // its folders are read and are nodes
    bool stale = false;  // read, then closed when the tree was read again: read when next opened
    bool childNameFailureShown = false; // a name of its folders failed and was told, since it was last opened
    int hasChildren = -1;               // not asked yet
    int image = -1, openImage = -1;     // not asked yet

private:
    friend class TreeNodeStore;
    std::unique_ptr<TShellFolder> m_folder;
    TTreeNode* m_parent = nullptr;
    std::vector<TTreeNode*> m_children; // owned by the store
    std::wstring m_text;
    bool m_haveText = false;
    std::exception_ptr m_textFailure;
};

class TreeNodeStore {
public:
    TTreeNode* Root() const noexcept { return m_root; }
    size_t Count() const noexcept { return m_nodes.size(); }
    // Every node goes; `root` is the one top node now.
    TTreeNode* Reset(std::unique_ptr<TShellFolder> root);
    void Clear();

    // A node for the folder, last among the parent's.
    TTreeNode* Add(TTreeNode* parent, std::unique_ptr<TShellFolder> folder);
    // The node and every node below it, the node first.
    std::vector<TTreeNode*> Subtree(TTreeNode* node) const;
    // The node and every node below it go (the root stays).
    void Remove(TTreeNode* node);
    // The node shows another item of its parent's folder now (renamed): what was read below it goes.
    void ShowInstead(TTreeNode* node, PCUITEMID_CHILD item);

    // A node's folders read again, with the merge of them against its nodes: the nodes kept and new
    // nodes become its children in the folder's order. The nodes gone are taken out of its children but
    // not yet removed: the window lets go of them first, then each is removed.
    struct Merged {
        std::vector<TTreeNode*> added, kept, gone;
    };
    Merged ApplyMerge(TTreeNode* node, const NodeMerge& merge,
                      std::vector<std::unique_ptr<TShellFolder>> now);

    // The node that shows a folder, found through the nodes read so far, or null.
    TTreeNode* NodeOf(const AbsolutePidl& folder) const;
    // The node's child that shows the item `id` of the node's folder, or null. CompareIDs orders by name,
    // and two items may share one (under Wine two non-ASCII names of one length do): SameChildItem
    // decides.
    TTreeNode* ChildShowing(TTreeNode* node, PCUITEMID_CHILD id) const;

private:
    std::unordered_map<const TTreeNode*, std::unique_ptr<TTreeNode>> m_nodes;
    TTreeNode* m_root = nullptr;
};
