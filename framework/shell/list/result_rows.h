// A search's results as the list's rows: items of many folders, each keeping its own (what a folder's
// rows hold once, in the model's folder). What the search found is kept as it came (search/found_items.h),
// and the list's items index it; their texts, order and paths are worked out here, without a window.
#pragma once

#include "list/list_columns.h"
#include "list/list_rows.h"
#include "reading/folder_listing.h"
#include "search/found_items.h"

#include <string>
#include <unordered_map>
#include <vector>

class ResultRows {
public:
    using Item = ListRows::Item;
    // The columns of the results, by their place in Columns().
    enum Column : size_t { Name, Folder, Size, Written };
    static std::vector<ListColumn> Columns();

    // Adds what was found since: the new items come after those held.
    void Append(FoundItems&& more);
    size_t Count() const noexcept { return m_shown.size(); }
    // Each item's record, in the items' order, as the list's rows hold it (no child identifier: a
    // result's is made when a command needs it).
    ListedItems Listed() const;

    std::wstring NameOf(Item item) const;
    const std::wstring& FolderOf(Item item) const { return m_found.FolderOf(m_shown.at(item)); }
    std::wstring PathOf(Item item) const;
    bool IsFolder(Item item) const { return m_found.IsFolder(m_shown.at(item)); }
    // A text of the item in one of Columns().
    std::wstring Text(Item item, size_t column) const;

    // The item was renamed in place: it keeps its row under its new name.
    void Rename(Item item, std::wstring name);
    // Leaves out the items no longer on the disk (deleted, moved away by a command), of those in
    // `folders` or below them (null: of all; each item is looked for on the disk): true when any were.
    // The items held after it are numbered anew.
    bool DropGone(const std::vector<std::wstring>* folders = nullptr);

    // Negative, zero or positive as `a` comes before, with or after `b` in the order by `column`:
    // folders first, then by the column's value, then by name and folder, as the list orders a folder.
    int Compare(Item a, Item b, size_t column, bool descending) const;
    // Every item in that order (row -> item).
    std::vector<Item> Ordered(size_t column, bool descending) const;
    // `order` (row -> item, of the items before `firstNew`) with the items from `firstNew` on merged
    // into it where the order puts them.
    std::vector<Item> Merged(const std::vector<Item>& order, Item firstNew, size_t column,
                             bool descending) const;

private:
    FoundItems m_found;
    std::vector<uint32_t> m_shown;                        // item -> its place in m_found
    std::unordered_map<uint32_t, std::wstring> m_renamed; // by the place in m_found
};
