/*
 * Turns what a search found into the list's rows. m_found keeps every entry as it arrived, m_shown
 * maps each item to its place in m_found, and m_renamed overrides names by that place. Append adds
 * places and DropGone removes items whose path no longer exists, which renumbers the items that
 * follow while places stay fixed. Texts, paths and ordering all read through m_shown. Ordered
 * sorts every item, and Merged sorts only the items from firstNew on and merges them into an
 * existing order using the same comparison.
 */
#include "list/result_rows.h"

#include "list/detail_values.h"

#include <algorithm>
#include <numeric>

// Each shellColumn is the Column value that Text and Compare switch on, so this order must match
// the enum.
std::vector<ListColumn> ResultRows::Columns() {
    return {ListColumn{.shellColumn = Name, .title = L"Name", .widthChars = 24},
            ListColumn{.shellColumn = Folder, .title = L"Folder", .widthChars = 36},
            ListColumn{.shellColumn = Size, .title = L"Size", .widthChars = 10, .format = LVCFMT_RIGHT},
            ListColumn{.shellColumn = Written, .title = L"Date modified", .widthChars = 16}};
}

void ResultRows::Append(FoundItems&& more) {
    const size_t before = m_found.Count();
    m_found.Append(std::move(more));
    m_shown.reserve(m_found.Count());
    // New entries get the places that follow the old count: with 10 held and 5 found, places 10 to
    // 14 are appended.
    for (size_t found = before; found < m_found.Count(); ++found) m_shown.push_back(uint32_t(found));
}

ListedItems ResultRows::Listed() const {
    ListedItems listed;
    for (size_t item = 0; item < m_shown.size(); ++item) {
        const size_t found = m_shown[item];
        ItemRecord record;
        record.size = m_found.SizeOf(found);
        const FILETIME written = m_found.WrittenOf(found);
        // The two FILETIME halves are joined into one 64-bit count, the same join that Text and
        // Compare use.
        record.written = (uint64_t(written.dwHighDateTime) << 32) | written.dwLowDateTime;
        record.attributes = m_found.AttributesOf(found);
        record.fromEntry = true;
        listed.Add(nullptr, record);
    }
    return listed;
}

std::wstring ResultRows::NameOf(Item item) const {
    const uint32_t found = m_shown.at(item);
    // Renames are keyed by place in m_found, so they survive DropGone renumbering the items.
    if (auto renamed = m_renamed.find(found); renamed != m_renamed.end()) return renamed->second;
    return std::wstring(m_found.NameOf(found));
}

std::wstring ResultRows::PathOf(Item item) const {
    std::wstring path = FolderOf(item);
    if (!path.empty() && path.back() != L'\\') path += L'\\';
    return path + NameOf(item);
}

std::wstring ResultRows::Text(Item item, size_t column) const {
    const uint32_t found = m_shown.at(item);
    switch (column) {
    case Name:
        return NameOf(item);
    case Folder:
        return FolderOf(item);
    case Size:
        return m_found.IsFolder(found) ? std::wstring() : KilobyteText(m_found.SizeOf(found));
    case Written: {
        const FILETIME written = m_found.WrittenOf(found);
        return LocalTimeText((uint64_t(written.dwHighDateTime) << 32) | written.dwLowDateTime);
    }
    default:
        return {};
    }
}

void ResultRows::Rename(Item item, std::wstring name) { m_renamed[m_shown.at(item)] = std::move(name); }

namespace {
// Whether `folder` is `changed` or below it, whatever the case.
bool InOrBelow(const std::wstring& folder, std::wstring changed) {
    while (!changed.empty() && changed.back() == L'\\') changed.pop_back();
    // Trailing backslashes were stripped above. C:\ab is not below C:\a: the prefix matches, but
    // the next character is b, not a backslash.
    if (folder.size() < changed.size()) return false;
    if (CompareStringOrdinal(folder.c_str(), int(changed.size()), changed.c_str(), int(changed.size()),
                             TRUE) != CSTR_EQUAL)
        return false;
    return folder.size() == changed.size() || folder[changed.size()] == L'\\';
}
} // namespace

