// A size or a time in the words the shell's details use for it, made from the value itself: Wine's
// shell words them from what it keeps in an item's identifier, where a size is cut to 32 bits and a
// time before 1980 is lost (tests/wine/shell_detail_texts.cpp), so the list words a file-system
// item's size and date, and a drive's space, itself.
#pragma once

#include <cstdint>
#include <string>

// A file's size in whole kilobytes, rounded up, with the user's digit grouping: "1,234 KB", "0 KB".
std::wstring KilobyteText(uint64_t bytes);
// A size in the unit that gives three figures: "251 GB", "71.9 GB", "900 bytes".
std::wstring ByteSizeText(uint64_t bytes);
// A time (a FILETIME's 100 ns since 1601, in UTC) as the user's short date and time without seconds,
// in local time: "6/15/2010 12:00 PM". Empty for no time (0) and for one the system cannot show.
std::wstring LocalTimeText(uint64_t fileTime);
