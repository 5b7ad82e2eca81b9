#include "commands/transfer/transfer_plan.h"

#include "core/file_system_path.h"
#include "handles.h"

#include <algorithm>

namespace {

PlanEntry EntryOf(const std::wstring& path, const WIN32_FIND_DATAW& found) {
    PlanEntry entry;
    entry.source = path;
    entry.attributes = found.dwFileAttributes;
    entry.folder = found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    entry.size = entry.folder ? 0 : (uint64_t(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    entry.bytes = entry.size;
    entry.written = found.ftLastWriteTime;
    return entry;
}

} // namespace

size_t Discover(TransferPlan& plan, const std::wstring& path, bool enterLinks, TransferControl& control,
                const std::function<void(const PlanEntry&)>& counted) {
    const size_t top = plan.entries.size();
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(ExactPath(path).c_str(), GetFileExInfoStandard, &data)) {
        PlanEntry missing;
        missing.source = path;
        missing.missing = true;
        plan.entries.push_back(std::move(missing));
        ++plan.items;
        return top;
    }
    WIN32_FIND_DATAW found{};
    found.dwFileAttributes = data.dwFileAttributes;
    found.nFileSizeHigh = data.nFileSizeHigh;
    found.nFileSizeLow = data.nFileSizeLow;
    found.ftLastWriteTime = data.ftLastWriteTime;
    plan.entries.push_back(EntryOf(path, found));
    plan.items += 1;
    plan.bytes += plan.entries[top].size;
    counted(plan.entries[top]);

    // Depth first, with a stack of our own (a deep tree must not take the thread's stack), each
    // folder's items in the order the system gives them.
    std::vector<size_t> folders;
    auto enters = [&](const PlanEntry& entry) {
        return entry.folder && (enterLinks || !(entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT));
    };
    if (enters(plan.entries[top])) folders.push_back(top);
    std::vector<size_t> order; // the folders entered, parents before children
    while (!folders.empty() && !control.Cancelled()) {
        const size_t folder = folders.back();
        folders.pop_back();
        order.push_back(folder);
        const std::wstring folderPath = plan.entries[folder].source;
        handles::unique_hfind search = handles::adopt_find(
            FindFirstFileExW(ExactPath(JoinPath(folderPath, L"*")).c_str(), FindExInfoBasic, &found,
                             FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
        if (!search) continue;
        std::vector<size_t> inner;
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            // A folder of a million items takes seconds to read: a Cancel is seen inside it too.
            if ((plan.entries.size() & 1023) == 0 && control.Cancelled()) break;
            const size_t index = plan.entries.size();
            plan.entries.push_back(EntryOf(JoinPath(folderPath, name), found));
            plan.items += 1;
            plan.bytes += plan.entries[index].size;
            counted(plan.entries[index]);
            plan.entries[folder].children.push_back(index);
            if (enters(plan.entries[index])) inner.push_back(index);
        } while (FindNextFileW(search.get(), &found));
        // Backwards onto the stack, so that the first folder found is the first entered.
        for (auto it = inner.rbegin(); it != inner.rend(); ++it) folders.push_back(*it);
    }
    // The sums go up from the deepest folders, which were entered last.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        PlanEntry& folder = plan.entries[*it];
        for (size_t child : folder.children) {
            const PlanEntry& inner = plan.entries[child];
            folder.items += inner.items;
            folder.bytes += inner.bytes;
            folder.deepest =
                std::max(folder.deepest, inner.source.size() - folder.source.size() + inner.deepest);
        }
    }
    return top;
}
