#include "list/list_sort.h"

#include "core/shell_folder.h"
#include "error.h"

#include <oleauto.h>

#include <algorithm>
#include <cwctype>
#include <functional>

namespace {
int CompareTexts(const std::wstring& a, const std::wstring& b) {
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) - CSTR_EQUAL;
}

// A size as the shell writes it ("1,234 KB", "3.5 MB"), in bytes; false for a text that is none.
bool SizeOfText(const std::wstring& text, double& bytes) {
    std::wstring digits;
    size_t at = 0;
    while (at < text.size() && (std::iswdigit(text[at]) || text[at] == L',' || text[at] == L'.' ||
                                text[at] == L' ' || text[at] == 0xA0)) {
        if (std::iswdigit(text[at]) || text[at] == L'.') digits += text[at];
        ++at;
    }
    if (digits.empty()) return false;
    bytes = std::wcstod(digits.c_str(), nullptr);
    const std::wstring unit = text.substr(at);
    const wchar_t* units[] = {L"KB", L"MB", L"GB", L"TB"};
    for (size_t i = 0; i < std::size(units); ++i) {
        if (_wcsicmp(unit.c_str(), units[i]) == 0) {
            for (size_t k = 0; k <= i; ++k) bytes *= 1024;
        }
    }
    return true;
}
} // namespace

bool ListSort::UsesRecords(const ListRows& rows, bool fileSystem, RecordKey key) {
    if (!fileSystem || key == RecordKey::None || rows.Empty()) return false;
    // Items the shell's enumerator gave carry no record of their entry.
    return rows.RecordOfItem(0).fromEntry;
}

bool ListSort::ShellOrderWrong(IShellFolder* folder) { return IsRecycleBin(folder); }

