#include "list/list_rows.h"

#include <algorithm>
#include <numeric>

void ListRows::Assign(std::vector<ListedItem> folders, std::vector<ListedItem> files, bool sorted) {
    Clear();
    m_folderCount = int(folders.size());
    m_sorted = sorted;
    m_items = std::move(folders);
    m_items.reserve(m_items.size() + files.size());
    for (ListedItem& file : files) m_items.push_back(std::move(file));
    std::vector<Item> order(m_items.size());
    std::iota(order.begin(), order.end(), Item(0));
    SetOrder(std::move(order));
}

void ListRows::Clear() {
    m_items.clear();
    m_folderCount = 0;
    m_order.clear();
    m_rowOf.clear();
    m_names.clear();
    m_icons.clear();
    m_details.clear();
}

size_t ListRows::BytesHeld() const noexcept {
    size_t bytes = m_items.capacity() * sizeof(ListedItem) + m_order.capacity() * sizeof(Item) +
                   m_rowOf.capacity() * sizeof(int);
    for (const ListedItem& item : m_items)
        if (item.child) bytes += ILGetSize(reinterpret_cast<PCUIDLIST_RELATIVE>(item.child.get()));
    return bytes;
}

void ListRows::SetOrder(std::vector<Item> order) {
    m_order = std::move(order);
    m_rowOf.assign(m_order.size(), -1);
    for (size_t row = 0; row < m_order.size(); ++row) m_rowOf.at(m_order[row]) = int(row);
}

// The items stay in the folder's order whatever the rows' order is: an item is looked for among the
// folders, then among the files, by a binary search when they were sorted.
int ListRows::Find(PCUITEMID_CHILD child, const Compare& compare) const {
    if (!child) return -1;
    auto search = [&](size_t first, size_t last) -> int {
        if (!m_sorted) {
            for (size_t i = first; i < last; ++i)
                if (compare(m_items[i].child.get(), child) == 0) return int(i);
            return -1;
        }
        auto begin = m_items.begin() + std::ptrdiff_t(first), end = m_items.begin() + std::ptrdiff_t(last);
        auto at = std::lower_bound(begin, end, child, [&](const ListedItem& item, PCUITEMID_CHILD wanted) {
            return compare(item.child.get(), wanted) < 0;
        });
        return at != end && compare(at->child.get(), child) == 0 ? int(at - m_items.begin()) : -1;
    };
    int found = search(0, size_t(m_folderCount));
    if (found < 0) found = search(size_t(m_folderCount), m_items.size());
    return found < 0 ? -1 : m_rowOf[size_t(found)];
}

void ListRows::Rename(int row, ChildPidl renamed) {
    const Item item = ItemAt(row);
    m_items[item].child = std::move(renamed);
    m_names.erase(item);
    m_icons.erase(item);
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
    auto found = m_details.find((uint64_t(ItemAt(row)) << 32) | column);
    return found == m_details.end() ? nullptr : &found->second;
}

void ListRows::KeepDetail(int row, UINT column, std::wstring text) {
    m_details[(uint64_t(ItemAt(row)) << 32) | column] = std::move(text);
}
