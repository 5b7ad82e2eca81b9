// A paste of many small files as the user meets it, timed from another process: this program starts
// the real Folvane.exe at an empty folder, puts a folder of small files on the clipboard as Explorer's
// copy does (CF_HDROP), clicks the list and types Ctrl+V. From the key it waits until the list shows the
// copied folder (the panes read the target again once the copy has ended) and every file is there,
// while another thread sends the main window WM_NULL every 5 ms and keeps the longest wait for an
// answer. In the same run, the bare one-file-at-a-time CopyFileW loop over the same files into a new
// folder, given its names ready.
//
//   outside_paste_ms_<set>             Ctrl+V to the copy ended and shown
//   outside_paste_max_answer_ms_<set>  the longest WM_NULL round trip meanwhile
//   outside_paste_loop_ms_<set>        the CopyFileW loop
//   outside_paste_ratio_<set>          the paste over the loop
//
// Usage: outside_paste_bench <Folvane.exe> <folder holding the benchmark folders>
// FOLVANE_PASTE_SETS names the folders of small files (transfer-small4000 by default, as tools/bench.sh
// makes them); FOLVANE_PASTE_RUNS the runs of each (3), loop and paste alternating; the best counts.
#include "folder_files.h"
#include "answer_probe.h"
#include "commands/transfer/transfer_job.h"
#include "core/file_system_path.h"
#include "e2e/Driver.h"

#include <commctrl.h>
#include <shlobj.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

double NowMs() { return SliceClockMs(); }

class NoQuestions : public TransferQuestions {
public:
    Choice<NameTakenAnswer> NameTaken(const NameTakenQuestion&) override {
        return {NameTakenAnswer::Skip, true};
    }
    Choice<FailureAnswer> Failed(const FailureQuestion&) override { return {FailureAnswer::Skip, true}; }
};

void RemoveTree(const std::wstring& path) {
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return;
    TransferJob::Start({TransferKind::Delete, {path}, L""}, std::make_shared<NoQuestions>())->Wait();
}

double LoopMs(const std::wstring& source, const std::vector<std::wstring>& names,
              const std::wstring& target) {
    RemoveTree(target);
    CreateDirectoryW(target.c_str(), nullptr);
    const double start = NowMs();
    for (const std::wstring& name : names)
        CopyFileW(JoinPath(source, name).c_str(), JoinPath(target, name).c_str(), TRUE);
    const double ms = NowMs() - start;
    RemoveTree(target);
    return ms;
}

// The folder on the clipboard as a file manager's copy puts it there: a DROPFILES list of one path.
bool PutFolderOnClipboard(const std::wstring& path) {
    const size_t bytes = sizeof(DROPFILES) + (path.size() + 2) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    if (!memory) return false;
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), path.c_str(),
                path.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    if (!OpenClipboard(nullptr)) {
        GlobalFree(memory);
        return false;
    }
    EmptyClipboard();
    const bool put = SetClipboardData(CF_HDROP, memory) != nullptr;
    CloseClipboard();
    if (!put) GlobalFree(memory);
    return put;
}

