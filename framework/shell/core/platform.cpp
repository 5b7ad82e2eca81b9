/*
 * True everywhere except under Wine.
 */
#include "core/platform.h"

#include <windows.h>

bool ShellDropsIntoFileSystem() { return !RunningUnderWine(); }
