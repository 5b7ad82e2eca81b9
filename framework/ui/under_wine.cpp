/*
 * Checks once, and caches, whether ntdll exports Wine's wine_get_version.
 */
#include "under_wine.h"

#include <windows.h>

bool RunningUnderWine() noexcept {
    static const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    return wine;
}
