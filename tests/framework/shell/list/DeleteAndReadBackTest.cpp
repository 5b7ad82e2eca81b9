// Delete on a selected row, the shell's question answered, and the list read back: 200 times in a row in
// one process, under load (a thread that keeps a processor busy and another that keeps the disk busy),
// half of the deletes pressed while the list is still reading its folder again, its old rows shown.
// Every time, the file is gone from the disk and its row from the list: no row outlives its file.
#include "support/ExceptionLog.h"
#include "support/MainWindow.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <windows.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace shell_fixture;

namespace {

bool g_asked = false;

// Runs inside the shell's question: Yes, as Enter picks it.
void CALLBACK AnswerYes(HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = FindWindowW(L"#32770", nullptr);
    if (!dialog || !IsWindowVisible(dialog)) return;
    g_asked = true;
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0);
}

// Busy processors and a busy disk while it lives.
class Load {
public:
    explicit Load(const std::wstring& scratch) {
        m_threads.emplace_back([this] {
            volatile unsigned spin = 0;
            while (!m_stop) ++spin;
        });
        m_threads.emplace_back([this, scratch] {
            for (unsigned n = 0; !m_stop; ++n) {
                const std::wstring path = scratch + L"\\load-" + std::to_wstring(n % 50) + L".bin";
                HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
                if (file != INVALID_HANDLE_VALUE) {
                    static const char block[64 * 1024] = {};
                    DWORD written = 0;
                    WriteFile(file, block, sizeof(block), &written, nullptr);
                    CloseHandle(file);
                }
                DeleteFileW(path.c_str());
            }
        });
    }
    ~Load() {
        m_stop = true;
        for (std::thread& thread : m_threads) thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

TEST(DeleteAndReadBack, NoRowOutlivesItsFileOver200DeletesUnderLoad) {
    ExceptionLog errors;
    TempTree files, scratch;
    for (int i = 0; i < 40; ++i) files.AddFile(L"kept-" + std::to_wstring(i) + L".txt", "k");
    MainWindow window;
    TShellListView* list = window.list;
    window.GoTo(files.Root());
    auto rows = [&] {
        std::set<std::wstring> names;
        for (int i = 0; i < list->ItemCount(); ++i) names.insert(list->ItemName(i));
        return names;
    };
    auto onDisk = [&] {
        std::set<std::wstring> names;
        for (const DiskEntry& entry : EntriesOnDisk(files.Root())) names.insert(entry.name);
        return names;
    };
    Load load(scratch.Root());
    int ghosts = 0, unasked = 0;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::wstring doomed = L"doomed-" + std::to_wstring(round) + L".txt";
        files.AddFile(doomed, "d");
        ::SetFocus(list->Handle());
        list->Reread();
        ASSERT_TRUE(window.WaitListed());
        const int row = window.RowOf(doomed);
        ASSERT_GE(row, 0) << "the new file is not listed";
        ListView_SetItemState(list->Handle(), -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        ListView_SetItemState(list->Handle(), row, LVIS_SELECTED | LVIS_FOCUSED,
                              LVIS_SELECTED | LVIS_FOCUSED);
        // Every other round the Delete comes while the list reads its folder again, its old rows shown
        // meanwhile.
        if (round % 2 == 1) list->Reread();
        g_asked = false;
        UINT_PTR timer = SetTimer(nullptr, 0, 50, AnswerYes);
        PressKey(*list, VK_DELETE);
        KillTimer(nullptr, timer);
        if (!g_asked) ++unasked;
        ASSERT_TRUE(window.WaitListed());
        PumpUntilQuiet();
        const std::set<std::wstring> shown = rows(), disk = onDisk();
        if (shown != disk) ++ghosts;
        EXPECT_EQ(disk.count(doomed), 0u) << "the file is still there";
        EXPECT_EQ(shown.count(doomed), 0u) << "its row is still listed";
        EXPECT_EQ(shown, disk);
        if (HasFatalFailure() || ghosts > 3) break;
    }
    EXPECT_EQ(ghosts, 0);
    EXPECT_EQ(unasked, 0) << "the shell asked nothing";
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

} // namespace
