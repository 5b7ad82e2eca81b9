// What is checked of some items of a folder before a command is run on them, by the context menu and
// the clipboard alike.
#pragma once

#include <shlobj.h>

#include <string>
#include <vector>

// The fault a test set for the menu of this item (see core/shell_faults.h), raised as the shell's would be.
void CheckMenuFault(IShellFolder* folder, PCUITEMID_CHILD item);

// What a verb does, for a message about it ("delete": "Deleting").
std::wstring OperationOf(const std::wstring& verb);

// Wine's shell runs a verb on a file-system item gone from the disk as if it were there and returns
// S_OK: a delete deletes nothing, Properties shows a page of nothing, and nobody is told. Throws, for
// the first of the items that is gone, what the verb would have met on Windows.
void CheckItemsThere(IShellFolder* folder, const std::vector<PCUITEMID_CHILD>& items,
                     const std::wstring& verb);
