#include "list/detail_values.h"

#include <shlwapi.h>
#include <windows.h>

// The shell's own words come from these two: Wine's shell hands them its 32-bit values, and the
// functions themselves take 64 bits and word them right.
std::wstring KilobyteText(uint64_t bytes) {
    wchar_t text[64] = {};
    if (!StrFormatKBSizeW(LONGLONG(bytes), text, 64)) return {};
    return text;
}

std::wstring ByteSizeText(uint64_t bytes) {
    wchar_t text[64] = {};
    if (!StrFormatByteSizeW(LONGLONG(bytes), text, 64)) return {};
    return text;
}

// Local by today's offset, as the shell makes it (FileTimeToLocalFileTime), so that a row shows the
// same time as the shell's where the shell's is right.
std::wstring LocalTimeText(uint64_t fileTime) {
    if (fileTime == 0) return {};
    const FILETIME utc{DWORD(fileTime), DWORD(fileTime >> 32)};
    FILETIME local{};
    SYSTEMTIME time{};
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &time)) return {};
    wchar_t date[80] = {}, clock[80] = {};
    if (!GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &time, nullptr, date, 80) ||
        !GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &time, nullptr, clock, 80))
        return {};
    return std::wstring(date) + L" " + clock;
}
