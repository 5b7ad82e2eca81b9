/*
 * Builds a small folder tree in the temp folder, takes several independent counts of what the
 * process holds, and drives the main window through navigations in a fixed rotation. Measure and
 * OwnedBreakdown read the same live counters of the owning types. FixtureRoot makes the tree, and
 * Navigator's constructor depends on it. Each Step picks its move from the step count, and Expect
 * checks after each move that the list ended up in the folder the move aimed at.
 */
#include "support/SoakDriver.h"

#include "application.h"
#include "component.h"
#include "control.h"
#include "error.h"

#include <psapi.h>
#include <windows.h>

#include <stdexcept>

namespace soak {

namespace {

// GetProcessHandleCount reads 0 under Wine, so the table is probed value by value instead.
long KernelHandles() {
    long count = 0;
    // Only handle values that are multiples of four, from 4 to 65536, are probed, so handles above
    // that range go uncounted.
    for (ULONG_PTR value = 4; value <= 65536; value += 4) {
        DWORD flags;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
    }
    return count;
}

BOOL CALLBACK CountChild(HWND, LPARAM counter) {
    ++*reinterpret_cast<long*>(counter);
    return TRUE;
}

BOOL CALLBACK CountTopLevel(HWND window, LPARAM counter) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId()) {
        ++*reinterpret_cast<long*>(counter);
        // EnumChildWindows also visits grandchildren, so each window of the process is counted
        // once, below its top-level window.
        EnumChildWindows(window, CountChild, counter);
    }
    return TRUE;
}

// An "already exists" error counts as success, so a second run reuses the tree left by the first
// one.
void Ensure(bool ok, const std::wstring& what) {
    if (!ok && GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_FILE_EXISTS)
        throw std::runtime_error(ToUtf8(what + L": error " + std::to_wstring(GetLastError())));
}

void EnsureFolder(const std::wstring& path) {
    Ensure(CreateDirectoryW(path.c_str(), nullptr), L"creating " + path);
}

void EnsureFile(const std::wstring& path) {
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    else Ensure(false, L"creating " + path);
}

const wchar_t* const kFolders[] = {L"Folder A", L"Folder B", L"Folder C"};

// Three levels of three folders (the deepest level two) with a few files in each: every folder the
// list opens has folder rows of its own, and the location box's path is long enough to pick from.
void EnsureLevel(const std::wstring& path, int level) {
    EnsureFolder(path);
    for (const wchar_t* name : {L"notes.txt", L"picture.png", L"archive.zip"})
        EnsureFile(path + L"\\" + name);
    if (level == 3) return;
    // Level 1 and level 2 folders get three subfolders each, and level 3 folders get none. That
    // gives 3 + 9 + 18 folders under the root.
    for (int i = 0; i < (level == 2 ? 2 : 3); ++i) EnsureLevel(path + L"\\" + kFolders[i], level + 1);
}

} // namespace

Counts Measure() {
    Counts counts;
    counts.handles = KernelHandles();
    EnumWindows(CountTopLevel, reinterpret_cast<LPARAM>(&counts.windows));
    // The PIDL count is summed here and also kept apart in counts.pidls.
    counts.owned =
        handles::unique_hwnd::live() + handles::unique_hfont::live() + handles::unique_hbrush::live() +
        handles::unique_hbitmap::live() + handles::unique_hicon::live() + handles::unique_hmenu::live() +
        handles::unique_himagelist::live() + handles::unique_cotaskmem::live() + handles::unique_hdc::live() +
        handles::com_ptr<IUnknown>::live() + AbsolutePidl::live() + TComponent::LiveCount();
    counts.pidls = AbsolutePidl::live();
    // The first member, cb, must carry the structure's size.
    PROCESS_MEMORY_COUNTERS memory{sizeof(memory)};
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof(memory));
    // PagefileUsage is the commit charge in bytes.
    counts.commitKb = long(memory.PagefileUsage / 1024);
    return counts;
}

std::string OwnedBreakdown() {
    return "windows=" + std::to_string(handles::unique_hwnd::live()) +
           " fonts=" + std::to_string(handles::unique_hfont::live()) +
           " brushes=" + std::to_string(handles::unique_hbrush::live()) +
           " bitmaps=" + std::to_string(handles::unique_hbitmap::live()) +
           " icons=" + std::to_string(handles::unique_hicon::live()) +
           " menus=" + std::to_string(handles::unique_hmenu::live()) +
           " image_lists=" + std::to_string(handles::unique_himagelist::live()) +
           " task_mem=" + std::to_string(handles::unique_cotaskmem::live()) +
           " dcs=" + std::to_string(handles::unique_hdc::live()) +
           " com=" + std::to_string(handles::com_ptr<IUnknown>::live()) +
           " pidls=" + std::to_string(AbsolutePidl::live()) +
           " components=" + std::to_string(TComponent::LiveCount());
}

std::wstring FixtureRoot() {
    std::wstring root = shell_fixture::TempFolder() + L"\\folvane-soak";
    EnsureLevel(root, 0);
    return root;
}

Navigator::Navigator(shell_fixture::MainWindow& window) : m_window(window), m_root(FixtureRoot()) {
    for (const wchar_t* name : kFolders) m_top.push_back(m_root + L"\\" + name);
}

void Navigator::Step() {
    // Every three steps form one cycle of tree, list and location box. For example, at step 5 the
    // cycle is 1, so top is "Folder B" and inner is "Folder A".
    const long cycle = m_steps / 3;
    const std::wstring top = m_top[cycle % 3];
    const std::wstring inner = kFolders[(cycle / 3) % 3];
    switch (m_steps % 3) {
    case 0:
        if (!m_window.tree->SelectFolder(shell_fixture::PidlOf(top)))
            throw std::runtime_error("the tree has no node for " + ToUtf8(top));
        Expect(top);
        break;
    case 1: {
        int row = m_window.RowOf(inner);
        if (row < 0) throw std::runtime_error("no row " + ToUtf8(inner) + " in " + ToUtf8(top));
        m_window.list->OpenItem(row);
        Expect(top + L"\\" + inner);
        break;
    }
    default:
        // Half the time back up the path from the drop-down, half the time a typed path one deeper.
        if (cycle % 2 == 0) {
            int entry = shell_fixture::ComboEntryOf(*m_window.combo, top);
            if (entry < 0) throw std::runtime_error("the location box has no entry for " + ToUtf8(top));
            m_window.combo->PickItem(entry);
            Expect(top);
        } else {
            // cycle % 2 can only be 0 or 1, which picks one of the two folders that exist at level
            // 3. At step 5 this is "...\Folder B\Folder A\Folder B".
            std::wstring deeper = top + L"\\" + inner + L"\\" + kFolders[cycle % 2];
            m_window.combo->GoToPath(deeper);
            Expect(deeper);
        }
        break;
    }
    // The count rises only after a move has been checked, so a throw leaves it at the failed
    // move's zero-based index.
    ++m_steps;
}

void Navigator::Expect(const std::wstring& path) const {
    // The list is compared only after it has finished listing, because before that its root can
    // still be the previous folder.
    if (!m_window.WaitListed()) throw std::runtime_error("the list did not finish listing " + ToUtf8(path));
    std::wstring shown = shell_fixture::PathOf(m_window.list->RootFolder());
    if (shown != path)
        throw std::runtime_error("move " + std::to_string(m_steps) + " went to " + ToUtf8(shown) + ", not " +
                                 ToUtf8(path));
}

} // namespace soak
