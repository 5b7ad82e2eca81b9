/*
 * Measures, in milliseconds of SliceClockMs and in this process, what a folder listing cannot go
 * below. The measures are a bare shell enumeration with a CompareIDs sort, the
 * FindFirstFileExW/FindNextFileW read, one lookup of an absent name, the committed-memory growth
 * per child PIDL, and a bare tree view's inserts and expand. The functions share no state, and
 * each opens what it needs itself.
 */
#include "shell_floor.h"

#include "core/shell_folder.h"
#include "reading/file_system_listing.h"
#include "reading/sliced_sort.h"

#include <commctrl.h>
#include <psapi.h>

#include <algorithm>
#include <vector>

double ShellFloorMs(const AbsolutePidl& pidl, bool attributes, size_t& count, FloorParts* parts) {
    double start = SliceClockMs();
    auto folder = TShellFolder::FromPidl(pidl);
    IShellFolder* shell = folder->ShellFolder();
    handles::com_ptr<IEnumIDList> items;
    shell->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, items.put());
    std::vector<ChildPidl> children;
    size_t folders = 0;
    double attributesMs = 0;
    for (;;) {
        // Up to 64 PIDLs come back per Next call; each is adopted at once so that a ChildPidl owns
        // it.
        PITEMID_CHILD batch[64];
        ULONG got = 0;
        HRESULT hr = items->Next(64, batch, &got);
        for (ULONG i = 0; i < got; ++i) {
            children.push_back(ChildPidl::Adopt(batch[i]));
            if (attributes) {
                double asked = SliceClockMs();
                PCUITEMID_CHILD raw = children.back().get();
                // The flags go in as the attributes asked for and come back as those that hold.
                SFGAOF flags = SFGAO_FOLDER;
                if (SUCCEEDED(shell->GetAttributesOf(1, &raw, &flags)) && (flags & SFGAO_FOLDER)) ++folders;
                attributesMs += SliceClockMs() - asked;
            }
        }
        // Next gives S_FALSE with its last, shorter batch, which the loop above has already taken
        // before this leaves.
        if (hr != S_OK || got == 0) break;
    }
    double sortStart = SliceClockMs();
    std::sort(children.begin(), children.end(), [shell](const ChildPidl& a, const ChildPidl& b) {
        // CompareIDs puts its order in the low 16 bits of the HRESULT; as a short, 0xFFFF reads as
        // -1, so a sorts before b.
        return short(HRESULT_CODE(shell->CompareIDs(0, a.get(), b.get()))) < 0;
    });
    count = children.size();
    if (parts) {
        parts->sortMs = SliceClockMs() - sortStart;
        parts->attributesMs = attributesMs;
        // The attribute calls were timed inside the loop, so they are taken out of the time before
        // the sort.
        parts->enumerateMs = sortStart - start - attributesMs;
    }
    (void)folders; // asked for as the list asks, not used
    return SliceClockMs() - start;
}

DirectoryRead ReadDirectoryOnce(const std::wstring& path) {
    DirectoryRead read;
    WIN32_FIND_DATAW data;
    double start = SliceClockMs();
    // FindExInfoBasic leaves short names out, and FIND_FIRST_EX_LARGE_FETCH asks for larger reads
    // per call.
    HANDLE find = FindFirstFileExW((path + L"\\*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                   nullptr, FIND_FIRST_EX_LARGE_FETCH);
    double first = SliceClockMs();
    read.firstCallMs = first - start;
    // On failure only firstCallMs is set, and the counts stay 0.
    if (find == INVALID_HANDLE_VALUE) return read;
    for (;;) {
        const wchar_t* name = data.cFileName;
        // Only "." and ".." are skipped; a name such as ".git" is still counted.
        if (!(name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0)))) {
            ++read.entries;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ++read.folders;
        }
        double before = SliceClockMs();
        BOOL more = FindNextFileW(find, &data);
        // The last call, which returns FALSE, is timed as well.
        read.longestNextMs = std::max(read.longestNextMs, SliceClockMs() - before);
        if (!more) break;
    }
    FindClose(find);
    // restMs runs from the end of the first call through FindClose.
    read.restMs = SliceClockMs() - first;
    return read;
}

