// A directory's entries, read in blocks of 64 KiB through GetFileInformationByHandleEx. Under Wine,
// FindNextFile spends more on each entry than that call does: 100,000 entries after the first call took
// 610 to 790 ms through FindNextFile, against 500 to 700 ms in blocks, whatever their size (8 KiB to
// 1 MiB). A block of 64 KiB (some 600 entries) takes a few milliseconds; one of 1 MiB, 75.
//
// Under Wine the first read of a directory takes the whole directory in, in one call that cannot be
// split: 150 to 260 ms for 100,000 entries, 2.4 s for a million, the longest wait of a listing when it
// was made on the window's thread; each later block costs Wine a look at every entry in it. So a
// worker of the thread pool reads the blocks, from when the directory is opened, up to 16 blocks (1 MiB)
// ahead of the reader: the window answers during the first read, and what the reader does with each
// entry (an item made of it, say) goes on beside the reading of the next ones. The window's thread
// waits for the first block only as long as it is told to.
#pragma once

#include "reading/page_memory.h"

#include <windows.h>

#include <memory>
#include <string>

class DirectoryEntries {
public:
    // Opens the directory at `path` (a path GetFileAttributes takes) and starts reading its first block.
    // Throws an EOSError (with `operation` and the path) when it cannot be opened.
    DirectoryEntries(const std::wstring& path, const wchar_t* operation);
    // Does not wait for a block still being read: the worker stops after it and lets the directory go.
    // A big directory read to its end has Wine let go of its copy of it once closed.
    ~DirectoryEntries();
    DirectoryEntries(const DirectoryEntries&) = delete;
    DirectoryEntries& operator=(const DirectoryEntries&) = delete;

    // Waits for the first block until deadline (a SliceClockMs value; infinity waits as long as it
    // takes): true once it is in. Throws an EOSError when it could not be read; an empty directory, or
    // one whose entries are all gone, reads nothing.
    bool FirstBlockIn(double deadline);

    // The next entry, as FindNextFile gives it with FindExInfoBasic (no short name): false at the end,
    // or when a later block cannot be read (as FindNextFile ends a search). Waits for the first block
    // (and throws as FirstBlockIn does).
    bool Next(WIN32_FIND_DATAW& entry);

    // The readings whose directory is still open, by a reader or by the worker after its reader went.
    static long ReadingsHeld() noexcept;

private:
    struct Reading;
    using Block = PageBuffer; // from the pages: the entries' times and sizes are 8-byte aligned there
    bool TakeBlock();

    std::wstring m_path;
    const wchar_t* m_operation;
    std::shared_ptr<Reading> m_reading; // shared with the worker while it reads
    bool m_firstBlockIn = false;
    Block m_block; // the block being gone through
    const FILE_FULL_DIR_INFO* m_next = nullptr;
    bool m_lastBlock = false;
    size_t m_entriesRead = 0;
    std::wstring m_knownName; // of an entry read, whole, as the directory spells it
};
