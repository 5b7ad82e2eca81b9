// The undo of what a copy, a move, a delete to the Trash, a rename or a new folder did (an UndoRecord), on
// the thread that calls it (a TransferJob's own). Nothing is overwritten: an item changed or gone since, or
// whose old place is taken, stays as it is and is named in the result; the rest is undone.
#pragma once

#include "commands/transfer/progress_board.h"
#include "commands/transfer/transfer_control.h"
#include "commands/transfer/transfer_types.h"

// The record of a rename of `from` to `to`, done a moment ago; of a folder just made at `path`.
UndoRecord RenameUndo(const std::wstring& from, const std::wstring& to);
UndoRecord NewFolderUndo(const std::wstring& path);

// A copy's copies go to the Trash, through the shell's own delete (which a thread with COM started
// may call); a move's items go back, folders their sources lost made again; a rename goes back; a
// folder made is removed while it is empty; an item sent to the Trash comes back from it to its place. The
// result's `failed` names what was not undone and why.
TransferResult RunUndo(const UndoRecord& record, TransferControl& control, ProgressBoard& board);
