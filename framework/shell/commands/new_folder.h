// A new folder, made as Explorer makes one: named "New Folder", or "New Folder (2)", "New Folder (3)",
// ... when that name is taken, through the shell's directory call with the pane's window as owner.
// (Wine's own new-folder verb names the second one "New Folder 1" and tells nobody the name it took.)
#pragma once

#include <windows.h>

#include <string>

// The first of "New Folder", "New Folder (2)", ... that no item of the folder (its file-system path) has.
std::wstring NewFolderName(const std::wstring& folderPath);

// Makes the folder in the folder at folderPath and returns its name, or "" when the shell has told the
// user itself why it could not. Throws an Exception that names the folder and says why, having made
// nothing, when the folder is gone or the name was taken meanwhile.
std::wstring MakeNewFolder(HWND owner, const std::wstring& folderPath);
