/*
 * Keeps one directory's folders from the list's reading for the tree's node. Keep stores them only
 * when the directory was last written at least two seconds before the reading began. Take hands
 * them over only for the same path and hidden setting, and only while the directory's write time
 * still matches.
 */
#include "reading/kept_folders.h"

#include "core/file_system_path.h"

#include <optional>

namespace {
// A coarse clock's step: FAT keeps write times to two seconds (100 ns units).
const ULONGLONG kCoarsestWriteTimeStep = 2 * 10'000'000ULL;

ULONGLONG Ticks(FILETIME time) { return (ULONGLONG(time.dwHighDateTime) << 32) | time.dwLowDateTime; }
} // namespace

bool WrittenWellBefore(FILETIME written, FILETIME readStarted) {
    // Written at tick 100,000,000, a reading begun at 119,999,999 falls short of 120,000,000, so
    // nothing is kept.
    return Ticks(readStarted) >= Ticks(written) + kCoarsestWriteTimeStep;
}

bool DirectoryWritten(const std::wstring& path, FILETIME& written, FILETIME& now) {
    GetSystemTimeAsFileTime(&now);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(ExactPath(path).c_str(), GetFileExInfoStandard, &data)) return false;
    written = data.ftLastWriteTime;
    return true;
}

void KeptFolders::Keep(const std::wstring& path, bool withHidden, FILETIME written, FILETIME readStarted,
                       ListedItems folders) {
    // What was kept before is dropped even when the new folders are not kept.
    m_kept.reset();
    if (!WrittenWellBefore(written, readStarted)) return;
    m_kept = Kept{path, withHidden, written, std::move(folders)};
}

bool KeptFolders::Take(const std::wstring& path, bool withHidden, ListedItems& folders) {
    std::optional<Kept>& kept = m_kept;
    if (!kept || kept->path != path || kept->withHidden != withHidden) return false;
    FILETIME written, now;
    const bool unchanged = DirectoryWritten(path, written, now) && Ticks(written) == Ticks(kept->written);
    if (unchanged) folders = std::move(kept->folders);
    kept.reset(); // taken, or out of date
    return unchanged;
}
