// Whether a name given to an item in a file-system folder is the name the item will have, and can be
// reached by afterwards. The shell changes some names without a word: under Wine it cuts a path longer
// than MAX_PATH - 1 characters to that length (a rename of "beta.txt" to 255 characters in a folder of
// a 23-character path made a name of 237, its extension lost), parses no path of MAX_PATH characters
// (the item is there and the list cannot show it), and drops the dots and spaces at a name's end. A
// rename, a paste, a drop and a new folder all check the name here first, before anything changes.
#pragma once

#include "core/file_system_path.h"

#include <string>

// The longest name the file system takes for one item.
inline constexpr size_t kLongestName = 255;

// Why an item named `name` in the folder at `folderPath` would not be what was asked for, in words
// that say by how much ("its path would have 279 characters, 20 more than ..."); "" when it fits.
// deepestBelow: how much longer than the item's own path the longest path inside it is (0 for a
// file), since a folder's items move with it.
std::wstring NameMisfit(const std::wstring& folderPath, const std::wstring& name, size_t deepestBelow = 0);

// How much longer than the path of the folder at `path` the longest path inside it is (0 for a file or
// an empty folder): what NameMisfit needs to know of a folder renamed, moved or copied.
size_t DeepestBelow(const std::wstring& path);

// The one check of a new name: throws Exception "<what> failed: <misfit>." when NameMisfit finds one.
// what: the operation and its item, as a message starts ("Renaming \"beta.txt\" to \"...\"").
void CheckNameFits(const std::wstring& what, const std::wstring& folderPath, const std::wstring& name,
                   size_t deepestBelow = 0);
