// The clipboard, the shell's way: what is copied or cut is the shell's data object for the items, and
// a paste is a drop of what the clipboard holds on the folder's own drop target.
#pragma once

#include <shlobj.h>

#include <vector>

// Puts the shell's data object for items of a folder on the clipboard, marked to be moved when cut.
void PutOnClipboard(HWND owner, IShellFolder* folder, const std::vector<PCUITEMID_CHILD>& items, bool cut);

// Pastes what the clipboard holds into a folder: moved when it was cut here, else copied. Files into a
// file-system folder go to the window's own file operations, in the background (TransferFiles);
// anything else is dropped on the folder's own drop target. Throws when the clipboard holds nothing
// that can be pasted there. Returns whether something changed already (the drop target's paste): a
// paste in the background changes nothing before it ends, and the panes hear of it then.
bool PasteInto(HWND owner, IShellFolder* folder);
