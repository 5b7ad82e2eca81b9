// One file copied whole or not at all: a copy that fails or is cancelled halfway is removed, so that
// every file the engine leaves in a target is whole.
#pragma once

#include "commands/transfer/transfer_control.h"

#include <cstdint>
#include <functional>
#include <string>

// A file this big or bigger is copied alone, looking at Cancel as its bytes go; smaller ones take
// milliseconds each and go several at once.
inline constexpr uint64_t kBigFile = 1 << 20;

// Copies the file at `source` (of `size` bytes) to `target`, which must not be there (it is not
// touched when it is). onBytes gets the bytes copied since its last call. Returns 0, the system's error,
// or ERROR_REQUEST_ABORTED when cancelled. Both paths are full paths (the \\?\ form is added here).
DWORD CopyWholeFile(const std::wstring& source, const std::wstring& target, uint64_t size,
                    TransferControl& control, const std::function<void(uint64_t)>& onBytes);

// Removes a file, its read-only attribute cleared first: 0 or the system's error.
DWORD RemoveFile(const std::wstring& path);
