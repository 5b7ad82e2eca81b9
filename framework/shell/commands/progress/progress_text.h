// What a row of the progress window says about one operation, in words, from what the engine tells:
// plain functions of plain values, so that the words can be checked without a window.
#pragma once

#include "commands/transfer/transfer_types.h"

#include <chrono>
#include <cstdint>
#include <string>

// What is being done and where to: "Copying 3 items to "D:\x"", "Deleting "a.txt"", "Undoing Move".
std::wstring OperationTitle(const TransferRequest& request, UndoRecord::Kind undoing);
// "12 of 40 items, 1.20 MB of 5.00 MB"; while the engine still counts, what it has found so far.
std::wstring ItemsAndBytes(const TransferProgress& progress);
// "3.10 MB/s, about 12 seconds left"; "Paused" while paused.
std::wstring SpeedAndTimeLeft(const TransferProgress& progress);
// The item in hand, its name first: "file12.txt in "C:\x\src"".
std::wstring CurrentItem(const std::wstring& path);
// How far the bar goes, in thousandths: by bytes where there are any, else by items.
int ProgressPermille(const TransferProgress& progress);

// "1 item", "4,000 items".
std::wstring ItemCount(uint64_t items);
// "512 bytes", "1.50 KB", "12.3 MB", "1.07 GB": three figures, as Explorer writes a size.
std::wstring ByteSize(uint64_t bytes);
// "about 12 seconds", "about 3 minutes", "about 2 hours 5 minutes".
std::wstring Duration(std::chrono::seconds time);
