/*
 * Holds a folder's listed items, folders first then files, and maps rows to items through an
 * optional permutation. The permutation is kept in two vectors that stay empty while each row
 * shows its own item. Names, icons and detail texts are cached by item, so they survive a reorder.
 * Assign clears every cache and the order before taking new items, and Rename drops what was
 * cached for the renamed item. Find searches the folders and then the files, by binary search when
 * sorted, and turns the item found back into its row.
 */
#include "list/list_rows.h"

#include <algorithm>
#include <stdexcept>

void ListRows::Assign(ListedItems folders, ListedItems files, bool sorted) {
    // Clearing first keeps caches and an order made for the old items from attaching to new items
    // at the same indices.
    Clear();
    // The count is read before `folders` is moved from.
    m_folderCount = int(folders.Size());
    m_sorted = sorted;
    m_items = std::move(folders);
    m_items.Append(std::move(files));
}

void ListRows::Clear() {
    m_items.Clear();
    m_folderCount = 0;
    m_order = {};
    m_rowOf = {};
    m_names.clear();
    m_icons.clear();
    m_details.clear();
}

size_t ListRows::BytesHeld() const noexcept {
    return m_items.BytesHeld() + m_order.capacity() * sizeof(Item) + m_rowOf.capacity() * sizeof(int);
}

ListRows::Item ListRows::Checked(Item item) const {
    if (item >= m_items.Size()) throw std::out_of_range("no such item");
    return item;
}

ListRows::Item ListRows::ItemAt(int row) const {
    // A negative row becomes a huge size_t here, so at() throws out_of_range just as the check
    // below does.
    if (!m_order.empty()) return m_order.at(size_t(row));
    if (row < 0 || size_t(row) >= m_items.Size()) throw std::out_of_range("no such row");
    return Item(row);
}

int ListRows::RowOf(Item item) const {
    if (!m_rowOf.empty()) return m_rowOf.at(item);
    return int(Checked(item));
}

std::vector<ListRows::Item> ListRows::Order() const {
    if (!m_order.empty()) return m_order;
    std::vector<Item> order(m_items.Size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = Item(i);
    return order;
}

void ListRows::SetOrder(std::vector<Item> order) {
    if (order.size() != m_items.Size()) throw std::invalid_argument("not an order of the rows");
    bool own = true;
    // An identity order such as {0,1,2} stores nothing, so lookups take the cheap path.
    for (size_t row = 0; row < order.size() && own; ++row) own = order[row] == Item(row);
    if (own) { // the items' own order needs nothing kept
        m_order = {};
        m_rowOf = {};
        return;
    }
    std::vector<int> rowOf(order.size(), -1);
    // This builds the inverse: the order {2,0,1} gives rowOf {1,2,0}, and at() throws for an item
    // past the end.
    for (size_t row = 0; row < order.size(); ++row) rowOf.at(order[row]) = int(row);
    m_order = std::move(order);
    m_rowOf = std::move(rowOf);
}

// The items stay in the folder's order whatever the rows' order is: an item is looked for among the
// folders, then among the files, by a binary search when they were sorted.
int ListRows::Find(PCUITEMID_CHILD child, const Compare& compare) const {
    if (!child) return -1;
    auto search = [&](size_t first, size_t last) -> int {
        if (!m_sorted) {
            for (size_t i = first; i < last; ++i)
                if (compare(m_items.Child(i), child) == 0) return int(i);
            return -1;
        }
        const size_t end = last;
        // A lower-bound search that stops at the first item not less than `child`.
        while (first < last) { // the first item not before `child`
            const size_t middle = first + (last - first) / 2;
            if (compare(m_items.Child(middle), child) < 0) first = middle + 1;
            else last = middle;
        }
        // The item found is only a match if it also compares equal.
        return first < end && compare(m_items.Child(first), child) == 0 ? int(first) : -1;
    };
    int found = search(0, size_t(m_folderCount));
    if (found < 0) found = search(size_t(m_folderCount), m_items.Size());
    return found < 0 ? -1 : RowOf(Item(found));
}

void ListRows::Rename(int row, ChildPidl renamed) {
    const Item item = ItemAt(row);
    m_items.Replace(item, renamed.get());
    m_names.erase(item);
    m_icons.erase(item);
    // A detail key holds its item in the high 32 bits, so every column kept for this item goes.
    std::erase_if(m_details, [item](const auto& kept) { return Item(kept.first >> 32) == item; });
}

const std::wstring* ListRows::Name(int row) const {
    auto found = m_names.find(ItemAt(row));
    return found == m_names.end() ? nullptr : &found->second;
}

void ListRows::KeepName(int row, std::wstring name) { m_names[ItemAt(row)] = std::move(name); }

std::optional<int> ListRows::Icon(int row) const {
    auto found = m_icons.find(ItemAt(row));
    if (found == m_icons.end()) return std::nullopt;
    return found->second;
}

void ListRows::KeepIcon(int row, int icon) { m_icons[ItemAt(row)] = icon; }

const std::wstring* ListRows::Detail(int row, UINT column) const {
    // Item 3 and column 5 make the key (3 << 32) | 5, the same key KeepDetail stores under.
    auto found = m_details.find((uint64_t(ItemAt(row)) << 32) | column);
    return found == m_details.end() ? nullptr : &found->second;
}

void ListRows::KeepDetail(int row, UINT column, std::wstring text) {
    m_details[(uint64_t(ItemAt(row)) << 32) | column] = std::move(text);
}
