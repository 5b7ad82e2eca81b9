/*
 * Takes the files a paste or a drop carries and starts moving or copying them into a folder on the
 * disk. FilePathsOf reads the paths out of a data object's CF_HDROP list. TransferFiles checks the
 * folder, spells each path out in full and hands sources and target to the window's file
 * operations, which run in the background. CopyName picks the name a copy takes beside an item of
 * the same name.
 */
#include "commands/file_transfer.h"

#include "commands/file_operations.h"
#include "commands/transfer/transfer_names.h"
#include "core/file_system_path.h"
#include "error.h"
#include "handles.h"
#include "message_text.h"

#include <shellapi.h>

#include <algorithm>
#include <utility>

namespace {

bool IsFolder(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(ExactPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A path as the system spells it out, without a trailing backslash, for comparing one with another.
std::wstring Normal(const std::wstring& path) {
    // A first try with room for MAX_PATH; when that is too short, the call returns the size it
    // needs, terminator included, and a second call uses it.
    std::wstring full(MAX_PATH, L'\0');
    DWORD length = GetFullPathNameW(path.c_str(), DWORD(full.size()), full.data(), nullptr);
    if (length >= full.size()) {
        full.resize(length);
        length = GetFullPathNameW(path.c_str(), DWORD(full.size()), full.data(), nullptr);
    }
    // Zero, or a length still not below the buffer's size, leaves the string empty, and the path
    // is then kept as it was given.
    full.resize(length && length < full.size() ? length : 0);
    if (full.empty()) full = path;
    while (full.size() > 3 && full.back() == L'\\') full.pop_back();
    // Stopping at three characters keeps a drive's root as "C:\", while "C:\dir\" comes back as
    // "C:\dir".
    return full;
}

} // namespace

std::vector<std::wstring> FilePathsOf(IDataObject* data) {
    std::vector<std::wstring> paths;
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    handles::stg_medium medium;
    if (!data || FAILED(data->GetData(&format, medium.put())) || medium.get().tymed != TYMED_HGLOBAL)
        return paths;
    auto drop = static_cast<HDROP>(medium.get().hGlobal);
    UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // Asked with no buffer, the call gives the length without its null; size + 1 below lets it
        // write that null into the string's own terminator.
        std::wstring path(DragQueryFileW(drop, i, nullptr, 0), L'\0');
        if (path.empty()) continue;
        DragQueryFileW(drop, i, path.data(), UINT(path.size() + 1));
        paths.push_back(std::move(path));
    }
    return paths;
}

std::wstring CopyName(const std::wstring& leaf, bool isFolder,
                      const std::function<bool(const std::wstring&)>& taken) {
    // A name that starts with its only dot (".profile") is all name and no extension.
    size_t dot = isFolder ? std::wstring::npos : leaf.rfind(L'.');
    if (dot == 0) dot = std::wstring::npos;
    const std::wstring stem = leaf.substr(0, dot),
                       extension = dot == std::wstring::npos ? L"" : leaf.substr(dot);
    std::wstring name = stem + L" - Copy" + extension;
    // With "report - Copy.txt" and "report - Copy (2).txt" both taken, "report.txt" gets "report -
    // Copy (3).txt"; the loop stops only when `taken` says no.
    for (int n = 2; taken(name); ++n) name = stem + L" - Copy (" + std::to_wstring(n) + L")" + extension;
    return name;
}

bool TransferFiles(HWND owner, const std::vector<std::wstring>& paths, const std::wstring& folder,
                   bool move) {
    if (paths.empty()) return false;
    if (!IsFolder(folder))
        throw Exception(
            std::wstring(move ? L"Moving " : L"Copying ") +
            (paths.size() == 1 ? Quoted(LeafOfPath(paths[0])) : std::to_wstring(paths.size()) + L" items") +
            L" into " + QuotedPath(folder) + L" failed: the folder is not there any more.");
    const std::wstring target = Normal(folder);
    std::vector<std::wstring> sources;
    for (const std::wstring& path : paths) sources.push_back(Normal(path));
    // A cut pasted into its own folder moves nothing, and may still be pasted elsewhere.
    if (move && std::all_of(sources.begin(), sources.end(), [&](const std::wstring& source) {
            // Nothing starts only when every source already sits in the target; one source from
            // elsewhere starts the move with all of them.
            return SamePath(ParentOfPath(source), target);
        }))
        return false;
    TFileOperations::Of(owner).Start({.kind = move ? TransferKind::Move : TransferKind::Copy,
                                      .sources = std::move(sources),
                                      .target = target});
    return true;
}
