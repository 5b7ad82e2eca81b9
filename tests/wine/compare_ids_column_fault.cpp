// Wine's CompareIDs ignores the column, in a program of its own: nothing of Folvane's, a folder given by
// its path (`compare_ids_column_fault C:\some\folder`) holding files of different sizes. For each
// column the folder declares, it prints the order of the folder's files by CompareIDs(column) next to
// their sizes. Under Wine 8 every column gives the name order, the size column too, which is why the
// list orders a file-system folder's sizes, dates and types by what its listing read (list/list_sort.h).
// It exits 1 when the size column's order is not the order of the sizes, 0 when it is.
#include <shlobj.h>
#include <shlwapi.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    CoInitialize(nullptr);
    IShellFolder* desktop = nullptr;
    PIDLIST_ABSOLUTE pidl = nullptr;
    IShellFolder* folder = nullptr;
    IEnumIDList* items = nullptr;
    if (FAILED(SHGetDesktopFolder(&desktop)) ||
        FAILED(SHParseDisplayName(argv[1], nullptr, &pidl, 0, nullptr)) ||
        FAILED(desktop->BindToObject(pidl, nullptr, IID_PPV_ARGS(&folder))) ||
        folder->EnumObjects(nullptr, SHCONTF_NONFOLDERS, &items) != S_OK)
        return 3;
    struct File {
        PITEMID_CHILD child;
        ULONGLONG size;
        wchar_t name[MAX_PATH];
    };
    std::vector<File> files;
    for (PITEMID_CHILD child = nullptr; items->Next(1, &child, nullptr) == S_OK;) {
        File file{child, 0, L""};
        WIN32_FIND_DATAW data{};
        SHGetDataFromIDListW(folder, child, SHGDFIL_FINDDATA, &data, sizeof(data));
        file.size = (ULONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        lstrcpynW(file.name, data.cFileName, MAX_PATH);
        files.push_back(file);
    }
    int status = 0;
    for (UINT column = 0; column < 5; ++column) {
        std::vector<File> order = files;
        std::stable_sort(order.begin(), order.end(), [&](const File& a, const File& b) {
            return short(HRESULT_CODE(folder->CompareIDs(column, a.child, b.child))) < 0;
        });
        std::printf("column %u:", column);
        for (const File& file : order) std::printf(" %ls(%llu)", file.name, file.size);
        std::printf("\n");
        // Column 1 is the size in a file-system folder, on Windows and under Wine.
        if (column == 1 && !std::is_sorted(order.begin(), order.end(),
                                           [](const File& a, const File& b) { return a.size < b.size; }))
            status = 1;
    }
    std::printf(status ? "the size column is not in size order\n" : "the size column is in size order\n");
    return status;
}
