// Wine's Trash, in a program of its own: nothing of Folvane's. It sends three files of different sizes
// and names to the Trash (`recycle_bin_faults`, in a prefix whose Trash may hold other items too), then
// prints what the Trash's folder says of them; they are left there. Under Wine 8:
// - CompareIDs gives one order whatever the column: the length of the items' IDs, then their bytes, so
//   "doomed-5" comes before "doomed-28" and the size column is not in size order. This is why the list
//   orders the Trash by keys of its own (list/list_sort.h).
// - GetDetailsEx fails (E_NOTIMPL): the values are there as text alone, which the list reads back.
// - each item says it is a file-system item (SFGAO_FILESYSTEM), yet its parsing name is its bare name,
//   no path: the check that an item is still on the disk must pass it by (commands/item_checks.cpp).
// - its menu (Restore, Erase) names no verb, and the verb "delete" by name does nothing and returns S_OK:
//   Delete in the Trash runs the Erase item (commands/shell_context_menu.cpp).
// It exits 1 when CompareIDs' size column is not in size order, 0 when it is.
#include <shlobj.h>
#include <shlwapi.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

int wmain() {
    CoInitialize(nullptr);
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"recycle_bin_faults";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring tag = std::to_wstring(GetTickCount64());
    std::vector<std::wstring> names;
    for (int size : {66, 28, 5}) {
        names.push_back(tag + L"-doomed-" + std::to_wstring(size));
        const std::wstring path = folder + L"\\" + names.back();
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        const std::string bytes(size_t(size) * 1024, 'x');
        DWORD written = 0;
        WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
        CloseHandle(file);
        const std::wstring from = path + L'\0';
        SHFILEOPSTRUCTW op{};
        op.wFunc = FO_DELETE;
        op.pFrom = from.c_str();
        op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT;
        if (SHFileOperationW(&op) != 0) return 3;
    }
    IShellFolder* desktop = nullptr;
    PIDLIST_ABSOLUTE pidl = nullptr;
    IShellFolder2* trash = nullptr;
    IEnumIDList* items = nullptr;
    if (FAILED(SHGetDesktopFolder(&desktop)) ||
        FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_BITBUCKET, &pidl)) ||
        FAILED(desktop->BindToObject(pidl, nullptr, IID_PPV_ARGS(&trash))) ||
        trash->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, &items) != S_OK)
        return 3;
    struct Item {
        PITEMID_CHILD child;
        std::wstring name;
        int size;
    };
    std::vector<Item> ours;
    for (PITEMID_CHILD child = nullptr; items->Next(1, &child, nullptr) == S_OK;) {
        STRRET text;
        wchar_t name[MAX_PATH] = L"";
        if (SUCCEEDED(trash->GetDisplayNameOf(child, SHGDN_INFOLDER, &text)))
            StrRetToBufW(&text, child, name, MAX_PATH);
        auto at = std::find(names.begin(), names.end(), std::wstring(name));
        if (at == names.end()) continue;
        ours.push_back({child, name, std::stoi(at->substr(at->rfind(L'-') + 1))});
        wchar_t parsing[MAX_PATH] = L"";
        if (SUCCEEDED(trash->GetDisplayNameOf(child, SHGDN_FORPARSING, &text)))
            StrRetToBufW(&text, child, parsing, MAX_PATH);
        SFGAOF attributes = SFGAO_FILESYSTEM;
        trash->GetAttributesOf(1, const_cast<PCUITEMID_CHILD_ARRAY>(&child), &attributes);
        SHCOLUMNID id{};
        VARIANT value;
        VariantInit(&value);
        HRESULT details = trash->MapColumnToSCID(3, &id);
        if (SUCCEEDED(details)) details = trash->GetDetailsEx(child, &id, &value);
        std::printf("%ls: ID of %u bytes, parsing name \"%ls\", %s, GetDetailsEx(size) 0x%08lx\n", name,
                    unsigned(child->mkid.cb), parsing,
                    (attributes & SFGAO_FILESYSTEM) ? "a file-system item" : "no file-system item",
                    static_cast<unsigned long>(details));
    }
    if (ours.size() != names.size()) return 3;
    int status = 0;
    for (UINT column = 0; column < 6; ++column) {
        std::vector<Item> order = ours;
        std::stable_sort(order.begin(), order.end(), [&](const Item& a, const Item& b) {
            return short(HRESULT_CODE(trash->CompareIDs(column, a.child, b.child))) < 0;
        });
        std::printf("column %u:", column);
        for (const Item& item : order) std::printf(" %ls", item.name.c_str());
        std::printf("\n");
        if (column == 3 && !std::is_sorted(order.begin(), order.end(),
                                           [](const Item& a, const Item& b) { return a.size < b.size; }))
            status = 1;
    }
    std::printf(status ? "the size column is not in size order\n" : "the size column is in size order\n");
    return status;
}
