// A directory's entries, read in blocks of 64 KiB through GetFileInformationByHandleEx. Under Wine,
// FindNextFile spends more on each entry than that call does: 100,000 entries after the first call took
// 610 to 790 ms through FindNextFile, against 500 to 700 ms in blocks, whatever their size (8 KiB to
// 1 MiB). As with FindFirstFile, the first block is read when the directory is opened, and under Wine
// that first read takes the whole directory in (the one call that cannot be split). A block of 64 KiB
// (some 600 entries) takes a few milliseconds; one of 1 MiB, 75.
#pragma once

#include "handles.h"

#include <windows.h>

#include <memory>
#include <string>

class DirectoryEntries {
public:
    // Opens the directory at `path` (a path GetFileAttributes takes) and reads its first block. Throws
    // an EOSError (with `operation` and the path) when it cannot be read; an empty directory, or one
    // whose entries are all gone, reads nothing.
    DirectoryEntries(const std::wstring& path, const wchar_t* operation);
    ~DirectoryEntries();
    DirectoryEntries(const DirectoryEntries&) = delete;
    DirectoryEntries& operator=(const DirectoryEntries&) = delete;

    // The next entry, as FindNextFile gives it with FindExInfoBasic (no short name): false at the end,
    // or when a later block cannot be read (as FindNextFile ends a search).
    bool Next(WIN32_FIND_DATAW& entry);

private:
    bool ReadBlock(bool first);

    std::wstring m_path;
    const wchar_t* m_operation;
    handles::unique_hfile m_directory;
    std::unique_ptr<LONGLONG[]> m_block; // LONGLONG: the entries' times and sizes are 8-byte aligned
    const FILE_FULL_DIR_INFO* m_next = nullptr;
    bool m_lastBlock = false;
};
