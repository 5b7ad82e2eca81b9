// Files moved or copied into a folder of the file system, as a paste and a drop do: by the window's
// file operations (commands/file_operations.h), in the background, with their own progress, questions
// and undo.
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

// Starts moving or copying the files at `paths` into `folder` (a file-system path), in the background,
// through the file operations of `owner`'s window. Files already in that folder stay as they are when
// moved, and are copied under a name of their own (CopyName). Returns whether anything was started;
// throws when the folder is gone. What fails of the items is told once the operation has ended.
bool TransferFiles(HWND owner, const std::vector<std::wstring>& paths, const std::wstring& folder, bool move);
