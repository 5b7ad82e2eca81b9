// The rows of a folder put in the order of one of its columns, a slice at a time and with no window:
// folders stay before files, each group in the column's order, ties in the name order the rows came in,
// whichever way the order goes (as Explorer keeps them). In a file-system folder whose items
// came from its directory, a size, date or type order uses keys taken once per item from what the
// listing read (and one type name per extension), since a CompareIDs call per pair would take seconds
// over a million items; any other column, or any other folder, is ordered by the folder's CompareIDs
// with the column in the low word, except where that order is wrong: the Trash's CompareIDs under Wine
// orders its items by the length and bytes of their IDs whatever the column
// (tests/wine/recycle_bin_faults.cpp), so its rows are ordered by keys taken once per item from the
// column's value (the value itself where the shell gives it, else its text read as a date or a size)
// and its name.
#pragma once

#include "list/list_columns.h"
#include "list/list_rows.h"
#include "reading/sliced_sort.h"

#include <shlobj.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class ListSort {
public:
    struct By {
        UINT shellColumn = 0;
        RecordKey key = RecordKey::None; // what the listing's record gives for the column, where it does
        UINT typeColumn = 0;             // RecordKey::Type: the column whose text is the type's name
        bool descending = false;
    };
    // rows: listed in the folder's name order, folders first. folder: the folder that names them, held
    // until the sort is done or dropped.
    ListSort(const ListRows& rows, IShellFolder* folder, const By& by);

    // Works until deadline (a SliceClockMs value); true once the order is complete.
    bool Step(double deadline);
    // Once done: row -> item.
    std::vector<ListRows::Item> TakeOrder() { return std::move(m_order); }

    // Whether rows of a file-system folder may be ordered by this column from their records.
    static bool UsesRecords(const ListRows& rows, bool fileSystem, RecordKey key);
    // Whether the folder's own order is not to be trusted, so that even its name order is worked out.
    static bool ShellOrderWrong(IShellFolder* folder);

private:
    enum class Phase { Keys, Sort, Done };
    // An item's place in the column where the shell's order is wrong: a number where the value is one.
    struct ValueKey {
        std::wstring name;
        std::wstring text;
        double number = 0;
        bool hasNumber = false;
    };
    bool TakeTypeKeys(double deadline);
    bool TakeValueKeys(double deadline);
    ValueKey ValueOf(PCUITEMID_CHILD child) const;
    int CompareValues(ListRows::Item a, ListRows::Item b) const;
    void StartSorting();
    int CompareByShell(ListRows::Item a, ListRows::Item b) const;

    const ListRows& m_rows;
    handles::com_ptr<IShellFolder> m_folder;
    handles::com_ptr<IShellFolder2> m_details;
    By m_by;
    Phase m_phase = Phase::Keys;
    uint32_t m_next = 0;    // the next item whose key is taken
    bool m_byValue = false; // m_values, not CompareIDs, give the order
    std::vector<ValueKey> m_values;
    std::vector<uint32_t> m_typeRank;
    std::unordered_map<std::wstring, uint32_t> m_typeOfExtension; // while the keys are taken: type name index
    std::vector<std::wstring> m_typeNames;
    SlicedSort m_sort;
    std::vector<ListRows::Item> m_order;
};
