#include "reading/directory_entries.h"

#include "core/file_system_path.h"
#include "error.h"
#include "reading/slice_pump.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace {
const DWORD kBlockBytes = 64 * 1024;

FILETIME Time(const LARGE_INTEGER& time) { return {time.LowPart, DWORD(time.HighPart)}; }

std::atomic<long> readingsHeld{0}; // changed on both threads
} // namespace

// What the window's thread and the worker share. Its handles are plain ones, closed by whichever of the
// two lets go last: the counted owners (handles.h) live on the window's thread only.
struct DirectoryEntries::Reading {
    HANDLE directory = INVALID_HANDLE_VALUE;
    HANDLE firstBlockIn = nullptr; // an event, set once the worker has read the first block
    std::unique_ptr<LONGLONG[]> block{new LONGLONG[kBlockBytes / sizeof(LONGLONG)]}; // 8-byte aligned
    bool read = false; // what the first block's read gave
    DWORD error = 0;

    Reading() { ++readingsHeld; }
    ~Reading() {
        --readingsHeld;
        if (directory != INVALID_HANDLE_VALUE) CloseHandle(directory);
        if (firstBlockIn) CloseHandle(firstBlockIn);
    }
    bool Read(bool first) {
        read = GetFileInformationByHandleEx(directory,
                                            first ? FileFullDirectoryRestartInfo : FileFullDirectoryInfo,
                                            block.get(), kBlockBytes);
        error = read ? 0 : GetLastError();
        return read;
    }
    static void CALLBACK ReadFirstBlock(PTP_CALLBACK_INSTANCE, void* context) {
        std::unique_ptr<std::shared_ptr<Reading>> reading(static_cast<std::shared_ptr<Reading>*>(context));
        (*reading)->Read(true);
        SetEvent((*reading)->firstBlockIn);
    }
};

DirectoryEntries::DirectoryEntries(const std::wstring& path, const wchar_t* operation)
    : m_path(path), m_operation(operation), m_reading(std::make_shared<Reading>()) {
    // The exact form keeps a folder's trailing dots, which the usual path rules drop (and then find
    // nothing).
    m_reading->directory = CreateFileW(ExactPath(path).c_str(), FILE_LIST_DIRECTORY,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (m_reading->directory == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // Told as FindFirstFile tells a directory not there: its path is not found.
        throw EOSError(HRESULT_FROM_WIN32(error == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : error),
                       operation, path);
    }
    m_reading->firstBlockIn = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    auto* shared = new std::shared_ptr<Reading>(m_reading);
    if (!m_reading->firstBlockIn || !TrySubmitThreadpoolCallback(&Reading::ReadFirstBlock, shared, nullptr)) {
        delete shared; // no worker to be had: read here
        m_reading->Read(true);
        TakeFirstBlock();
    }
}

DirectoryEntries::~DirectoryEntries() = default;

long DirectoryEntries::ReadingsHeld() noexcept { return readingsHeld; }

bool DirectoryEntries::FirstBlockIn(double deadline) {
    if (m_firstBlockIn) return true;
    const double left = deadline - SliceClockMs();
    const DWORD wait = std::isinf(left) ? INFINITE : left <= 0 ? 0 : DWORD(std::ceil(left));
    if (WaitForSingleObject(m_reading->firstBlockIn, wait) != WAIT_OBJECT_0) return false;
    TakeFirstBlock();
    return true;
}

void DirectoryEntries::TakeFirstBlock() {
    m_firstBlockIn = true;
    if (m_reading->read) {
        m_next = reinterpret_cast<const FILE_FULL_DIR_INFO*>(m_reading->block.get());
        return;
    }
    m_lastBlock = true;
    // An empty directory still has "." and "..": nothing at all means it is gone.
    if (m_reading->error == ERROR_NO_MORE_FILES) CheckStillThere(m_path, m_operation);
    else throw EOSError(HRESULT_FROM_WIN32(m_reading->error), m_operation, m_path);
}

bool DirectoryEntries::ReadBlock() {
    m_next = nullptr;
    if (m_lastBlock || !m_reading->Read(false)) { // as FindNextFile, which ends a search at whatever fails
        m_lastBlock = true;
        return false;
    }
    m_next = reinterpret_cast<const FILE_FULL_DIR_INFO*>(m_reading->block.get());
    return true;
}

bool DirectoryEntries::Next(WIN32_FIND_DATAW& entry) {
    if (!m_firstBlockIn) FirstBlockIn(std::numeric_limits<double>::infinity());
    if (!m_next && !ReadBlock()) return false;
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
