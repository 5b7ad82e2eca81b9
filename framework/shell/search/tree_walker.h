// Every entry below a folder, read at the file system's floor: FindFirstFileExW with large fetches and
// no short names, one directory after another, the nearest first. What the list leaves out is left out
// here: hidden entries (by their attribute, Unix dot-files among them under Wine), and so whatever is
// below a hidden folder, unless the walk is told to show them as the list can be. Links and junctions
// (reparse points; under Wine, Unix symbolic links) are entries like any other but never followed, so a link
// to a folder above cannot make a walk endless, and each entry is met once. A folder that cannot be read
// (access refused, gone meanwhile) is passed over and counted.
//
// With kept names (search/kept_names.h), a folder whose last-write time is the one kept is answered
// from what was kept, and one read from the disk is kept; readDisk (F5) reads every folder from the
// disk and keeps it anew.
#pragma once

#include "search/kept_names.h"

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

class WalkVisitor {
public:
    // The folder whose entries come next (until the next call).
    virtual void Folder(const std::wstring& path) = 0;
    virtual void Entry(std::wstring_view name, const FolderEntries::Entry& entry) = 0;

protected:
    ~WalkVisitor() = default;
};

struct WalkOptions {
    KeptNames* kept = nullptr; // none: every folder is read from the disk, and nothing kept
    bool readDisk = false;
    bool withHidden = false;
    // Looked at between entries: once set, the walk ends at the next entry.
    const std::atomic<bool>* cancel = nullptr;
};

struct WalkCounts {
    size_t foldersRead = 0; // from the disk
    size_t foldersKept = 0; // answered from kept names
    size_t skipped = 0;     // that could not be read
    HRESULT firstSkipped = S_OK;
    std::wstring firstSkippedPath;
    bool cancelled = false;
};

// Walks below `root` (a full path), on the calling thread.
WalkCounts WalkBelow(const std::wstring& root, WalkVisitor& visitor, const WalkOptions& options = {});
