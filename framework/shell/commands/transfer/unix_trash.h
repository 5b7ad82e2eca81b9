// Wine's Trash is the user's trash on the Unix side (the XDG trash: the item in files/, a record of
// where it came from and when in info/NAME.trashinfo), shared by every Wine prefix. When the shell's own
// restore leaves an item in the Trash, the undo of a delete to it puts the item back from there itself,
// under Wine alone.
#pragma once

#include <windows.h>

#include <string>

// Moves the item sent from `original` at `sent` (UTC), the newest one deleted then or later, back to
// `original`, which is to be free, and removes its record. Empty when it is back; else why not.
std::wstring RestoreFromUnixTrash(const std::wstring& original, const FILETIME& sent);
