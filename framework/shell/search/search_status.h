// What the search bar says of a search beside its field: how many were found, while it runs
// ("Searching… 1,024 found") and at its end ("1,024 found"), with the folders that could not be read
// told once, there. Never a row of the list: the list's rows are the results alone.
#pragma once

#include <cstddef>
#include <string>

std::wstring SearchStatusText(size_t found, bool running, size_t skipped = 0, bool cancelled = false);
