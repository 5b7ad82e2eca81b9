// Switching tabs in the main window with a big folder in one of them (100,000 and 1,000,000 items made
// by tools/bench.sh): one tab shows the big folder, listed once, the other a folder of 1,000 items, and
// the tabs are switched to and fro by Ctrl+Tab as the message loop hands it over. Another thread sends
// the window WM_NULL every 5 ms meanwhile and keeps the longest wait for an answer, from the key until
// the window is painted and then a quiet 300 ms. Prints name=value lines, for each size N:
//   tab_list_ms_N                  the big folder's first listing, for comparison
//   tab_switch_ms_to_N             the longest switch to the big folder's tab, until the window is painted
//   tab_switch_ms_to_1000_from_N   the longest switch back to the small one's
//   tab_switch_longest_answer_ms_N the longest answer over all the switches
//   tab_switch_readings_N          the listings the switches started (0: each tab came back unread)
//   tabs_ten_committed_bytes_per_item_N   ten tabs each listing the big folder (for N below 1,000,000:
//                                  ten of a million would take a gigabyte): the growth of the process's
//                                  committed memory from one tab at the small folder to 3 s after the
//                                  tenth listing, over ten times the folder's items
// Usage: tabs_bench <folder of the sizes' folders> <size>...
#include "answer_probe.h"
#include "support/MainWindow.h"

#include "application.h"
#include "error.h"
#include "reading/sliced_sort.h"

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>

namespace {

double NowMs() { return SliceClockMs(); }

void PumpWaiting() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// The window and every pane in it painted now.
void Paint(HWND form) { RedrawWindow(form, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN); }

size_t CommittedBytes() {
    PROCESS_MEMORY_COUNTERS counters{sizeof(counters)};
    return GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)) ? counters.PagefileUsage
                                                                                  : 0;
}

void PumpFor(double ms) {
    const double until = NowMs() + ms;
    while (NowMs() < until) PumpWaiting(), Sleep(1);
}

// Ctrl+Tab, as the keyboard sends it to the list, through the application's message loop, which offers
// it to the tabs. False when no other tab is shown after it.
bool CtrlTab(HWND list, TShellTabs& tabs) {
    const size_t before = tabs.ShownIndex();
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    PostMessageW(list, WM_KEYDOWN, VK_TAB, 1);
    MSG message;
    while (PeekMessageW(&message, list, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE) && tabs.ShownIndex() == before)
        Application->ProcessMessages();
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    return tabs.ShownIndex() != before;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: tabs_bench <folder of the sizes' folders> <size>...\n");
        return 2;
    }
    Application->Initialize();
    std::string failure;
    Application->OnException = [&](TObject*, const std::wstring& message) {
        if (failure.empty()) failure = ToUtf8(message);
    };
    try {
        shell_fixture::MainWindow window;
        HWND form = window.Form().Handle();
        HWND list = window.list->Handle();
        int listings = 0;
        window.list->OnListed = [&](TObject*) { ++listings; };
        const std::wstring small = std::wstring(argv[1]) + L"\\1000";
        for (int i = 2; i < argc; ++i) {
            const std::wstring sizeText = argv[i];
            const std::string size(sizeText.begin(), sizeText.end());
            const std::wstring path = std::wstring(argv[1]) + L"\\" + sizeText;
            if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
                std::printf("# no folder %s\n", size.c_str());
                continue;
            }
            while (window.tabs->Count() > 1) window.tabs->CloseTab(1);
            window.GoTo(small);
            const double start = NowMs();
            window.GoTo(path);
            Paint(form);
            std::printf("tab_list_ms_%s=%.0f\n", size.c_str(), NowMs() - start);
            window.tabs->NewTab();
            window.GoTo(small);
            Paint(form);
            PumpFor(300);

            const int readingsBefore = listings;
            double toBig = 0, toSmall = 0, answer = 0;
            {
                AnswerProbe probe(form, 600000);
                while (!probe.Ready()) PumpWaiting(), Sleep(1);
                for (int round = 0; round < 10; ++round) {
                    const double at = NowMs();
                    if (!CtrlTab(list, *window.tabs))
                        throw std::runtime_error("Ctrl+Tab showed no other tab");
                    Paint(form);
                    const double ms = NowMs() - at;
                    if (window.tabs->ShownIndex() == 0) toBig = std::max(toBig, ms);
                    else toSmall = std::max(toSmall, ms);
                    PumpFor(300);
                }
                probe.StopPumping();
                answer = probe.MaxMs();
            }
            if (window.list->ItemCount() < 1000)
                std::printf("# warning: the small tab shows %d items\n", window.list->ItemCount());
            std::printf("tab_switch_ms_to_%s=%.0f\n", size.c_str(), toBig);
            std::printf("tab_switch_ms_to_1000_from_%s=%.0f\n", size.c_str(), toSmall);
            std::printf("tab_switch_longest_answer_ms_%s=%.0f\n", size.c_str(), answer);
            std::printf("tab_switch_readings_%s=%d\n", size.c_str(), listings - readingsBefore);
            std::fflush(stdout);
            if (!failure.empty()) throw std::runtime_error("reported: " + failure);
            if (std::wcstoul(sizeText.c_str(), nullptr, 10) >= 1000000) continue;
            while (window.tabs->Count() > 1) window.tabs->CloseTab(1);
            window.GoTo(small);
            PumpFor(3000);
            const size_t before = CommittedBytes();
            int items = 0;
            for (int tab = 0; tab < 10; ++tab) {
                if (tab) window.tabs->NewTab();
                window.GoTo(path);
                items = window.list->ItemCount();
            }
            PumpFor(3000);
            std::printf("tabs_ten_committed_bytes_per_item_%s=%.0f\n", size.c_str(),
                        double(CommittedBytes() - before) / (10.0 * items));
            std::fflush(stdout);
        }
        window.list->OnListed = nullptr;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tabs_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
