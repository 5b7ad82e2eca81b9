// A directory's entries, read in blocks of 64 KiB. Under Wine, FindNextFile fetches a few dozen entries
// per call into the directory, and those calls cost some 15 % of reading 100,000 entries (measured: 620
// to 790 ms after the first call, against 500 to 700 ms in blocks of 64 KiB). As with FindFirstFile,
// the first block is read when the directory is opened, and under Wine that first read takes the whole
// directory in (the one call that cannot be split). Blocks of 64 KiB (some 600 entries) take a few
// milliseconds each; bigger ones gain little more and keep the window waiting longer.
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
