// Renaming an item through its folder, so that the shell's own rules apply; what the user can act on
// (a character no name may hold, a name taken, an item gone) is found before the shell is asked, since
// Wine's shell says only "Call failed" for each.
#pragma once

#include "core/pidl.h"

#include <shlobj.h>

#include <string>

// What would make the rename fail that the user can act on, found before the shell is asked: throws an
// Exception that names the item and says why. folderPath as for RenameItem.
void CheckNewName(IShellFolder* folder, PCUITEMID_CHILD item, const std::wstring& newName,
                  const std::wstring& folderPath);

// folderPath is the folder's file-system path, or "" for a folder that has none. Throws an Exception
// that names the item and says why; returns the item's new identifier list, or none when the shell
// gave none or told the user itself.
ChildPidl RenameItem(HWND owner, IShellFolder* folder, PCUITEMID_CHILD item, const std::wstring& newName,
                     const std::wstring& folderPath);
