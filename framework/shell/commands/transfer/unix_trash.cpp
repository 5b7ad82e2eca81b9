#include "commands/transfer/unix_trash.h"

#include "commands/transfer/transfer_names.h"
#include "error.h"
#include "under_wine.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

// The trash folder in Windows form: under XDG_DATA_HOME, else under the home Wine names in WINEHOMEDIR.
std::wstring TrashFolder() {
    wchar_t value[MAX_PATH] = L"";
    if (GetEnvironmentVariableW(L"XDG_DATA_HOME", value, MAX_PATH) && value[0] == L'/') {
        std::wstring unix = value;
        std::replace(unix.begin(), unix.end(), L'/', L'\\');
        return L"Z:" + unix + L"\\Trash";
    }
    if (!GetEnvironmentVariableW(L"WINEHOMEDIR", value, MAX_PATH)) return {};
    std::wstring home = value;
    if (home.rfind(L"\\??\\", 0) == 0) home.erase(0, 4);
    return home + L"\\.local\\share\\Trash";
}

// The Unix name of a Windows path, as Wine writes it in a record (UTF-8).
std::string UnixNameOf(const std::wstring& path) {
    using UnixName = char*(CDECL*)(const wchar_t*);
    // Looked up once per process; outside Wine the export is absent, the name comes back empty and
    // the caller reports the trash as unknown.
    static const auto convert = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!convert) return {};
    char* unix = convert(path.c_str());
    if (!unix) return {};
    std::string name = unix;
    // The name comes back in a buffer on the process heap, freed here once copied.
    HeapFree(GetProcessHeap(), 0, unix);
    return name;
}

// A record's Path, URL-encoded as the XDG trash keeps it.
std::string Decoded(const std::string& text) {
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a % with two hex digits after it is decoded, e.g. "a%20b" gives "a b"; a lone or
        // short % is kept as it stands.
        if (text[i] == '%' && i + 2 < text.size() && isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            plain += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            plain += text[i];
        }
    }
    return plain;
}

struct Record {
    std::string path;
    SYSTEMTIME deleted{}; // local time, to the second
    bool hasDeleted = false;
};

std::optional<Record> ReadRecord(const std::wstring& info) {
    FILE* in = _wfopen(info.c_str(), L"rb");
    if (!in) return std::nullopt;
    Record record;
    char line[4096];
    while (std::fgets(line, sizeof line, in)) {
        std::string text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        if (text.rfind("Path=", 0) == 0) record.path = Decoded(text.substr(5));
        SYSTEMTIME& t = record.deleted;
        int y, mo, d, h, mi, s;
        if (std::sscanf(text.c_str(), "DeletionDate=%d-%d-%dT%d:%d:%d", &y, &mo, &d, &h, &mi, &s) == 6) {
            // The fields go in SYSTEMTIME's order, so the third 0 is the day of the week, which
            // SystemTimeToFileTime does not need.
            t = {WORD(y), WORD(mo), 0, WORD(d), WORD(h), WORD(mi), WORD(s), 0};
            record.hasDeleted = true;
        }
    }
    std::fclose(in);
    return record;
}

uint64_t Ticks(const FILETIME& time) { return (uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime; }

} // namespace

std::wstring RestoreFromUnixTrash(const std::wstring& original, const FILETIME& sent) {
    if (!RunningUnderWine()) return L"the Trash is not Wine's";
    const std::wstring trash = TrashFolder();
    const std::string unix = UnixNameOf(original);
    if (trash.empty() || unix.empty()) return L"Wine's trash folder is not known";
    // The minute it went, in local time, as the record keeps it.
    FILETIME local{};
    FileTimeToLocalFileTime(&sent, &local);
    // 600000000 ticks of 100 ns make one minute; rounding down keeps a record written to the
    // second from seeming older than the send, e.g. 12:00:41.5 becomes 12:00:00.
    const uint64_t since = Ticks(local) / 600000000ull * 600000000ull;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((trash + L"\\info\\*.trashinfo").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return L"it is not in the Trash any more";
    std::wstring newest;
    uint64_t newestTime = 0;
    do {
        const std::wstring info = trash + L"\\info\\" + found.cFileName;
        const std::optional<Record> record = ReadRecord(info);
        if (!record || record->path != unix) continue;
        uint64_t deleted = since;
        FILETIME time{};
        // A record with no readable date counts as deleted at `since`, so it still qualifies; a
        // dated one is local time, like `since`.
        if (record->hasDeleted && SystemTimeToFileTime(&record->deleted, &time)) deleted = Ticks(time);
        // On equal times the record found first is kept.
        if (deleted < since || (!newest.empty() && deleted <= newestTime)) continue;
        newest = found.cFileName;
        newestTime = deleted;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    if (newest.empty()) return L"it is not in the Trash any more";
    // The item in files/ has the record's name less ".trashinfo".
    const std::wstring name = newest.substr(0, newest.size() - std::wstring(L".trashinfo").size());
    const std::wstring item = trash + L"\\files\\" + name;
    if (!MoveFileExW(item.c_str(), original.c_str(), MOVEFILE_COPY_ALLOWED))
        return SystemMessage(HRESULT_FROM_WIN32(GetLastError()));
    // The record goes only after the item is back, so a failed move leaves the trash whole.
    DeleteFileW((trash + L"\\info\\" + newest).c_str());
    return {};
}
