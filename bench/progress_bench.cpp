// What the progress window's updates cost the window's thread: one look at every job (UpdateRows), its
// rows' figures changing each time, with 1 and with 4 operations running. The jobs copy small files
// into a folder in the temp folder, slowed by the engine's fault hook so that they run through the
// measurement. The window looks 1000 / kUpdateMilliseconds times a second; the share is that many
// updates' time in a second.
//   progress_update_us_N      the median update, N rows
//   progress_update_share_N   percent of the window thread's time at the window's pace, N rows
#include "application.h"
#include "commands/progress/progress_window.h"
#include "commands/transfer/transfer_faults.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

class NoQuestions : public TransferQuestions {
public:
    Choice<NameTakenAnswer> NameTaken(const NameTakenQuestion&) override {
        return {NameTakenAnswer::Skip, true};
    }
    Choice<FailureAnswer> Failed(const FailureQuestion&) override { return {FailureAnswer::Cancel, false}; }
};

void RemoveTree(const std::wstring& path) {
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(path + L"\\" + name);
            else DeleteFileW((path + L"\\" + name).c_str());
        } while (FindNextFileW(find, &found));
        FindClose(find);
    }
    RemoveDirectoryW(path.c_str());
}

void Pump(std::chrono::milliseconds time) {
    const auto until = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < until) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        Application->ProcessMessages();
    }
}

} // namespace

int wmain() {
    Application->Initialize();
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring root =
        std::wstring(temp) + L"FolvaneProgressBench-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(root.c_str(), nullptr);
    const int files = 400;
    std::vector<std::wstring> sources;
    CreateDirectoryW((root + L"\\src").c_str(), nullptr);
    for (int i = 0; i < files; ++i) {
        const std::wstring path = root + L"\\src\\file" + std::to_wstring(i) + L".txt";
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, "0123456789", 10, &written, nullptr);
        CloseHandle(file);
        sources.push_back(path);
    }
    // 10 ms a file, one file at a time: 4 s a job, longer than the measurement.
    SetTransferFault([](TransferCall call, const std::wstring&) -> DWORD {
        if (call == TransferCall::CopyFile) Sleep(10);
        return 0;
    });
    for (int rows : {1, 4}) {
        TProgressWindow window(nullptr);
        for (int i = 0; i < rows; ++i) {
            const std::wstring target = root + L"\\dst" + std::to_wstring(rows) + L"-" + std::to_wstring(i);
            CreateDirectoryW(target.c_str(), nullptr);
            window.Add(TransferJob::Start({TransferKind::Copy, sources, target, 1},
                                          std::make_shared<NoQuestions>()));
        }
        Pump(TProgressWindow::kShowAfter + std::chrono::milliseconds(400)); // the rows are shown
        std::vector<double> times;
        for (int i = 0; i < 40; ++i) {
            Pump(std::chrono::milliseconds(40)); // the figures move on meanwhile
            const auto start = std::chrono::steady_clock::now();
            window.UpdateRows();
            times.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(times.begin(), times.end());
        const double median = times[times.size() / 2];
        std::printf("progress_update_us_%d=%.0f\n", rows, median);
        std::printf("progress_update_share_%d=%.2f\n", rows,
                    median * (1000.0 / TProgressWindow::kUpdateMilliseconds) / 1e6 * 100);
        std::fflush(stdout);
        window.CancelAll();
    }
    SetTransferFault(nullptr);
    RemoveTree(root);
    return 0;
}