ListSort::ListSort(const ListRows& rows, IShellFolder* folder, const By& by)
    : m_rows(rows), m_folder(handles::com_ptr<IShellFolder>::share(folder)), m_by(by) {
    m_details = m_folder.query<IShellFolder2>();
    m_byValue = ShellOrderWrong(folder);
    if (m_byValue) m_values.resize(size_t(rows.Count()));
    else if (m_by.key == RecordKey::Type) m_typeRank.assign(size_t(rows.Count()), 0);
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

ListSort::ValueKey ListSort::ValueOf(PCUITEMID_CHILD child) const {
    ValueKey key;
    try {
        key.name = NameOf(m_folder.get(), child, SHGDN_INFOLDER);
    } catch (const Exception&) {} // a name the shell cannot give sorts first
    const UINT column = m_by.shellColumn & SHCIDS_COLUMNMASK;
    if (column == 0 || !m_details) return key;
    SHCOLUMNID id{};
    VARIANT value;
    VariantInit(&value);
    if (SUCCEEDED(m_details->MapColumnToSCID(column, &id)) &&
        SUCCEEDED(m_details->GetDetailsEx(child, &id, &value))) {
        VARIANT number;
        VariantInit(&number);
        if (value.vt == VT_BSTR) {
            key.text = value.bstrVal ? value.bstrVal : L"";
        } else if (SUCCEEDED(VariantChangeType(&number, &value, 0, VT_R8))) {
            key.number = number.dblVal;
            key.hasNumber = true;
        }
        VariantClear(&number);
        VariantClear(&value);
        return key;
    }
    // Wine's Trash gives its values as text alone: a date or a size is read back from its words.
    key.text = ColumnText(m_details.get(), child, column);
    SHCOLSTATEF state = 0;
    if (FAILED(m_details->GetDefaultColumnState(column, &state))) return key;
    if ((state & SHCOLSTATE_TYPEMASK) == SHCOLSTATE_TYPE_DATE) {
        DATE date = 0;
        BSTR text = SysAllocString(key.text.c_str());
        key.hasNumber = text && SUCCEEDED(VarDateFromStr(text, LOCALE_USER_DEFAULT, 0, &date));
        SysFreeString(text);
        key.number = date;
    } else if ((state & SHCOLSTATE_TYPEMASK) == SHCOLSTATE_TYPE_INT) {
        key.hasNumber = SizeOfText(key.text, key.number);
    }
    return key;
}

bool ListSort::TakeValueKeys(double deadline) {
    const uint32_t count = uint32_t(m_rows.Count());
    for (; m_next < count; ++m_next) {
        m_values[m_next] = ValueOf(m_rows.ChildOfItem(m_next));
        if (SliceClockMs() >= deadline) {
            ++m_next;
            return m_next >= count;
        }
    }
    return true;
}

// By the value (a text that reads as none before those that do); in the name column, by the name.
int ListSort::CompareValues(ListRows::Item a, ListRows::Item b) const {
    const ValueKey& x = m_values[a];
    const ValueKey& y = m_values[b];
    if ((m_by.shellColumn & SHCIDS_COLUMNMASK) == 0) return CompareTexts(x.name, y.name);
    if (x.hasNumber != y.hasNumber) return x.hasNumber ? 1 : -1;
    if (x.hasNumber) return x.number < y.number ? -1 : (y.number < x.number ? 1 : 0);
    return CompareTexts(x.text, y.text);
}

int ListSort::CompareByShell(ListRows::Item a, ListRows::Item b) const {
    HRESULT hr = m_folder->CompareIDs(LPARAM(m_by.shellColumn & SHCIDS_COLUMNMASK), m_rows.ChildOfItem(a),
                                      m_rows.ChildOfItem(b));
    return SUCCEEDED(hr) ? short(HRESULT_CODE(hr)) : 0;
}

// The sort is stable over the items in name order and a descending order turns the column's comparison
// round, not the result, so every tie keeps the name order either way.
void ListSort::StartSorting() {
    m_phase = Phase::Sort;
    const ListRows::Item folders = ListRows::Item(m_rows.FolderCount());
    auto group = [folders](uint32_t item) { return item < folders ? 0 : 1; };
    std::function<int(uint32_t, uint32_t)> compare;
    auto order = [](auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); };
    if (m_byValue) {
        compare = [this](uint32_t a, uint32_t b) { return CompareValues(a, b); };
    } else {
        switch (m_by.key) {
        case RecordKey::Name:
            if (m_rows.InNameOrder()) {
                compare = [order](uint32_t a, uint32_t b) { return order(a, b); };
                break;
            }
            [[fallthrough]];
        case RecordKey::None:
            compare = [this](uint32_t a, uint32_t b) { return CompareByShell(a, b); };
            break;
        case RecordKey::Size:
            compare = [this, order](uint32_t a, uint32_t b) {
                return order(m_rows.RecordOfItem(a).size, m_rows.RecordOfItem(b).size);
            };
            break;
        case RecordKey::Written:
            compare = [this, order](uint32_t a, uint32_t b) {
                return order(m_rows.RecordOfItem(a).written, m_rows.RecordOfItem(b).written);
            };
            break;
        case RecordKey::Type:
            compare = [this, order](uint32_t a, uint32_t b) { return order(m_typeRank[a], m_typeRank[b]); };
            break;
        }
    }
    // Rows not in the shell's name order come in no name order: their ties are put in it here.
    std::function<int(uint32_t, uint32_t)> tie;
    if (m_byValue)
        tie = [this](uint32_t a, uint32_t b) { return CompareTexts(m_values[a].name, m_values[b].name); };
    const bool descending = m_by.descending;
    SlicedSort::Less less = [group, compare = std::move(compare), tie = std::move(tie),
                             descending](uint32_t a, uint32_t b) {
        if (group(a) != group(b)) return group(a) < group(b);
        const int order = descending ? compare(b, a) : compare(a, b);
        return order != 0 ? order < 0 : (tie && tie(a, b) < 0);
    };
    m_sort.Start(uint32_t(m_rows.Count()), std::move(less));
}

bool ListSort::Step(double deadline) {
    if (m_phase == Phase::Keys) {
        if (!(m_byValue ? TakeValueKeys(deadline) : TakeTypeKeys(deadline))) return false;
        StartSorting();
        if (SliceClockMs() >= deadline) return false;
    }
    if (m_phase == Phase::Sort) {
        if (!m_sort.Step(deadline)) return false;
        m_order.assign(m_sort.Order().begin(), m_sort.Order().end());
        m_typeRank.clear();
        m_typeRank.shrink_to_fit();
        m_values.clear();
        m_values.shrink_to_fit();
        m_phase = Phase::Done;
    }
    return true;
}
