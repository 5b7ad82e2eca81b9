// The transfer engine's copy against the bare one-file-at-a-time CopyFileW loop over the same files,
// into a new folder each, in one run: the folders tools/bench.sh makes in the data folder (2,000 and
// 20,000 small files of real data, 512 bytes to 8 KB, and one file of 1 GiB of real data, not sparse).
// The loop is given its names ready (its listing is not timed); the engine counts its items itself.
// Runs alternate loop and engine, FOLVANE_TRANSFER_RUNS times (3 by default); the best of each counts.
//   transfer_<set>_loop_ms, transfer_<set>_engine_ms, transfer_<set>_ratio   (engine over loop)
//   transfer_<set>_engine_counting_ms   of the engine's time, its first count of the items
//   transfer_small2000_workers<N>_ms   the engine with N small-file workers, for choosing N
// FOLVANE_TRANSFER_SETS names the sets (small2000 small20000 big1g by default).
#include "folder_files.h"
#include "commands/transfer/transfer_job.h"
#include "core/file_system_path.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

double NowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Nothing is asked: every target is new.
class NoQuestions : public TransferQuestions {
public:
    Choice<NameTakenAnswer> NameTaken(const NameTakenQuestion&) override {
        return {NameTakenAnswer::Skip, true};
    }
    Choice<FailureAnswer> Failed(const FailureQuestion& question) override {
        std::fprintf(stderr, "failed: %ls: %ls\n", question.path.c_str(), question.reason.c_str());
        return {FailureAnswer::Skip, true};
    }
};

TransferResult Run(TransferRequest request) {
    std::unique_ptr<TransferJob> job =
        TransferJob::Start(std::move(request), std::make_shared<NoQuestions>());
    job->Wait();
    return job->Result();
}

void RemoveTree(const std::wstring& path) {
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return;
    Run({TransferKind::Delete, {path}, L""});
}

double LoopMs(const std::wstring& source, const std::vector<std::wstring>& names,
              const std::wstring& target) {
    const double start = NowMs();
    CreateDirectoryW(target.c_str(), nullptr);
    for (const std::wstring& name : names)
        if (!CopyFileW(JoinPath(source, name).c_str(), JoinPath(target, name).c_str(), TRUE))
            std::fprintf(stderr, "the loop failed on %ls: %lu\n", name.c_str(), GetLastError());
    return NowMs() - start;
}

// The engine's copy into a new folder; countingMs, when given, gets how long it counted first (the
// progress looked at every millisecond meanwhile, as no window would).
double EngineMs(const std::wstring& source, const std::wstring& target, unsigned workers,
                double* countingMs = nullptr) {
    const double start = NowMs();
    CreateDirectoryW(target.c_str(), nullptr);
    std::unique_ptr<TransferJob> job =
        TransferJob::Start({TransferKind::Copy, {source}, target, workers}, std::make_shared<NoQuestions>());
    if (countingMs) {
        while (job->Progress().phase == TransferProgress::Phase::Discovering) Sleep(1);
        *countingMs = std::min(*countingMs, NowMs() - start);
    }
    job->Wait();
    const double ms = NowMs() - start;
    if (!job->Result().Whole())
        std::fprintf(stderr, "the engine's copy was not whole (%zu failed)\n", job->Result().failed.size());
    return ms;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: transfer_bench <data folder>\n");
        return 2;
    }
    const std::wstring data = argv[1], out = JoinPath(data, L"transfer-out");
    const int runs = std::max(
        1, std::getenv("FOLVANE_TRANSFER_RUNS") ? std::atoi(std::getenv("FOLVANE_TRANSFER_RUNS")) : 3);
    const char* sets = std::getenv("FOLVANE_TRANSFER_SETS");
    std::istringstream words(sets ? sets : "small2000 small20000 big1g");
    RemoveTree(out);
    CreateDirectoryW(out.c_str(), nullptr);
    for (std::string set; words >> set;) {
        const std::wstring name(set.begin(), set.end());
        const std::wstring source = JoinPath(data, L"transfer-" + name);
        const std::vector<std::wstring> names = FilesOf(source);
        if (names.empty()) {
            std::fprintf(stderr, "no files in %ls\n", source.c_str());
            continue;
        }
        double loop = 1e300, engine = 1e300, counting = 1e300;
        for (int run = 0; run < runs; ++run) {
            // Alternated, so that neither always finds the other's files in the system's cache.
            for (int turn = 0; turn < 2; ++turn) {
                const std::wstring target =
                    JoinPath(out, name + L"-" + std::to_wstring(run) + L"-" + std::to_wstring(turn));
                if ((run + turn) % 2 == 0) loop = std::min(loop, LoopMs(source, names, target));
                else engine = std::min(engine, EngineMs(source, target, 0, &counting));
                RemoveTree(target);
            }
        }
        std::printf("transfer_%s_files=%zu\n", set.c_str(), names.size());
        std::printf("transfer_%s_loop_ms=%.0f\n", set.c_str(), loop);
        std::printf("transfer_%s_engine_ms=%.0f\n", set.c_str(), engine);
        std::printf("transfer_%s_ratio=%.2f\n", set.c_str(), engine / loop);
        std::printf("transfer_%s_engine_counting_ms=%.0f\n", set.c_str(), counting);
        std::fflush(stdout);
        if (set == "small2000") {
            for (unsigned workers : {1u, 2u, 3u, 4u, 6u}) {
                double best = 1e300;
                for (int run = 0; run < runs; ++run) {
                    const std::wstring target = JoinPath(out, name + L"-w" + std::to_wstring(workers));
                    best = std::min(best, EngineMs(source, target, workers));
                    RemoveTree(target);
                }
                std::printf("transfer_small2000_workers%u_ms=%.0f\n", workers, best);
                std::fflush(stdout);
            }
        }
    }
    RemoveTree(out);
    return 0;
}
