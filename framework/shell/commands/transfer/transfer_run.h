// The work of one copy, move or delete, on the thread that calls it (a TransferJob's own): counted
// first, then done item by item, the small files of a copy several at once.
#pragma once

#include "commands/transfer/progress_board.h"
#include "commands/transfer/transfer_control.h"
#include "commands/transfer/transfer_types.h"

// How many small files a copy runs at once unless asked otherwise (see bench/transfer_bench.cpp).
inline constexpr unsigned kSmallFileWorkers = 4;

TransferResult RunTransfer(const TransferRequest& request, TransferQuestions& questions,
                           TransferControl& control, ProgressBoard& board);
