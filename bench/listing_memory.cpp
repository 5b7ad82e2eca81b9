#include "listing_memory.h"

#include "shell_floor.h"

#include "core/shell_folder.h"
#include "list/list_model.h"
#include "list/list_rows.h"
#include "reading/directory_entries.h"
#include "reading/file_system_listing.h"
#include "reading/folder_listing.h"
#include "reading/name_keys.h"
#include "reading/sliced_sort.h"

#include <commctrl.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

size_t Committed() { return CommittedBytesOf(GetCurrentProcess()); }

// Committed memory's growth since `before`, per item (0 when it shrank).
double PerItem(size_t before, size_t items) {
    const size_t now = Committed();
    return items && now > before ? double(now - before) / double(items) : 0.0;
}

// How long the process is left alone before a figure of what stays is read: the platform's worker of
// the directory's read ends and its memory is given back.
const DWORD kSettleMs = 1000;

} // namespace

void PrintListingMemory(const std::wstring& path, const char* label, HWND parent, bool tenModels) {
    AbsolutePidl pidl = AbsolutePidl::FromParsingName(path);
    std::unique_ptr<TShellFolder> folder = TShellFolder::FromPidl(pidl);
    size_t items = 0;

    // The platform's read of the directory alone: held (every entry gone through, the reading open),
    // then what it leaves once let go.
    double directoryHeld = 0, directoryLeft = 0;
    {
        const size_t before = Committed();
        {
            DirectoryEntries entries(path, L"Listing the folder");
            WIN32_FIND_DATAW entry;
            while (entries.Next(entry)) ++items;
            directoryHeld = PerItem(before, items);
        }
        Sleep(kSettleMs);
        directoryLeft = PerItem(before, items);
    }

    // The child PIDLs as the shell makes them, each in its own block of the COM allocator, and their own
    // bytes: the difference is the allocator's cost per block.
    double pidlHeap = 0, pidlSize = 0;
    size_t pidls = 0;
    {
        std::vector<ChildPidl> children;
        children.reserve(items + 16);
        const size_t before = Committed();
        size_t bytes = 0;
        {
            FileSystemListing listing(folder->ShellFolder(), folder->PathName(), true);
            ChildPidl child;
            bool isFolder = false;
            while (listing.Next(child, isFolder)) {
                bytes += ILGetSize(reinterpret_cast<PCUIDLIST_RELATIVE>(child.get()));
                children.push_back(std::move(child));
            }
        }
        Sleep(kSettleMs);
        pidls = children.size();
        pidlHeap = PerItem(before, pidls);
        pidlSize = pidls ? double(bytes) / double(pidls) : 0.0;
    }

    // The names' keys for a sort by keys, held while the listing sorts.
    double keys = 0;
    {
        NameKeys nameKeys;
        const size_t before = Committed();
        size_t count = 0;
        {
            DirectoryEntries entries(path, L"Listing the folder");
            WIN32_FIND_DATAW entry;
            while (entries.Next(entry)) {
                nameKeys.Add(entry.cFileName);
                ++count;
            }
        }
        Sleep(kSettleMs);
        keys = PerItem(before, count);
    }

    // The whole listing as the list runs it, its rows held; then the rows let go.
    double listingPeak = 0, rowsHeld = 0, rowsOwn = 0, rowsLeft = 0;
    int rowCount = 0;
    {
        const size_t before = Committed();
        size_t peak = before;
        ListRows rows;
        {
            FolderListing listing(*folder, nullptr, FolderListing::Options{});
            while (!listing.Step(SliceClockMs() + 10)) peak = std::max(peak, Committed());
            rows.Assign(listing.TakeFolders(), listing.TakeFiles(), true);
            peak = std::max(peak, Committed());
        }
        rowCount = rows.Count();
        Sleep(kSettleMs);
        listingPeak = rowCount ? double(peak - before) / rowCount : 0.0;
        rowsHeld = PerItem(before, size_t(rowCount));
        rowsOwn = rowCount ? double(rows.BytesHeld()) / rowCount : 0.0;
        rows.Clear();
        Sleep(kSettleMs);
        rowsLeft = PerItem(before, size_t(rowCount));
    }

    // Ten places holding the folder at once, as ten tabs would: each its own model, listed and kept.
    double tenModelsBytes = 0;
    if (tenModels) {
        const size_t before = Committed();
        std::vector<std::unique_ptr<ListModel>> models;
        size_t held = 0;
        for (int i = 0; i < 10; ++i) {
            auto model = std::make_unique<ListModel>();
            model->Begin(TShellFolder::FromPidl(pidl), false, nullptr, FolderListing::Options{});
            while (!model->StepListing(SliceClockMs() + 10)) {}
            model->Publish(nullptr, true);
            held += size_t(model->Rows().Count());
            models.push_back(std::move(model));
        }
        Sleep(kSettleMs);
        tenModelsBytes = PerItem(before, held);
    }

    // An owner-data list view's own cost per item: it should keep nothing per row.
    double control = 0;
    {
        HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | LVS_LIST | LVS_OWNERDATA, 0, 0, 300, 300,
                                    parent, nullptr, GetModuleHandleW(nullptr), nullptr);
        const size_t before = Committed();
        ListView_SetItemCountEx(list, rowCount, LVSICF_NOINVALIDATEALL);
        control = PerItem(before, size_t(rowCount));
        DestroyWindow(list);
    }

    std::printf("memory_directory_read_held_bytes_per_item_%s=%.0f\n", label, directoryHeld);
    std::printf("memory_directory_read_left_bytes_per_item_%s=%.0f\n", label, directoryLeft);
    std::printf("memory_pidl_size_bytes_per_item_%s=%.0f\n", label, pidlSize);
    std::printf("memory_pidl_own_block_bytes_per_item_%s=%.0f\n", label, pidlHeap);
    std::printf("memory_name_keys_bytes_per_item_%s=%.0f\n", label, keys);
    std::printf("memory_listing_peak_bytes_per_item_%s=%.0f\n", label, listingPeak);
    std::printf("memory_rows_held_bytes_per_item_%s=%.0f\n", label, rowsHeld);
    std::printf("memory_rows_own_bytes_per_item_%s=%.0f\n", label, rowsOwn);
    std::printf("memory_rows_left_bytes_per_item_%s=%.0f\n", label, rowsLeft);
    std::printf("memory_list_control_bytes_per_item_%s=%.0f\n", label, control);
    if (tenModels) std::printf("memory_ten_models_bytes_per_item_%s=%.0f\n", label, tenModelsBytes);
    std::fflush(stdout);
}
