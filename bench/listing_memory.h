// What a listed item costs the memory, part by part, in this process: the platform's read of the
// directory, the child PIDLs as the shell makes them, the names' keys, the whole listing and the rows it
// leaves, an owner-data list view's own cost, and ten list models holding the folder at once (as ten
// tabs would). Prints name=value lines (memory_*_bytes_per_item_N),
// each the growth of committed memory (PagefileUsage) per item.
#pragma once

#include <windows.h>

#include <string>

// label: the folder's name in the figures; parent: a window for a list view of this process; tenModels:
// whether the ten models are measured too (ten folders of a million take some 1 GB).
void PrintListingMemory(const std::wstring& path, const char* label, HWND parent, bool tenModels);
