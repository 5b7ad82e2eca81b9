#include "commands/file_transfer.h"

#include "commands/name_fit.h"
#include "core/file_system_path.h"
#include "error.h"
#include "handles.h"
#include "message_text.h"

#include <shellapi.h>

#include <set>
#include <utility>

namespace {

std::vector<std::wstring> g_itemsMade;

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(ExactPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsFolder(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(ExactPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A path as the system spells it out, without a trailing backslash, for comparing one with another.
std::wstring Normal(const std::wstring& path) {
    std::wstring full(MAX_PATH, L'\0');
    DWORD length = GetFullPathNameW(path.c_str(), DWORD(full.size()), full.data(), nullptr);
    if (length >= full.size()) {
        full.resize(length);
        length = GetFullPathNameW(path.c_str(), DWORD(full.size()), full.data(), nullptr);
    }
    full.resize(length && length < full.size() ? length : 0);
    if (full.empty()) full = path;
    while (full.size() > 3 && full.back() == L'\\') full.pop_back();
    return full;
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), int(a.size()), b.c_str(), int(b.size()), TRUE) == CSTR_EQUAL;
}

// Whether `inner` is `outer` or lies below it.
bool WithinPath(const std::wstring& inner, const std::wstring& outer) {
    if (inner.size() < outer.size() || !SamePath(inner.substr(0, outer.size()), outer)) return false;
    return inner.size() == outer.size() || inner[outer.size()] == L'\\' || outer.back() == L'\\';
}

std::wstring LeafOf(const std::wstring& path) { return path.substr(path.find_last_of(L'\\') + 1); }
std::wstring ParentOf(const std::wstring& path) {
    size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash == 2 ? 3 : slash);
}

// What the copy engine's own codes (DE_*, documented for SHFileOperation, and not Win32 errors though
// they share numbers with some) mean; anything else is taken as a Win32 error, as Wine returns some.
std::wstring EngineReason(int code) {
    switch (code) {
    case 0x71:
        return L"the source and the destination are the same file";
    case 0x72:
    case 0x7A:
        return L"the files cannot be given those destinations";
    case 0x73:
        return L"the destination lies on another drive";
    case 0x74:
        return L"a drive's root folder cannot be moved or renamed";
    case 0x75:
    case int(ERROR_CANCELLED):
        return L"the operation was cancelled";
    case 0x76:
    case 0x7D:
        return L"the destination folder is inside the folder moved or copied";
    case 0x78:
        return L"access to the file is denied";
    case 0x79:
    case 0x81:
        return L"a name or a path is too long";
    case 0x7C:
        return L"a file or the destination does not exist or cannot be named";
    case 0x7E:
        return L"a file of that name is where a folder would go";
    case 0x80:
        return L"a folder of that name is where a file would go";
    case 0x82:
    case 0x83:
    case 0x84:
    case 0x85:
    case 0x86:
        return L"the destination is a disc that cannot be written to";
    case 0x402:
        return L"a file cannot be found";
    case 0x10000:
        return L"the destination cannot be written to";
    default:
        return SystemMessage(HRESULT_FROM_WIN32(DWORD(code)));
    }
}

std::wstring WhatIsMoved(const std::vector<std::wstring>& paths) {
    if (paths.size() == 1) return Quoted(LeafOf(paths[0]));
    return std::to_wstring(paths.size()) + L" items";
}

[[noreturn]] void Fail(bool move, const std::vector<std::wstring>& paths, const std::wstring& folder,
                       const std::wstring& reason) {
    throw Exception(std::wstring(move ? L"Moving " : L"Copying ") + WhatIsMoved(paths) + L" into " +
                    QuotedPath(folder) + L" failed: " + reason + L".");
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
    for (int n = 2; taken(name); ++n) name = stem + L" - Copy (" + std::to_wstring(n) + L")" + extension;
    return name;
}

std::vector<std::wstring> TakeItemsMade() { return std::exchange(g_itemsMade, {}); }

void NoteItemsMade(std::vector<std::wstring> paths) { g_itemsMade = std::move(paths); }

bool TransferFiles(HWND owner, const std::vector<std::wstring>& paths, const std::wstring& folder,
                   bool move) {
    g_itemsMade.clear();
    if (paths.empty()) return false;
    // Wine's engine makes a destination folder that is not there: a folder gone would come back,
    // holding only what was pasted.
    if (!IsFolder(folder)) Fail(move, paths, folder, L"the folder is not there any more");
    const std::wstring target = Normal(folder);

    // The engine takes its sources and their destinations as buffers of names, each ended by a null, the
    // whole by another; a destination for each, since Wine cancels a move of several files into one
    // folder, and since a copy into the file's own folder needs a name of its own.
    std::wstring from, to;
    std::vector<std::wstring> sources, destinations, missing;
    std::set<std::wstring> chosen; // the copies' names picked so far, in upper case
    auto taken = [&](const std::wstring& name) {
        std::wstring upper = name;
        CharUpperBuffW(upper.data(), DWORD(upper.size()));
        return chosen.count(upper) || Exists(JoinPath(target, name));
    };
    for (const std::wstring& path : paths) {
        const std::wstring source = Normal(path);
        if (!Exists(source)) {
            missing.push_back(source);
            continue;
        }
        if (IsFolder(source) && WithinPath(target, source))
            Fail(move, {source}, folder, L"a folder cannot go into itself or into a folder inside it");
        std::wstring leaf = LeafOf(source);
        if (SamePath(ParentOf(source), target)) {
            if (move) continue; // already where it is to go
            leaf = CopyName(leaf, IsFolder(source), taken);
            std::wstring upper = leaf;
            CharUpperBuffW(upper.data(), DWORD(upper.size()));
            chosen.insert(upper);
        }
        // A path the shell would cut, or a name whose last dots it would drop: refused before anything
        // moves, for every item, a folder's own items included.
        const std::wstring misfit = NameMisfit(target, leaf, IsFolder(source) ? DeepestBelow(source) : 0);
        if (!misfit.empty()) Fail(move, {source}, folder, misfit);
        // Wine's engine puts a file into a folder of the file's name that is there, and says nothing: a
        // name taken by the other kind is refused before anything moves, as the shell refuses it.
        const std::wstring destination = JoinPath(target, leaf);
        if (Exists(destination) && IsFolder(destination) != IsFolder(source))
            Fail(move, {source}, folder,
                 IsFolder(destination) ? L"a folder of that name is there" : L"a file of that name is there");
        sources.push_back(source);
        destinations.push_back(destination);
        from += source + L'\0';
        to += destinations.back() + L'\0';
    }

    if (!sources.empty()) {
        from += L'\0';
        to += L'\0';
        SHFILEOPSTRUCTW operation{};
        operation.hwnd = owner;
        operation.wFunc = move ? FO_MOVE : FO_COPY;
        operation.pFrom = from.c_str();
        operation.pTo = to.c_str();
        // The engine's own error boxes would tell a failure a second time after the exception does.
        operation.fFlags = FOF_ALLOWUNDO | FOF_MULTIDESTFILES | FOF_NOERRORUI;
        const int result = SHFileOperationW(&operation);
        // What a cancelled transfer did make is selected all the same.
        for (const std::wstring& destination : destinations)
            if (Exists(destination)) g_itemsMade.push_back(destination);
        if (operation.fAnyOperationsAborted || result == int(ERROR_CANCELLED) || result == 0x75) return true;
        if (result != 0) Fail(move, sources, folder, EngineReason(result));
        // Wine's engine returns 0 for some files it did not copy (one it cannot read, a destination it
        // cannot write); a file declined at the question about a name taken still has one there.
        for (size_t i = 0; i < sources.size(); ++i)
            if (!Exists(destinations[i]))
                Fail(move, {sources[i]}, folder,
                     L"it is not there afterwards, and the system gave no reason");
    }
    if (!missing.empty())
        Fail(move, missing, folder,
             missing.size() == 1 ? L"it is not there any more" : L"they are not there any more");
    return !sources.empty();
}