void TypeCtrlV() {
    INPUT keys[4] = {};
    const WORD codes[2] = {VK_CONTROL, 'V'};
    for (int i = 0; i < 2; ++i) {
        keys[i].type = keys[3 - i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = keys[3 - i].ki.wVk = codes[i];
        keys[3 - i].ki.dwFlags = KEYEVENTF_KEYUP;
    }
    SendInput(4, keys, sizeof(INPUT));
}

bool ProgressWindowShows(DWORD process) {
    for (HWND w = FindWindowExW(nullptr, nullptr, L"TProgressWindow", nullptr); w;
         w = FindWindowExW(nullptr, w, L"TProgressWindow", nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == process && IsWindowVisible(w)) return true;
    }
    return false;
}

struct Paste {
    bool ok = false;
    double ms = 0, answerMs = 0, answerAtMs = 0;
};

Paste PasteOnce(const std::wstring& exe, const std::wstring& source, const std::wstring& target,
                size_t files) {
    Paste paste;
    RemoveTree(target);
    CreateDirectoryW(target.c_str(), nullptr);
    e2e::FolvaneDriver driver;
    std::wstring error;
    if (!driver.Start(exe, SW_SHOWNORMAL, error, L"\"" + target + L"\"")) {
        std::printf("# Folvane did not start: %s\n", e2e::Utf8(error).c_str());
        return paste;
    }
    HWND main = driver.WaitForWindow(L"TForm1");
    HWND list = main ? e2e::FirstChildOfClass(main, WC_LISTVIEWW) : nullptr;
    if (!list || !e2e::WaitUntil([&] { return e2e::TextOf(main) == target; }, e2e::kStartTimeoutMs)) {
        std::printf("# Folvane did not show %s\n", e2e::Utf8(target).c_str());
        return paste;
    }
    if (!PutFolderOnClipboard(source)) {
        std::printf("# the clipboard took nothing\n");
        return paste;
    }
    SetForegroundWindow(main);
    e2e::WaitUntil([&] { return GetForegroundWindow() == main; }, 5000);
    RECT client{};
    GetClientRect(list, &client);
    const LPARAM background = MAKELPARAM(client.right - 20, client.bottom - 20);
    PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, background);
    PostMessageW(list, WM_LBUTTONUP, 0, background);
    const DWORD thread = GetWindowThreadProcessId(list, nullptr);
    if (!e2e::WaitUntil(
            [&] {
                GUITHREADINFO info{sizeof(info)};
                return GetGUIThreadInfo(thread, &info) && info.hwndFocus == list;
            },
            10000)) {
        std::printf("# a click did not give the list the focus\n");
        return paste;
    }
    const std::wstring copied = JoinPath(target, source.substr(source.find_last_of(L'\\') + 1));
    AnswerProbe probe(main, 120000);
    while (!probe.Ready()) Sleep(1);
    const double start = NowMs();
    TypeCtrlV();
    DWORD_PTR rows = 0;
    bool done = false;
    while (!done && NowMs() - start < 600000) {
        Sleep(5);
        // The list shows the copied folder once the copy has ended: only then are its files counted.
        done = SendMessageTimeoutW(list, LVM_GETITEMCOUNT, 0, 0, SMTO_NORMAL, 5000, &rows) && rows == 1 &&
               !ProgressWindowShows(driver.ProcessId()) && FilesOf(copied).size() == files;
    }
    paste.ms = NowMs() - start;
    Sleep(20);
    paste.answerMs = probe.MaxMs();
    paste.answerAtMs = probe.MaxAtMs() - start;
    paste.ok = done;
    if (!done)
        std::printf("# the paste did not end with %zu files shown in %s\n", files, e2e::Utf8(copied).c_str());
    for (HWND window : driver.TopLevelWindows(true)) driver.PostClose(window);
    if (!driver.WaitForExit()) driver.Kill();
    RemoveTree(target);
    return paste;
}

std::vector<std::wstring> Sets() {
    const char* names = std::getenv("FOLVANE_PASTE_SETS");
    std::istringstream words(names && *names ? names : "transfer-small4000");
    std::vector<std::wstring> sets;
    for (std::string word; words >> word;) sets.emplace_back(word.begin(), word.end());
    return sets;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: outside_paste_bench <Folvane.exe> <folder holding the benchmark folders>\n");
        return 2;
    }
    if (FAILED(OleInitialize(nullptr))) return 1;
    const std::wstring exe = argv[1], root = argv[2];
    const char* runsText = std::getenv("FOLVANE_PASTE_RUNS");
    const int runs = runsText && std::atoi(runsText) > 0 ? std::atoi(runsText) : 3;
    for (const std::wstring& set : Sets()) {
        const std::wstring source = JoinPath(root, set);
        const std::vector<std::wstring> names = FilesOf(source);
        if (names.empty()) {
            std::printf("# no files in %s\n", e2e::Utf8(source).c_str());
            continue;
        }
        double loop = 1e300, pasted = 1e300, answer = 0;
        for (int i = 0; i < runs; ++i) {
            loop = std::min(loop, LoopMs(source, names, JoinPath(root, L"paste-loop")));
            const Paste paste = PasteOnce(exe, source, JoinPath(root, L"paste-target"), names.size());
            if (!paste.ok) continue;
            pasted = std::min(pasted, paste.ms);
            answer = std::max(answer, paste.answerMs);
            std::printf(
                "# run %d of %s: loop %.0f ms, paste %.0f ms, longest answer %.0f ms (from %.0f ms after "
                "the key)\n",
                i + 1, e2e::Utf8(set).c_str(), loop, paste.ms, paste.answerMs, paste.answerAtMs);
            std::fflush(stdout);
        }
        if (pasted > 1e299) continue;
        const std::string label = e2e::Utf8(set.substr(std::wstring(L"transfer-").size()));
        std::printf("outside_paste_ms_%s=%.0f\n", label.c_str(), pasted);
        std::printf("outside_paste_max_answer_ms_%s=%.0f\n", label.c_str(), answer);
        std::printf("outside_paste_loop_ms_%s=%.0f\n", label.c_str(), loop);
        std::printf("outside_paste_ratio_%s=%.2f\n", label.c_str(), pasted / loop);
        std::fflush(stdout);
    }
    OleUninitialize();
    return 0;
}
