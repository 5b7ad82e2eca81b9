// The work of one copy, move or delete, on the thread that calls it (a TransferJob's own): counted
// first, then done item by item, the small files of a copy several at once.
#pragma once

#include "commands/transfer/progress_board.h"
#include "commands/transfer/transfer_control.h"
#include "commands/transfer/transfer_types.h"

// How many small files a copy runs at once unless asked otherwise. Under Wine 8, in four runs of 2,000
// small files (bench/transfer_bench.cpp, transfer_small2000_workers<N>_ms), 3 took 743-1008 ms, 4
// 1006-1062 and 6 1068-1128, against 1,472-1,681 ms for the one-at-a-time loop: 3 is never slower, and
// keeps fewer threads waiting on Wine's server.
inline constexpr unsigned kSmallFileWorkers = 3;

TransferResult RunTransfer(const TransferRequest& request, TransferQuestions& questions,
                           TransferControl& control, ProgressBoard& board);
