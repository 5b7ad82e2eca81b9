// The folders that the list's last whole reading of a directory found, kept for the tree: the node of
// the folder the list has just read opens without reading its directory again, as long as that
// directory has not changed since. Under Wine the node's own read of a directory of 100,000 entries is
// most of a second (the first read and the rest: every entry is looked at to find the folders), where
// taking the folders kept costs a few milliseconds.
//
// Unchanged means its last-write time is the one it had when the list read it: adding, removing or
// renaming an entry sets that time. A directory written less than two seconds before the reading began
// is not kept, since a change in the same step of a coarse clock (a FAT disk's is two seconds) would
// leave the time as it was. A change to an entry's attributes alone (hidden, say) is seen by neither
// pane until F5, which reads the disk whatever is kept.
#pragma once

#include "reading/folder_listing.h"

#include <windows.h>

#include <string>
#include <vector>

#include <optional>

// The last-write time of the directory at `path`, and the time now; false when it cannot be read.
bool DirectoryWritten(const std::wstring& path, FILETIME& written, FILETIME& now);

// Whether a directory written at `written` may be kept as read by a reading begun at `readStarted`: a
// change in the same step of a coarse clock would leave its time as it was.
bool WrittenWellBefore(FILETIME written, FILETIME readStarted);

// One directory's folders at most: the list reads one folder at a time. The navigator that links the
// list and the tree owns it (navigation/shell_navigation.h): the list keeps into it what it read, the
// tree's nodes take from it, and a list with no tree keeps nothing.
class KeptFolders {
public:
    // Keeps the folders (in the folder's order) that a whole reading of the directory at `path` begun at
    // `readStarted` found, hidden ones among them or not, when the directory was written at `written`
    // (before the reading); it replaces what was kept before. Nothing is kept when the directory was
    // written too shortly before the reading.
    void Keep(const std::wstring& path, bool withHidden, FILETIME written, FILETIME readStarted,
              ListedItems folders);
    // The folders kept for the directory at `path`, read with hidden ones or not as asked, when it is
    // unchanged since: true, and they are handed over (and kept no more). False when none are kept for it.
    bool Take(const std::wstring& path, bool withHidden, ListedItems& folders);

private:
    struct Kept {
        std::wstring path;
        bool withHidden = false;
        FILETIME written{};
        ListedItems folders;
    };
    std::optional<Kept> m_kept;
};
