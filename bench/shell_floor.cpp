#include "shell_floor.h"

#include "file_system_listing.h"
#include "shell_folder.h"
#include "sliced_sort.h"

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
        PITEMID_CHILD batch[64];
        ULONG got = 0;
        HRESULT hr = items->Next(64, batch, &got);
        for (ULONG i = 0; i < got; ++i) {
            children.push_back(ChildPidl::Adopt(batch[i]));
            if (attributes) {
                double asked = SliceClockMs();
                PCUITEMID_CHILD raw = children.back().get();
                SFGAOF flags = SFGAO_FOLDER;
                if (SUCCEEDED(shell->GetAttributesOf(1, &raw, &flags)) && (flags & SFGAO_FOLDER)) ++folders;
                attributesMs += SliceClockMs() - asked;
            }
        }
        if (hr != S_OK || got == 0) break;
    }
    double sortStart = SliceClockMs();
    std::sort(children.begin(), children.end(), [shell](const ChildPidl& a, const ChildPidl& b) {
        return short(HRESULT_CODE(shell->CompareIDs(0, a.get(), b.get()))) < 0;
    });
    count = children.size();
    if (parts) {
        parts->sortMs = SliceClockMs() - sortStart;
        parts->attributesMs = attributesMs;
        parts->enumerateMs = sortStart - start - attributesMs;
    }
    (void)folders; // asked for as the list asks, not used
    return SliceClockMs() - start;
}

DirectoryRead ReadDirectoryOnce(const std::wstring& path) {
    DirectoryRead read;
    WIN32_FIND_DATAW data;
    double start = SliceClockMs();
    HANDLE find = FindFirstFileExW((path + L"\\*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                   nullptr, FIND_FIRST_EX_LARGE_FETCH);
    double first = SliceClockMs();
    read.firstCallMs = first - start;
    if (find == INVALID_HANDLE_VALUE) return read;
    for (;;) {
        const wchar_t* name = data.cFileName;
        if (!(name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0)))) {
            ++read.entries;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ++read.folders;
        }
        double before = SliceClockMs();
        BOOL more = FindNextFileW(find, &data);
        read.longestNextMs = std::max(read.longestNextMs, SliceClockMs() - before);
        if (!more) break;
    }
    FindClose(find);
    read.restMs = SliceClockMs() - first;
    return read;
}

double MissingNameMs(const std::wstring& path) {
    double start = SliceClockMs();
    GetFileAttributesW((path + L"\\desktop.ini").c_str());
    return SliceClockMs() - start;
}

size_t CommittedBytesOf(HANDLE process) {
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
        FileSystemListing listing(folder->ShellFolder(), folder->PathName(), false);
        ChildPidl child;
        bool isFolder = false;
        while (listing.Next(child, isFolder)) children.push_back(std::move(child));
    }
    size_t after = CommittedBytesOf(GetCurrentProcess());
    count = children.size();
    return count ? double(after > before ? after - before : 0) / double(count) : 0.0;
}
