// The clipboard, the shell's way: what is copied or cut is the shell's data object for the items, and
// a paste is a drop of what the clipboard holds on the folder's own drop target.
#pragma once

#include <shlobj.h>

#include <vector>

// Puts the shell's data object for items of a folder on the clipboard, marked to be moved when cut.
void PutOnClipboard(HWND owner, IShellFolder* folder, const std::vector<PCUITEMID_CHILD>& items, bool cut);

// Drops what the clipboard holds on the folder's own drop target, as a paste: moved when it was cut
// here, else copied. Under Wine a file-system folder's drop target only traces what it would copy:
// there the files go to the shell's copy engine (TransferFiles). Throws when the clipboard holds
// nothing that can be pasted there.
void PasteInto(HWND owner, IShellFolder* folder);
