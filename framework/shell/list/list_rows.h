// The list's rows as a model, apart from the window: the items of the folder shown, each with its child
// identifier and the record its listing read (reading/listed_items.h), and the order in which they are
// shown, a permutation of the items that can change (none kept while it is the items' own order). What is
// kept of an item (its name, its icon) is kept by the item, not by the row it stands in, and an item is found
// again by the folder's own comparison, whatever the order.
#pragma once

#include "reading/folder_listing.h"

#include <shlobj.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class ListRows {
public:
    // An item's place among the items, which stays while the rows do, however they are ordered.
    using Item = uint32_t;
    // The folder's order of two items (negative, zero, positive): CompareIDs, in the list.
    using Compare = std::function<int(PCUITEMID_CHILD, PCUITEMID_CHILD)>;

    // New rows: the folders, then the files, each in the folder's order (sorted) or as read; shown in
    // that order.
    void Assign(ListedItems folders, ListedItems files, bool sorted);
    void Clear();

    int Count() const noexcept { return int(m_items.Size()); }
    bool Empty() const noexcept { return m_items.Empty(); }
    int FolderCount() const noexcept { return m_folderCount; }
    // The item shown in a row, and the row that shows an item (out_of_range for neither).
    Item ItemAt(int row) const;
    int RowOf(Item item) const;
    // The row's identifier, valid while these rows are (a rename included).
    PCUITEMID_CHILD Child(int row) const { return m_items.Child(ItemAt(row)); }
    // A copy of it, to keep.
    ChildPidl ChildPidlAt(int row) const { return ChildPidl::CloneOf(Child(row)); }
    ItemRecord Record(int row) const { return m_items.Record(ItemAt(row)); }
    bool IsFolder(int row) const { return ItemAt(row) < Item(m_folderCount); }
    // By item, whatever row shows it.
    PCUITEMID_CHILD ChildOfItem(Item item) const { return m_items.Child(Checked(item)); }
    ItemRecord RecordOfItem(Item item) const { return m_items.Record(Checked(item)); }
    // Whether the items are in the folder's name order within each kind (as they were listed).
    bool InNameOrder() const noexcept { return m_sorted; }
    // The bytes the rows hold for their items (identifiers, records, order), without what is kept of a
    // few (names, icons, details).
    size_t BytesHeld() const noexcept;

    // The order shown (row -> item), made whole when the rows keep none (each row its own item).
    std::vector<Item> Order() const;
    // Shows the items in another order: `order` is a permutation of 0..Count()-1 (row -> item).
    void SetOrder(std::vector<Item> order);
    // The row of the item that `compare` finds equal to `child` (the same name), or -1.
    int Find(PCUITEMID_CHILD child, const Compare& compare) const;
    // The item in a row is the same one under a new name (renamed in place): what was kept of it goes.
    void Rename(int row, ChildPidl renamed);

    // Kept by the item: its name (when it is not cheap to ask) and its icon.
    const std::wstring* Name(int row) const;
    void KeepName(int row, std::wstring name);
    std::optional<int> Icon(int row) const;
    void KeepIcon(int row, int icon);
    // Its value in a detail column (by the folder's column number), once asked of the shell.
    const std::wstring* Detail(int row, UINT column) const;
    void KeepDetail(int row, UINT column, std::wstring text);

private:
    Item Checked(Item item) const;

    ListedItems m_items; // the folders, then the files, as listed
    int m_folderCount = 0;
    bool m_sorted = true; // the items are in the folder's order within each kind
    // row -> item and item -> row; both empty while each row shows the item of its own index.
    std::vector<Item> m_order;
    std::vector<int> m_rowOf;
    std::unordered_map<Item, std::wstring> m_names;
    std::unordered_map<Item, int> m_icons;
    std::unordered_map<uint64_t, std::wstring> m_details; // (item << 32 | column)
};