double MissingNameMs(const std::wstring& path) {
    double start = SliceClockMs();
    // The result is not used; only the time of the lookup counts.
    GetFileAttributesW((path + L"\\desktop.ini").c_str());
    return SliceClockMs() - start;
}

size_t CommittedBytesOf(HANDLE process) {
    // cb must hold the struct's size before the call.
    PROCESS_MEMORY_COUNTERS counters{sizeof(counters)};
    if (!GetProcessMemoryInfo(process, &counters, sizeof(counters))) return 0;
    return counters.PagefileUsage;
}

double PidlBytesPerItem(const AbsolutePidl& pidl, size_t& count) {
    auto folder = TShellFolder::FromPidl(pidl);
    std::vector<ChildPidl> children;
    // The vector's own room is taken before the first reading, so that only the PIDLs grow.
    children.reserve(2'000'000);
    size_t before = CommittedBytesOf(GetCurrentProcess());
    {
        // The listing is scoped so that it is gone before the second reading, leaving only the
        // held PIDLs.
        FileSystemListing listing(folder->ShellFolder(), folder->PathName(), false);
        ChildPidl child;
        bool isFolder = false;
        while (listing.Next(child, isFolder)) children.push_back(std::move(child));
    }
    size_t after = CommittedBytesOf(GetCurrentProcess());
    count = children.size();
    // A shrink counts as 0. For example, 64 MiB of growth over 1,000,000 items gives about 67.1
    // bytes each, and no items gives 0.
    return count ? double(after > before ? after - before : 0) / double(count) : 0.0;
}

namespace {

LRESULT CALLBACK TreeHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == TVN_GETDISPINFOW) {
        TVITEMW& item = reinterpret_cast<NMTVDISPINFOW*>(lParam)->item;
        // The name comes from the index stored in lParam at insertion, so 42 gives "item000042".
        if (item.mask & TVIF_TEXT) swprintf(item.pszText, item.cchTextMax, L"item%06d", int(item.lParam));
        // With no children, no child gets a button.
        if (item.mask & TVIF_CHILDREN) item.cChildren = 0;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // For example, {8, 1, 3, 2} sorts to 1, 2, 3, 8, which gives (2 + 3) / 2 = 2.5.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double TreeExpandMs(size_t nodes, double* insertMs) {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSW host{};
    host.lpfnWndProc = TreeHostProc;
    host.hInstance = GetModuleHandleW(nullptr);
    host.lpszClassName = L"FolvaneBenchTreeHost";
    // On a second call the class is already registered; that failure is ignored, and the existing
    // class serves CreateWindowW.
    RegisterClassW(&host);
    HWND window = CreateWindowW(host.lpszClassName, L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 600,
                                nullptr, nullptr, host.hInstance, nullptr);
    HWND tree = CreateWindowW(WC_TREEVIEWW, L"", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES, 0, 0,
                              300, 600, window, nullptr, host.hInstance, nullptr);
    TVINSERTSTRUCTW insert{};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_CHILDREN;
    insert.item.pszText = const_cast<wchar_t*>(L"parent");
    insert.item.cChildren = 1;
    HTREEITEM parent = TreeView_InsertItem(tree, &insert);
    insert.hParent = parent;
    insert.item.mask = TVIF_TEXT | TVIF_CHILDREN | TVIF_PARAM;
    // The children are named through TVN_GETDISPINFOW, which TreeHostProc answers.
    insert.item.pszText = LPSTR_TEXTCALLBACKW;
    insert.item.cChildren = I_CHILDRENCALLBACK;
    const double inserting = SliceClockMs();
    for (size_t i = 0; i < nodes; ++i) {
        insert.item.lParam = LPARAM(i);
        TreeView_InsertItem(tree, &insert);
    }
    if (insertMs) *insertMs = SliceClockMs() - inserting;
    double start = SliceClockMs();
    TreeView_Expand(tree, parent, TVE_EXPAND);
    double took = SliceClockMs() - start;
    // Destroying the host window also destroys its child tree view.
    DestroyWindow(window);
    return took;
}
