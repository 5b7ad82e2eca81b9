#include "reading/directory_entries.h"

#include "core/file_system_path.h"
#include "error.h"
#include "reading/slice_pump.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <new>
#include <vector>

namespace {
const DWORD kBlockBytes = 64 * 1024;
const size_t kBlocksAhead = 16;
// A directory read whole of at least this many entries has Wine's copy of it let go
// (LetWineGoOfItsCopy): about 100 bytes an entry, where the look-up that lets it go costs a fraction of a
// millisecond.
const size_t kEntriesWorthReleasing = 1024;

FILETIME Time(const LARGE_INTEGER& time) { return {time.LowPart, DWORD(time.HighPart)}; }

std::atomic<long> readingsHeld{0}; // changed on both threads
} // namespace

// What the reader and the worker share. The directory's handle is a plain one, closed by whichever of
// the two lets go last: the counted owners (handles.h) live on the window's thread only.
struct DirectoryEntries::Reading {
    HANDLE directory = INVALID_HANDLE_VALUE;
    bool byWorker = false; // else the reader reads each block when it needs it

    std::mutex lock; // over all below
    std::condition_variable changed;
    std::deque<Block> read;   // blocks read, in order, not taken yet
    std::vector<Block> spare; // blocks gone through, to read into again
    bool firstRead = false;   // the first block's read has ended, in `read` or failed with firstError
    DWORD firstError = 0;
    bool ended = false;        // no more blocks come: the last was read, or a read failed
    bool stopped = false;      // the reader has gone
    std::wstring nameToLookUp; // a path inside the directory, looked up once it is closed

    Reading() { ++readingsHeld; }
    ~Reading() {
        --readingsHeld;
        if (directory == INVALID_HANDLE_VALUE) return;
        CloseHandle(directory);
        if (!nameToLookUp.empty()) LetWineGoOfItsCopy(nameToLookUp);
    }

    // Wine keeps a copy of a directory it has listed (every name, about 100 bytes an entry) after the
    // handle is closed, until the next listing of a directory that takes the closed handle's place. A
    // look-up of one name in the directory, through a handle of its own, is such a listing, and takes
    // that place when no other handle was opened meanwhile: one entry's copy replaces the whole
    // directory's (tests/wine/directory_copy_kept.cpp). A name that is there, as the directory spells it,
    // is found at once; one that is not would cost a search of every name. Elsewhere the look-up costs
    // as little and lets nothing go.
    static void LetWineGoOfItsCopy(const std::wstring& path) noexcept try {
        WIN32_FIND_DATAW entry;
        HANDLE found = FindFirstFileExW(ExactPath(path).c_str(), FindExInfoBasic, &entry,
                                        FindExSearchNameMatch, nullptr, 0);
        if (found != INVALID_HANDLE_VALUE) FindClose(found);
    } catch (...) { // no room for the path: the copy stays, as it would without the look-up
    }

    // Reads the next block into `read`, or ends the reading.
    void ReadNext(bool first) {
        Block block;
        {
            std::lock_guard<std::mutex> hold(lock);
            if (!spare.empty()) {
                block = std::move(spare.back());
                spare.pop_back();
            }
        }
        if (!block) block = Block(kBlockBytes);
        const bool ok = GetFileInformationByHandleEx(
            directory, first ? FileFullDirectoryRestartInfo : FileFullDirectoryInfo, block.data(),
            kBlockBytes);
        const DWORD error = ok ? 0 : GetLastError();
        std::lock_guard<std::mutex> hold(lock);
        if (first) {
            firstRead = true;
            firstError = error;
        }
        if (ok) read.push_back(std::move(block));
        else ended = true;
        changed.notify_all();
    }

