/*
 * Names and tests of paths for the engine's questions and its undo: the "Keep both" name, an
 * item's kind, size and time as the file system has them, and ordinal path comparisons that ignore
 * case.
 */
#include "commands/transfer/transfer_names.h"

#include "core/file_system_path.h"

std::wstring KeepBothName(const std::wstring& leaf, bool isFolder,
                          const std::function<bool(const std::wstring&)>& taken) {
    // A name that starts with its only dot (".profile") is all name and no extension.
    size_t dot = isFolder ? std::wstring::npos : leaf.rfind(L'.');
    // ".profile" has its only dot first, so it gives ".profile (2)", not " (2).profile".
    if (dot == 0) dot = std::wstring::npos;
    const std::wstring stem = leaf.substr(0, dot);
    std::wstring extension;
    if (dot != std::wstring::npos) extension = leaf.substr(dot);
    // "a.txt" gives "a (2).txt"; when taken says yes, "a (3).txt", and so on until a name is free.
    std::wstring name = stem + L" (2)" + extension;
    for (int n = 3; taken(name); ++n) name = stem + L" (" + std::to_wstring(n) + L")" + extension;
    return name;
}

std::optional<ItemFacts> FactsOf(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(ExactPath(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    ItemFacts facts;
    facts.path = path;
    facts.folder = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    // The high and low halves make one 64-bit size; a folder counts as 0.
    facts.size = facts.folder ? 0 : (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    facts.written = data.ftLastWriteTime;
    return facts;
}

bool Unchanged(const ItemFacts& then, const ItemFacts& now) {
    if (then.folder != now.folder) return false;
    // A folder's time changes with every item put in or taken out, by the undo itself too.
    if (then.folder) return true;
    return then.size == now.size && CompareFileTime(&then.written, &now.written) == 0;
}

// With no backslash, npos + 1 wraps to 0 and the whole path is the leaf.
std::wstring LeafOfPath(const std::wstring& path) { return path.substr(path.find_last_of(L'\\') + 1); }

std::wstring ParentOfPath(const std::wstring& path) {
    const size_t slash = path.find_last_of(L'\\');
    // "C:\a" gives "C:\", keeping the root's backslash; "a" gives an empty parent.
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash == 2 ? 3 : slash);
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), int(a.size()), b.c_str(), int(b.size()), TRUE) == CSTR_EQUAL;
}

bool WithinPath(const std::wstring& inner, const std::wstring& outer) {
    if (inner.size() < outer.size() || !SamePath(inner.substr(0, outer.size()), outer)) return false;
    // "C:\ab" is not within "C:\a", but "C:\a\b" is; an outer ending in a backslash, such as
    // "C:\", takes any longer path that starts with it.
    return inner.size() == outer.size() || inner[outer.size()] == L'\\' || outer.back() == L'\\';
}
