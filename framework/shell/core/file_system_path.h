// The rules for file-system paths that more than one pane needs, each written once.
#pragma once

#include <string>

// The \\?\ form of a full path (\\?\C:\..., \\?\UNC\server\share\...). It is taken as it stands: no
// device names (CON, NUL), and a name's trailing dots and spaces, which the usual rules drop, are kept.
std::wstring ExactPath(const std::wstring& path);

// Whether a parsing name is a path on a disk or a share (C:\..., \\server\share\...): what the file
// system's own calls and the shell's file operations can be given. The shell's other names (a class
// identifier, "::{...}") are not.
bool IsFileSystemPath(const std::wstring& path);

// Whether a name stands for a device in every folder (CON, PRN, AUX, NUL, COM1-9, LPT1-9), with or
// without an extension and spaces before it: the file system takes it for the device.
bool IsDeviceName(const std::wstring& name);

// A name inside a folder: the folder's path, one backslash, the name.
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name);

// The longest full path the shell's folders name and open as it is (measured under Wine: a path of 259
// characters parses, one of 260 does not).
inline constexpr size_t kLongestShellPath = 259;

// Under Wine the shell's folders stop at MAX_PATH: a child whose full path would reach it is made from
// that path cut short, an item that names another one.
bool PathPastLimit(const std::wstring& folder, const std::wstring& name);

// Throws EOSError for `operation` when the folder or file at `path` is not there (any more).
void CheckStillThere(const std::wstring& path, const std::wstring& operation);
