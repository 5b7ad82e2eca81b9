// A seam for tests, as core/shell_faults.h is for the shell's calls: a hook that makes one of the
// transfer engine's file-system calls fail with a chosen error (access denied, the disk full) at a
// chosen item, so that its questions and what it leaves can be checked without such a disk.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

enum class TransferCall {
    CopyFile,   // a file's copy, before it begins
    CopyBlock,  // after each block of a big file's copy: the target holds part of the file
    MoveItem,   // a move within a volume (ERROR_NOT_SAME_DEVICE makes it copy, then delete)
    DeleteItem, // a file or a folder removed
    MakeFolder,
    RestoreFromTrash, // the Trash's own restore of an item, for the item's original path
};

// Null removes the hook. The hook gets the call and the path of the item (the source's, for a copy or
// a move) and answers 0 or the error the call is to fail with. It is called on the engine's threads.
void SetTransferFault(std::function<DWORD(TransferCall, const std::wstring& path)> hook);
// 0 when no hook is set; otherwise what the hook says.
DWORD TransferFault(TransferCall call, const std::wstring& path);
