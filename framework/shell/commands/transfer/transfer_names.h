// The names and facts of items that the engine's questions and its undo go by.
#pragma once

#include "commands/transfer/transfer_types.h"

#include <functional>
#include <string>

// The name "Keep both" gives an item whose name `leaf` is taken, as Explorer names it: "a (2).txt",
// then "a (3).txt", ...; a folder has no extension ("Folder (2)").
std::wstring KeepBothName(const std::wstring& leaf, bool isFolder,
                          const std::function<bool(const std::wstring&)>& taken);

// The item at `path` as the file system has it; none when it is not there.
std::optional<ItemFacts> FactsOf(const std::wstring& path);

// Whether an item is as it was when its facts were taken: the same kind and, for a file, the same
// size and time last written.
bool Unchanged(const ItemFacts& then, const ItemFacts& now);

std::wstring LeafOfPath(const std::wstring& path);
std::wstring ParentOfPath(const std::wstring& path);
// Ordinal, ignoring case, as the file system compares names.
bool SamePath(const std::wstring& a, const std::wstring& b);
// Whether `inner` is `outer` or lies below it.
bool WithinPath(const std::wstring& inner, const std::wstring& outer);
