#include "list/list_sort.h"

#include "core/shell_folder.h"
#include "error.h"

#include <algorithm>

bool ListSort::UsesRecords(const ListRows& rows, bool fileSystem, RecordKey key) {
    if (!fileSystem || key == RecordKey::None || rows.Empty()) return false;
    // Items the shell's enumerator gave carry no record of their entry.
    return rows.RecordOfItem(0).fromEntry;
}

ListSort::ListSort(const ListRows& rows, IShellFolder* folder, const By& by)
    : m_rows(rows), m_folder(handles::com_ptr<IShellFolder>::share(folder)), m_by(by) {
    m_details = m_folder.query<IShellFolder2>();
    if (m_by.key == RecordKey::Type) m_typeRank.assign(size_t(rows.Count()), 0);
    else StartSorting();
}

// Each file's type is its extension's, asked of the shell once per extension; folders are all of one
// type, so their order stays the name order. The types are then ranked by their names, once.
bool ListSort::TakeTypeKeys(double deadline) {
    const uint32_t count = uint32_t(m_rows.Count());
    for (unsigned sinceCheck = 0; m_next < count; ++m_next) {
        if (m_next >= uint32_t(m_rows.FolderCount())) {
            PCUITEMID_CHILD child = m_rows.ChildOfItem(m_next);
            std::wstring extension;
            try {
                extension = TypeExtension(NameOf(m_folder.get(), child, SHGDN_INFOLDER | SHGDN_FORPARSING));
            } catch (const Exception&) {} // a name the shell cannot give sorts with the files of no type
            auto [at, added] = m_typeOfExtension.try_emplace(extension, uint32_t(m_typeNames.size()));
            if (added) m_typeNames.push_back(ColumnText(m_details.get(), child, m_by.typeColumn));
            m_typeRank[m_next] = at->second + 1; // 0: a folder
        }
        if (++sinceCheck == 256) {
            sinceCheck = 0;
            if (SliceClockMs() >= deadline) return false;
        }
    }
    // Two extensions of one type name rank the same.
    std::vector<uint32_t> byName(m_typeNames.size());
    for (uint32_t i = 0; i < byName.size(); ++i) byName[i] = i;
    auto compare = [this](uint32_t a, uint32_t b) {
        return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, m_typeNames[a].c_str(), -1,
                              m_typeNames[b].c_str(), -1) -
               CSTR_EQUAL;
    };
    std::sort(byName.begin(), byName.end(), [&](uint32_t a, uint32_t b) { return compare(a, b) < 0; });
    std::vector<uint32_t> rank(m_typeNames.size());
    for (uint32_t i = 0, r = 1; i < byName.size(); ++i) {
        if (i > 0 && compare(byName[i - 1], byName[i]) != 0) ++r;
        rank[byName[i]] = r;
    }
    for (uint32_t& key : m_typeRank)
        if (key) key = rank[key - 1];
    m_typeOfExtension.clear();
    m_typeNames.clear();
    return true;
}

int ListSort::CompareByShell(ListRows::Item a, ListRows::Item b) const {
    HRESULT hr = m_folder->CompareIDs(LPARAM(m_by.shellColumn & SHCIDS_COLUMNMASK), m_rows.ChildOfItem(a),
                                      m_rows.ChildOfItem(b));
    return SUCCEEDED(hr) ? short(HRESULT_CODE(hr)) : 0;
}

// The sort is stable over the items in name order, so every tie keeps the name order.
void ListSort::StartSorting() {
    m_phase = Phase::Sort;
    const ListRows::Item folders = ListRows::Item(m_rows.FolderCount());
    auto group = [folders](uint32_t item) { return item < folders ? 0 : 1; };
    SlicedSort::Less less;
    switch (m_by.key) {
    case RecordKey::Name:
        if (m_rows.InNameOrder()) {
            less = [group](uint32_t a, uint32_t b) { return group(a) < group(b); };
            break;
        }
        [[fallthrough]];
    case RecordKey::None:
        less = [this, group](uint32_t a, uint32_t b) {
            return group(a) != group(b) ? group(a) < group(b) : CompareByShell(a, b) < 0;
        };
        break;
    case RecordKey::Size:
        less = [this, group](uint32_t a, uint32_t b) {
            return group(a) != group(b) ? group(a) < group(b)
                                        : m_rows.RecordOfItem(a).size < m_rows.RecordOfItem(b).size;
        };
        break;
    case RecordKey::Written:
        less = [this, group](uint32_t a, uint32_t b) {
            return group(a) != group(b) ? group(a) < group(b)
                                        : m_rows.RecordOfItem(a).written < m_rows.RecordOfItem(b).written;
        };
        break;
    case RecordKey::Type:
        less = [this, group](uint32_t a, uint32_t b) {
            return group(a) != group(b) ? group(a) < group(b) : m_typeRank[a] < m_typeRank[b];
        };
        break;
    }
    m_sort.Start(uint32_t(m_rows.Count()), std::move(less));
}

bool ListSort::Step(double deadline) {
    if (m_phase == Phase::Keys) {
        if (!TakeTypeKeys(deadline)) return false;
        StartSorting();
        if (SliceClockMs() >= deadline) return false;
    }
    if (m_phase == Phase::Sort) {
        if (!m_sort.Step(deadline)) return false;
        m_order.assign(m_sort.Order().begin(), m_sort.Order().end());
        m_typeRank.clear();
        m_typeRank.shrink_to_fit();
        if (m_by.descending) {
            const auto split = m_order.begin() + m_rows.FolderCount();
            std::reverse(m_order.begin(), split);
            std::reverse(split, m_order.end());
        }
        m_phase = Phase::Done;
    }
    return true;
}