bool ResultRows::DropGone(const std::vector<std::wstring>* folders) {
    const size_t before = m_shown.size();
    // erase_if keeps the order of the remaining items, and each removal shifts later item numbers
    // down, so any row order built earlier is stale.
    std::erase_if(m_shown, [&](uint32_t found) {
        const std::wstring& folder = m_found.FolderOf(found);
        // With a folder list, items outside every listed folder are kept without any file-system
        // call.
        if (folders && std::none_of(folders->begin(), folders->end(),
                                    [&](const std::wstring& changed) { return InOrBelow(folder, changed); }))
            return false;
        std::wstring path = folder;
        if (!path.empty() && path.back() != L'\\') path += L'\\';
        auto renamed = m_renamed.find(found);
        // The path checked uses the new name, since the file now exists under it.
        path += renamed != m_renamed.end() ? renamed->second : std::wstring(m_found.NameOf(found));
        return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES;
    });
    return m_shown.size() != before;
}

namespace {
// Names as the file system tells them apart: whatever the case.
int CompareNames(const std::wstring& a, const std::wstring& b) {
    const int order = CompareStringOrdinal(a.c_str(), int(a.size()), b.c_str(), int(b.size()), TRUE);
    // The results CSTR_LESS_THAN, CSTR_EQUAL and CSTR_GREATER_THAN minus CSTR_EQUAL give -1, 0 and
    // 1. A failure (0) counts as equal.
    return order == 0 ? 0 : order - CSTR_EQUAL;
}

template <typename T> int Three(T a, T b) { return a < b ? -1 : a > b ? 1 : 0; }
} // namespace

int ResultRows::Compare(Item a, Item b, size_t column, bool descending) const {
    const bool folderA = IsFolder(a), folderB = IsFolder(b);
    // This returns before descending is applied, so folders come first in either direction.
    if (folderA != folderB) return folderA ? -1 : 1;
    const uint32_t foundA = m_shown[a], foundB = m_shown[b];
    int order = 0;
    switch (column) {
    case Folder:
        order = CompareNames(FolderOf(a), FolderOf(b));
        break;
    case Size:
        order = Three(m_found.SizeOf(foundA), m_found.SizeOf(foundB));
        break;
    case Written: {
        const FILETIME x = m_found.WrittenOf(foundA), y = m_found.WrittenOf(foundB);
        order = Three((uint64_t(x.dwHighDateTime) << 32) | x.dwLowDateTime,
                      (uint64_t(y.dwHighDateTime) << 32) | y.dwLowDateTime);
        break;
    }
    default:
        break;
    }
    // Rows of the same value keep their name order, either way round.
    if (order == 0) {
        order = CompareNames(NameOf(a), NameOf(b));
        if (order == 0) order = CompareNames(FolderOf(a), FolderOf(b));
        // Sorted by Name, the name order is the sort and reverses. For other columns, ties stay
        // ascending: two 0-byte files by size descending still list a before b.
        return column == Name && descending ? -order : order;
    }
    return descending ? -order : order;
}

std::vector<ResultRows::Item> ResultRows::Ordered(size_t column, bool descending) const {
    std::vector<Item> order(m_shown.size());
    std::iota(order.begin(), order.end(), Item(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](Item a, Item b) { return Compare(a, b, column, descending) < 0; });
    return order;
}

std::vector<ResultRows::Item> ResultRows::Merged(const std::vector<Item>& order, Item firstNew, size_t column,
                                                 bool descending) const {
    // min makes a firstNew beyond Count give no added items instead of a wrapped size.
    std::vector<Item> added(m_shown.size() - std::min<size_t>(firstNew, m_shown.size()));
    std::iota(added.begin(), added.end(), firstNew);
    auto before = [&](Item a, Item b) { return Compare(a, b, column, descending) < 0; };
    std::stable_sort(added.begin(), added.end(), before);
    std::vector<Item> merged;
    merged.reserve(order.size() + added.size());
    // std::merge needs order already sorted by this column and direction. On ties it takes
    // elements of order first.
    std::merge(order.begin(), order.end(), added.begin(), added.end(), std::back_inserter(merged), before);
    return merged;
}