    static void CALLBACK ReadAll(PTP_CALLBACK_INSTANCE instance, void* context) {
        std::unique_ptr<std::shared_ptr<Reading>> held(static_cast<std::shared_ptr<Reading>*>(context));
        Reading& reading = **held;
        CallbackMayRunLong(instance); // a million entries take seconds
        for (bool first = true;; first = false) {
            {
                std::unique_lock<std::mutex> hold(reading.lock);
                reading.changed.wait(hold,
                                     [&] { return reading.stopped || reading.read.size() < kBlocksAhead; });
                if (reading.stopped || reading.ended) return;
            }
            try {
                reading.ReadNext(first);
            } catch (const std::bad_alloc&) { // no block to read into: told as a read that failed
                std::lock_guard<std::mutex> hold(reading.lock);
                if (first) {
                    reading.firstRead = true;
                    reading.firstError = ERROR_NOT_ENOUGH_MEMORY;
                }
                reading.ended = true;
                reading.changed.notify_all();
                return;
            }
        }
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
    auto* shared = new std::shared_ptr<Reading>(m_reading);
    m_reading->byWorker = TrySubmitThreadpoolCallback(&Reading::ReadAll, shared, nullptr);
    if (!m_reading->byWorker) {
        delete shared; // no worker to be had: each block is read here
        m_reading->ReadNext(true);
        FirstBlockIn(std::numeric_limits<double>::infinity());
    }
}

DirectoryEntries::~DirectoryEntries() {
    std::lock_guard<std::mutex> hold(m_reading->lock);
    m_reading->stopped = true;
    // Read to its end, a big directory has Wine let go of its copy once it is closed, by whichever of
    // the reader and the worker lets go of the reading last.
    if (m_lastBlock && m_reading->ended && m_entriesRead >= kEntriesWorthReleasing && !m_knownName.empty()) {
        try {
            m_reading->nameToLookUp = JoinPath(m_path, m_knownName);
        } catch (...) {} // no room for the path: the copy stays, as it would without the look-up
    }
    m_reading->changed.notify_all();
}

long DirectoryEntries::ReadingsHeld() noexcept { return readingsHeld; }

bool DirectoryEntries::FirstBlockIn(double deadline) {
    if (m_firstBlockIn) return true;
    DWORD error = 0;
    {
        std::unique_lock<std::mutex> hold(m_reading->lock);
        auto in = [this] { return m_reading->firstRead; };
        const double left = deadline - SliceClockMs();
        if (std::isinf(left)) m_reading->changed.wait(hold, in);
        else if (left > 0)
            m_reading->changed.wait_for(hold, std::chrono::duration<double, std::milli>(left), in);
        if (!in()) return false;
        error = m_reading->firstError;
    }
    m_firstBlockIn = true;
    if (error == 0) return true;
    m_lastBlock = true;
    // An empty directory still has "." and "..": nothing at all means it is gone.
    if (error == ERROR_NO_MORE_FILES) CheckStillThere(m_path, m_operation);
    else throw EOSError(HRESULT_FROM_WIN32(error), m_operation, m_path);
    return true;
}

// The next block read, in m_block: false when there is none (as FindNextFile, which ends a search at
// whatever fails).
bool DirectoryEntries::TakeBlock() {
    m_next = nullptr;
    if (m_lastBlock) return false;
    Reading& reading = *m_reading;
    {
        std::lock_guard<std::mutex> hold(reading.lock);
        if (m_block) reading.spare.push_back(std::move(m_block));
    }
    if (!reading.byWorker && reading.read.empty() && !reading.ended) reading.ReadNext(false);
    std::unique_lock<std::mutex> hold(reading.lock);
    reading.changed.wait(hold, [&] { return !reading.read.empty() || reading.ended; });
    if (reading.read.empty()) {
        m_lastBlock = true;
        return false;
    }
    m_block = std::move(reading.read.front());
    reading.read.pop_front();
    reading.changed.notify_all(); // room for the worker to read ahead
    m_next = reinterpret_cast<const FILE_FULL_DIR_INFO*>(m_block.data());
    return true;
}

bool DirectoryEntries::Next(WIN32_FIND_DATAW& entry) {
    if (!m_firstBlockIn) FirstBlockIn(std::numeric_limits<double>::infinity());
    if (!m_next && !TakeBlock()) return false;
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
    ++m_entriesRead;
    const wchar_t* name = entry.cFileName;
    if (m_knownName.empty() && length == info.FileNameLength / sizeof(wchar_t) &&
        !(name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0))))
        m_knownName.assign(name, length);
    return true;
}
