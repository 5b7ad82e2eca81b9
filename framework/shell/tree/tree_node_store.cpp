/*
 * Keeps the folder tree's nodes in a map that owns each one, keyed by its own address, while each
 * node holds raw pointers to its parent and children. Reset and Add build the tree, and Remove and
 * ApplyMerge reshape it. ShowInstead points a node at another item of its parent's folder and
 * drops what was read below it. NodeOf walks down from the root one item at a time through
 * ChildShowing, and stops at any node whose children were not read.
 */
#include "tree/tree_node_store.h"

#include "error.h"

#include <algorithm>
#include <utility>

const std::wstring& TTreeNode::Text() {
    if (!m_haveText) {
        try {
            m_text = m_folder->DisplayName(SHGDN_INFOLDER);
            m_haveText = true;
            m_textFailure = nullptr;
        } catch (const Exception&) {
            // m_haveText stays false here, so the next call asks the folder again.
            m_text = L"?";
            m_textFailure = std::current_exception();
        }
    }
    return m_text;
}

void TTreeNode::SetText(std::wstring text) {
    m_text = std::move(text);
    m_haveText = true;
    m_textFailure = nullptr;
}

TTreeNode* TreeNodeStore::Reset(std::unique_ptr<TShellFolder> root) {
    Clear();
    m_root = Add(nullptr, std::move(root));
    return m_root;
}

void TreeNodeStore::Clear() {
    m_root = nullptr;
    m_nodes.clear();
}

TTreeNode* TreeNodeStore::Add(TTreeNode* parent, std::unique_ptr<TShellFolder> folder) {
    auto node = std::make_unique<TTreeNode>();
    node->m_folder = std::move(folder);
    node->m_parent = parent;
    TTreeNode* raw = node.get();
    // The key is the node's own address, so Remove can erase any node given only its pointer.
    m_nodes.emplace(raw, std::move(node));
    if (parent) parent->m_children.push_back(raw);
    return raw;
}

std::vector<TTreeNode*> TreeNodeStore::Subtree(TTreeNode* node) const {
    std::vector<TTreeNode*> nodes{node};
    // The vector grows while it is walked, so it is indexed rather than iterated, since insert may
    // reallocate. A node with children A and B, where A has a child C, gives node, A, B, C.
    for (size_t i = 0; i < nodes.size(); ++i)
        nodes.insert(nodes.end(), nodes[i]->m_children.begin(), nodes[i]->m_children.end());
    return nodes;
}

void TreeNodeStore::Remove(TTreeNode* node) {
    if (node == m_root) throw Exception(L"The folder tree's top node cannot be removed.");
    // The node leaves its parent's list before the map frees it and everything below it, so no
    // list keeps a freed pointer.
    if (node->m_parent) std::erase(node->m_parent->m_children, node);
    for (TTreeNode* gone : Subtree(node)) m_nodes.erase(gone);
}

void TreeNodeStore::ShowInstead(TTreeNode* node, PCUITEMID_CHILD item) {
    if (!node->m_parent) throw Exception(L"The folder tree's top node has no folder above it.");
    std::unique_ptr<TShellFolder> folder = node->m_parent->m_folder->Child(item);
    // Remove erases each child from m_children, so the loop walks a copy.
    for (TTreeNode* child : std::vector<TTreeNode*>(node->m_children)) Remove(child);
    node->m_folder = std::move(folder);
    node->ForgetText();
    node->image = node->openImage = -1;
    node->loaded = node->stale = false;
    node->hasChildren = -1;
}

TreeNodeStore::Merged TreeNodeStore::ApplyMerge(TTreeNode* node, const NodeMerge& merge,
                                                std::vector<std::unique_ptr<TShellFolder>> now) {
    Merged merged;
    // merge.kept and merge.gone index into these old children; a negative kept value marks item i
    // as new.
    const std::vector<TTreeNode*> before = std::exchange(node->m_children, {});
    node->m_children.reserve(now.size());
    for (size_t i = 0; i < now.size(); ++i) {
        if (merge.kept[i] < 0) {
            merged.added.push_back(Add(node, std::move(now[i])));
            continue;
        }
        TTreeNode* kept = before[size_t(merge.kept[i])];
        node->m_children.push_back(kept);
        merged.kept.push_back(kept);
    }
    for (size_t index : merge.gone) merged.gone.push_back(before[index]);
    return merged;
}

TTreeNode* TreeNodeStore::NodeOf(const AbsolutePidl& folder) const {
    TTreeNode* node = m_root;
    if (!node) return nullptr;
    // The tree's top node is the desktop; a store of another folder's nodes finds what is below it.
    const int top = node->m_folder->AbsoluteID().Depth(), depth = folder.Depth();
    if (depth < top || (top > 0 && !folder.Prefix(top).Equals(node->m_folder->AbsoluteID()))) return nullptr;
    for (int level = top; node && level < depth; ++level) {
        if (!node->loaded) return nullptr; // nothing below it is shown
        node = ChildShowing(node, folder.ItemAt(level).get());
    }
    return node;
}

// Comparing the children's full lists instead (AbsolutePidl::Equals) has Wine bind the node's folder
// again for each match: some 60 ms each in a folder of 100,000 items.
TTreeNode* TreeNodeStore::ChildShowing(TTreeNode* node, PCUITEMID_CHILD id) const {
    IShellFolder* folder = node->m_folder->ShellFolder();
    for (TTreeNode* child : node->m_children)
        if (CompareItems(folder, id, child->m_folder->RelativeID()) == 0 &&
            SameChildItem(folder, id, child->m_folder->RelativeID()))
            return child;
    return nullptr;
}
