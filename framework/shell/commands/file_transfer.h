// Files moved or copied into a folder of the file system by the shell's own copy engine, as a paste and
// a drop do where the shell's drop targets do nothing (Wine's): the engine asks its own questions (a
// name taken) and shows its own progress; what it cannot do is told once, in words, by an exception.
#pragma once

#include <objidl.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// The paths of the files a data object carries, as CF_HDROP gives them (empty when it has none).
std::vector<std::wstring> FilePathsOf(IDataObject* data);

// The name a copy of `leaf` gets in a folder where `taken` says which names are in use, as the shell
// names it: "name - Copy.ext", then "name - Copy (2).ext", ...; a folder has no extension.
std::wstring CopyName(const std::wstring& leaf, bool isFolder,
                      const std::function<bool(const std::wstring&)>& taken);

// Moves or copies the files at `paths` into `folder` (a file-system path). Files already in that folder
// stay as they are when moved, and are copied under a name of their own (CopyName). Returns whether the
// engine was given anything to do; throws when a file or the folder is gone, when a folder would go
// into itself or a name is taken by the other kind (a file by a folder, a folder by a file), or when
// the engine fails. A question the user cancels is no failure.
bool TransferFiles(HWND owner, const std::vector<std::wstring>& paths, const std::wstring& folder, bool move);

// The items the last transfer made (full paths), handed out once: the pane that reads their folder again
// next selects them, as Explorer selects what a paste or a drop made. A transfer that made nothing leaves
// none.
std::vector<std::wstring> TakeItemsMade();
// What a drop made by other means (shortcuts), to be taken the same way; it replaces what was noted.
void NoteItemsMade(std::vector<std::wstring> paths);
