#include "reading/directory_entries.h"

#include "core/file_system_path.h"
#include "error.h"

#include <algorithm>

namespace {
const DWORD kBlockBytes = 64 * 1024;

FILETIME Time(const LARGE_INTEGER& time) { return {time.LowPart, DWORD(time.HighPart)}; }
} // namespace

DirectoryEntries::DirectoryEntries(const std::wstring& path, const wchar_t* operation)
    : m_path(path), m_operation(operation), m_block(new LONGLONG[kBlockBytes / sizeof(LONGLONG)]) {
    // The exact form keeps a folder's trailing dots, which the usual path rules drop (and then find
    // nothing).
    m_directory = handles::adopt_file(CreateFileW(
        ExactPath(path).c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!m_directory) {
        const DWORD error = GetLastError();
        // Told as FindFirstFile tells a directory not there: its path is not found.
        throw EOSError(HRESULT_FROM_WIN32(error == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : error),
                       operation, path);
    }
    ReadBlock(true);
}

DirectoryEntries::~DirectoryEntries() = default;

bool DirectoryEntries::ReadBlock(bool first) {
    m_next = nullptr;
    if (m_lastBlock) return false;
    if (!GetFileInformationByHandleEx(m_directory.get(),
                                      first ? FileFullDirectoryRestartInfo : FileFullDirectoryInfo,
                                      m_block.get(), kBlockBytes)) {
        const DWORD error = GetLastError();
        m_lastBlock = true;
        if (!first) return false; // as FindNextFile, which ends a search at whatever fails
        // An empty directory still has "." and "..": nothing at all means it is gone.
        if (error == ERROR_NO_MORE_FILES) CheckStillThere(m_path, m_operation);
        else throw EOSError(HRESULT_FROM_WIN32(error), m_operation, m_path);
        return false;
    }
    m_next = reinterpret_cast<const FILE_FULL_DIR_INFO*>(m_block.get());
    return true;
}

bool DirectoryEntries::Next(WIN32_FIND_DATAW& entry) {
    if (!m_next && !ReadBlock(false)) return false;
    const FILE_FULL_DIR_INFO& info = *m_next;
    m_next = info.NextEntryOffset ? reinterpret_cast<const FILE_FULL_DIR_INFO*>(
                                        reinterpret_cast<const char*>(&info) + info.NextEntryOffset)
                                  : nullptr;
    entry = WIN32_FIND_DATAW{};
    entry.dwFileAttributes = info.FileAttributes;
    entry.ftCreationTime = Time(info.CreationTime);
    entry.ftLastAccessTime = Time(info.LastAccessTime);
    entry.ftLastWriteTime = Time(info.LastWriteTime);
    entry.nFileSizeHigh = DWORD(info.EndOfFile.QuadPart >> 32);
    entry.nFileSizeLow = DWORD(info.EndOfFile.QuadPart);
    // A reparse point's tag comes where the extended attributes' size would (as FindFirstFile gives it).
    if (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) entry.dwReserved0 = info.EaSize;
    const size_t length = std::min<size_t>(info.FileNameLength / sizeof(wchar_t), MAX_PATH - 1);
    std::copy_n(info.FileName, length, entry.cFileName);
    return true;
}
