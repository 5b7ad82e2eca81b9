// A big folder as the user meets it, timed from another process: this program starts the real
// Folvane.exe (its own message loop, its form resource, its three panes), sends it to the folder that
// holds the benchmark folders by typing that path into the location box, opens that node of the tree
// and clicks the node of a big folder with the tree's own mouse messages. From the click it polls the
// list's LVM_GETITEMCOUNT until it holds every item, while another thread sends the main window WM_NULL
// every 5 ms and keeps the longest wait for an answer. The same run measures what any listing must
// pay: the shell's floor (EnumObjects, GetAttributesOf and a CompareIDs sort, in this process) and the
// platform's first FindFirstFileExW of the folder alone.
//
// The real program rather than a host that makes its main form: only the program's own process has its
// loop (TApplication::Run, with the shortcuts it dispatches), its resources and nothing of a benchmark
// in it, and a click that comes through the queue is what a user's click is.
//
// The figures, for each folder of N items:
//   outside_list_ms_N        click to the list's LVM_GETITEMCOUNT answering N
//   outside_max_answer_ms_N  the longest WM_NULL round trip meanwhile, until the list is painted
//   floor_ms_N               EnumObjects + GetAttributesOf(SFGAO_FOLDER) + std::sort by CompareIDs
//   first_read_ms_N          the first FindFirstFileExW of the folder alone (Wine reads the whole
//                            directory in it)
//   outside_ratio_N, answer_over_first_read_N   the two quotients
//   bytes_per_item_N         Folvane's committed memory (PagefileUsage, read from here) after the list
//                            is complete less before the click, per item, less pidl_bytes_per_item_N:
//                            what this process's committed memory grows by per child PIDL made as the
//                            list makes them (ParseDisplayName from find data) and held
//   committed_bytes_per_listed_item_N   what a listed item costs, all told: Folvane's committed memory
//                            3 s after the list is complete less before the click, per item, the PIDLs
//                            and whatever the platform kept of the reading counted
//   committed_bytes_per_item_after_leaving_N   in one run more, the same growth 3 s after going on from
//                            the big folder to the folder of 1,000 items: what the big one leaves behind
//   outside_title_ms_N, outside_painted_ms_N   when WM_GETTEXT answered with the folder's path
//                            (beside a trace of the program, the answer came one slice after the
//                            title changed: Wine took the posted slice first), when the list had
//                            nothing left to paint; the floor's parts, the FindNextFileW calls after
//                            the first, and one look-up of a name the folder does not hold
//   expand_ms_N, expand_max_answer_ms_N   then the big folder's node opened by TVM_EXPAND, until all
//                            its folders are nodes, in every other run (the first, the third...), a
//                            folder made and removed in the big one behind the program's back just
//                            before, so that the node reads the directory itself
//   expand_kept_ms_N, expand_kept_max_answer_ms_N   the same in the other runs, the directory left as
//                            the list read it: the node takes the folders the list kept
//   expand_over_list_N, expand_kept_over_list_N   each over outside_list_ms_N
//   f5_ms_N, f5_max_answer_ms_N   then a folder made in the big one behind the program's back and F5
//                            pressed in the tree, until the new node and the new row are both there
//   typed_through_ms_N, typed_through_max_answer_ms_N   in another fresh Folvane.exe, the path of the
//                            first folder inside the big one typed into the location box (the big
//                            folder's node never read), until the title names it
//   view_key_ms_A_to_B_N, view_key_max_answer_ms_A_to_B_N   then Ctrl+Shift+4, 5, 2, 6 typed, from
//                            the list into each view and back, and between the icons and the details:
//                            each switch until the list has the new style and nothing left to paint,
//                            and the longest answer from the key to 300 ms after that
//   view_key_longest_answer_ms_N, view_key_answer_limit_ms_N   the longest of those answers in any run,
//                            and 1.25 x first_read_ms_N or 100 ms, whichever is more
//   typed_small_ms, typed_small_max_answer_ms   in a fresh Folvane.exe each time, the path of a folder
//                            in the folder of 1,000 items typed into the location box, no node on the
//                            way read before: a first move through small folders only
//
// With FOLVANE_BENCH_VIEW=details the list is put in its details view first, by Ctrl+Shift+6 typed
// into the program, and every figure's name says so (outside_list_ms_details_N, ...).
//
// Usage: outside_bench <Folvane.exe> <folder holding the benchmark folders>
// FOLVANE_BENCH_SIZES picks the folders ("100000 200000 1000000" by default), FOLVANE_BENCH_RUNS the
// runs of each (5, and 3 for a million items, by default); each figure is the median of its runs, and
// each run starts a fresh Folvane.exe, so that the memory it grows by is its first listing's.
// Where the time goes: one navigation to 200,000 items, click to complete list, in a build of the
// program with a timer around each step (a build kept apart: the timers sat in the panes' own files),
// driven by this program, load average 1.9 on the two cores. Milliseconds after the click.
//
//   phase                              span       time  messages  longest  inside it
//   A click: the tree's WM_LBUTTONDOWN 0-575       573      1       573   location box refill 533, of it the
//                                                                         new folder's icon 516; list Begin
//                                                                         31 (a repaint of the form, of it
//                                                                         the tree 24); the title 2
//   B bind slice                       576-686     111      1       111   BindToObject 80
//   C open slice                       687-1210    523      1       523   FindFirstFileExW 519
//   D enumerate                        1211-3504  2089    238        13   FindNextFileW, ParseDisplayName
//   E sort the folders                 3505-3552    44      5        10
//   F sort the files, publish          3553-4604   967    111        28   the last: rows moved 20, of it
//                                                                         SetItemCountEx 15
//   G first paint of the full list     4605-4626    21      1        21
//   between the slices (the loop, the probes' messages): 295 of 4,028; 35 repaints between slices, 97
//   committed memory: 12.2 MB before; +17.8 MB in C (Wine's read of the whole directory), +19.8 MB in
//   D (the PIDLs), +3.0 MB in E and F (the sort's indexes, the rows' vectors)
//
// Not where it goes: the tree does not ask HasSubFolder when the node is selected (it did when the
// node was first drawn, under 1 ms even for 1,000,000 items: Wine answers it without reading the
// folder), nor read the directory; SetItemCountEx in the list style took 15 ms and fewer than 10,000
// rows' texts were asked for in the whole navigation.
// Before the click, opening the node that holds the big folders cost one paint of the tree 3.8 s at
// 1,000,000 items (load 0.9): the icons of its child folders (2.6 s for the 1,000,000 one), the same
// cost as A's icon. With folder icons that do not read the folder, A took 43 ms and the whole
// navigation 3,164 instead of 4,605 (the same build and load).
// At 1,000,000 items (load 0.9 to 2.7): A 2,936 (the refill 2,890, of it the icon 2,874), B 621
// (BindToObject 560), C 2,319, D 8,038 in 944 slices (longest 21), E 243, F 5,348 (longest 51: rows
// moved 46, of it SetItemCountEx 15), G 37; between the slices 968; committed memory 12.3 MB before,
// 101.0 after C, 200.2 after D, 215.2 at the end.
// Under strace, at 200,000 items: FindFirstFileExW's first call made 236 getdents64 calls (7.6 MB,
// the whole directory); BindToObject looked up the folder's desktop.ini once and read the whole
// directory for it (236 calls, 7.6 MB); the folder's icon (SHMapPIDLToSystemImageListIndex) read it
// six times (1,478 calls, 45.9 MB).
//
// Since then a plain folder's icon comes from its item's find data (shell_images.cpp): A reads no
// directory. Medians of 5 (3 at 1,000,000) on a quiet machine, one run: list 1,403 / 2,751 / 13,698 ms
// (0.76 / 0.69 / 0.60 of the floor), longest answer 145 / 267 / 1,797 ms (1.03 / 0.85 / 0.96 of the
// first read), 109 / 127 / 112 bytes per item, for 100,000 / 200,000 / 1,000,000 items.
// Opening a big folder's node was one message: 2.2 s for the 5,000 folders of 100,000 items, 2.7 to
// 5.2 s for tree100000's 10,000 (of it the shell's EnumObjects and a CompareIDs sort 1.2 s, adding
// the nodes 1.2 to 1.8 s). The tree now reads it as the list reads a folder: a slice binds, the next
// reads the directory (the one call Wine cannot split), then FindNextFileW in slices with the files
// passed over, a sliced sort, the nodes added in slices to the closed node (added to an open one,
// each costs Wine's tree a layout of all its children: 8 ms each at 10,000), and one TVM_EXPAND at the
// end, which lays out and measures every child (expand_floor_ms_N: 127 ms for 10,000 nodes in a bare
// tree view of this process). Longest answer while it opens: 159 / 283 / 1,795 ms, and 153 ms for
// tree100000 (the bare tree view's TVM_EXPAND of its 10,000 nodes: 127 ms).
//
// What a listed item costs, all told (committed_bytes_per_listed_item_N, one run each, load about 10 on
// the 8 cores): 259 and 243 bytes for 100,000 and 1,000,000 items, and 58 and 40 still held after going
// on to a small folder. Of it Wine's copy of the directory's names, kept after its handle was closed
// (about 100 bytes an entry), the child PIDLs each in a block of the COM allocator (82 bytes of their
// own, some 15 more in the allocator), and the heap's keeping of every freed block under half a
// megabyte (the directory's blocks, the places, the sort's indexes). With Wine made to let its copy go,
// the items in blocks of their own (reading/listed_items.h) and those buffers from the system's pages
// (reading/page_memory.h): 135 and 118 bytes, 22 and 3 after leaving.

#include "answer_probe.h"
#include "shell_floor.h"

#include "e2e/Driver.h"
#include "reading/sliced_sort.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <map>
#include <string>
#include <vector>

namespace {

double NowMs() { return SliceClockMs(); }

bool SameText(const std::wstring& a, const std::wstring& b) { return _wcsicmp(a.c_str(), b.c_str()) == 0; }

// A message to a window of the other process, with a time limit long enough for a big folder.
bool Ask(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result, UINT timeoutMs = 120000) {
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, timeoutMs, &answer)) return false;
    result = LRESULT(answer);
    return true;
}

LRESULT AskValue(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    LRESULT result = -1;
    return Ask(window, message, wParam, lParam, result) ? result : -1;
}

// A window's text, waiting as long as the window takes (e2e::TextOf gives up after 2 s).
std::wstring WindowText(HWND window) {
    wchar_t text[MAX_PATH * 2] = L"";
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, WPARAM(std::size(text)), reinterpret_cast<LPARAM>(text),
                             SMTO_NORMAL, 120000, &copied))
        return {};
    return std::wstring(text, std::min<size_t>(copied, std::size(text)));
}

// Memory in Folvane's process, for the tree's messages that carry a pointer (the other process reads
// and writes it; Wine passes these messages' parameters on as they are).
class RemoteBuffer {
public:
    RemoteBuffer(HANDLE process, size_t size) : m_process(process) {
        m_base = VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    }
    ~RemoteBuffer() {
        if (m_base) VirtualFreeEx(m_process, m_base, 0, MEM_RELEASE);
    }
    RemoteBuffer(const RemoteBuffer&) = delete;
    RemoteBuffer& operator=(const RemoteBuffer&) = delete;
    bool Ok() const { return m_base != nullptr; }
    LPARAM At(size_t offset) const { return reinterpret_cast<LPARAM>(static_cast<char*>(m_base) + offset); }
    bool Write(size_t offset, const void* data, size_t size) {
        SIZE_T done = 0;
        return WriteProcessMemory(m_process, static_cast<char*>(m_base) + offset, data, size, &done) &&
               done == size;
    }
    bool Read(size_t offset, void* data, size_t size) {
        SIZE_T done = 0;
        return ReadProcessMemory(m_process, static_cast<char*>(m_base) + offset, data, size, &done) &&
               done == size;
    }

private:
    HANDLE m_process;
    void* m_base = nullptr;
};

std::wstring NodeText(HWND tree, HTREEITEM item, RemoteBuffer& remote) {
    const size_t textAt = 256;
    TVITEMW node{};
    node.mask = TVIF_TEXT | TVIF_HANDLE;
    node.hItem = item;
    node.pszText = reinterpret_cast<wchar_t*>(remote.At(textAt));
    node.cchTextMax = MAX_PATH;
    wchar_t text[MAX_PATH] = L"";
    if (!remote.Write(0, &node, sizeof(node)) || !remote.Write(textAt, text, sizeof(text))) return {};
    if (AskValue(tree, TVM_GETITEMW, 0, remote.At(0)) <= 0) return {};
    if (!remote.Read(textAt, text, sizeof(text))) return {};
    text[MAX_PATH - 1] = 0;
    return text;
}

struct Panes {
    HWND main = nullptr, combo = nullptr, edit = nullptr, tree = nullptr, list = nullptr;
};

Panes FindPanes(HWND main) {
    Panes panes;
    panes.main = main;
    panes.combo = e2e::FirstChildOfClass(main, L"ComboBoxEx32");
    panes.tree = e2e::FirstChildOfClass(main, L"SysTreeView32");
    panes.list = e2e::FirstChildOfClass(main, L"SysListView32");
    if (panes.combo) panes.edit = reinterpret_cast<HWND>(AskValue(panes.combo, CBEM_GETEDITCONTROL));
    return panes;
}

// Waits until the window's title is the folder's path and the list's count has stood still a while.
bool WaitForFolder(const Panes& panes, const std::wstring& path, DWORD timeoutMs) {
    LRESULT last = -2;
    double steadySince = 0;
    return e2e::WaitUntil(
        [&] {
            if (!SameText(WindowText(panes.main), path)) return false;
            LRESULT count = AskValue(panes.list, LVM_GETITEMCOUNT);
            if (count != last) {
                last = count;
                steadySince = NowMs();
                return false;
            }
            return count > 0 && NowMs() - steadySince > 200;
        },
        timeoutMs);
}

// ---- Ctrl+A, Ctrl+C and a click after Ctrl+A in the list of the big folder ----
// After the node and the drop-down: a click on the list's first row gives it the focus, then Ctrl+A
// (until LVM_GETSELECTEDCOUNT answers every item), Ctrl+C (until the clipboard offers CF_HDROP and the
// list answers again), the clipboard's file list read here as a paste elsewhere reads it (Folvane
// renders it while this process waits: until DragQueryFileW counts the files), and a click on the
// third row (until one row is selected). Each with the longest answer of the main window meanwhile.

struct SelectionRun {
    bool ok = false;
    double selectAllMs = 0, selectAllAnswerMs = 0, copyMs = 0, copyAnswerMs = 0;
    double pasteReadMs = 0, pasteReadAnswerMs = 0, clickMs = 0, clickAnswerMs = 0;
    long pastedFiles = 0;
};

// Folders of up to this many items are measured: above it each pass takes minutes.
const size_t kSelectionMostItems = 200000;

// Ctrl and a key as the keyboard gives them (the program reads the keys' state), to the window in front.
void TypeCtrlKey(WORD key) {
    INPUT keys[4] = {};
    const WORD codes[2] = {VK_CONTROL, key};
    for (int i = 0; i < 2; ++i) {
        keys[i].type = keys[3 - i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = keys[3 - i].ki.wVk = codes[i];
        keys[3 - i].ki.dwFlags = KEYEVENTF_KEYUP;
    }
    SendInput(4, keys, sizeof(INPUT));
}

// The middle of a row's label, in the list's client coordinates.
bool RowPoint(const Panes& panes, RemoteBuffer& remote, int row, LPARAM& at) {
    RECT label{LVIR_LABEL, 0, 0, 0};
    if (!remote.Write(0, &label, sizeof(label)) ||
        !AskValue(panes.list, LVM_GETITEMRECT, WPARAM(row), remote.At(0)) ||
        !remote.Read(0, &label, sizeof(label)))
        return false;
    at = MAKELPARAM((label.left + label.right) / 2, (label.top + label.bottom) / 2);
    return true;
}

void ClickRow(const Panes& panes, LPARAM at) {
    PostMessageW(panes.list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(panes.list, WM_LBUTTONUP, 0, at);
}

long SelectedCount(const Panes& panes) { return long(AskValue(panes.list, LVM_GETSELECTEDCOUNT)); }

// From act() to done() holding, and the longest answer meanwhile; false when done() never held.
template <class Act, class Done>
bool TimeAnswer(const Panes& panes, Act act, Done done, double& ms, double& answerMs) {
    AnswerProbe probe(panes.main, 120000);
    while (!probe.Ready()) Sleep(1);
    const double start = NowMs();
    act();
    // Asked every 5 ms, as the probe asks (e2e::WaitUntil's 50 ms would be the figures' grain).
    bool held = false;
    while (!(held = done()) && NowMs() - start < 300000) Sleep(5);
    if (held) ms = NowMs() - start;
    Sleep(20);
    answerMs = probe.MaxMs();
    return held;
}

// The files the clipboard offers, as a paste into another program asks for them.
long ClipboardFileCount() {
    if (!OpenClipboard(nullptr)) return -1;
    long count = -1;
    if (HANDLE drop = GetClipboardData(CF_HDROP))
        count = long(DragQueryFileW(static_cast<HDROP>(drop), 0xFFFFFFFF, nullptr, 0));
    CloseClipboard();
    return count;
}

SelectionRun MeasureSelection(const Panes& panes, HANDLE process, size_t items) {
    SelectionRun run;
    const DWORD threadId = GetWindowThreadProcessId(panes.list, nullptr);
    RemoteBuffer remote(process, 4096);
    LPARAM first = 0, third = 0;
    if (!remote.Ok() || !RowPoint(panes, remote, 0, first) || !RowPoint(panes, remote, 2, third)) {
        std::printf("# no rows to click in the list\n");
        return run;
    }
    SetForegroundWindow(panes.main);
    e2e::WaitUntil([&] { return GetForegroundWindow() == panes.main; }, 5000);
    ClickRow(panes, first);
    const bool focused = e2e::WaitUntil(
        [&] {
            GUITHREADINFO info{sizeof(info)};
            return GetGUIThreadInfo(threadId, &info) && info.hwndFocus == panes.list &&
                   SelectedCount(panes) == 1;
        },
        10000);
    if (!focused) {
        std::printf("# a click did not give the list the focus\n");
        return run;
    }
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
    const bool selected = TimeAnswer(
        panes, [] { TypeCtrlKey('A'); }, [&] { return SelectedCount(panes) == long(items); }, run.selectAllMs,
        run.selectAllAnswerMs);
    const bool copied = selected && TimeAnswer(
                                        panes, [] { TypeCtrlKey('C'); },
                                        [&] {
                                            return IsClipboardFormatAvailable(CF_HDROP) &&
                                                   AskValue(panes.list, LVM_GETITEMCOUNT) == LRESULT(items);
                                        },
                                        run.copyMs, run.copyAnswerMs);
    if (copied)
        TimeAnswer(
            panes, [&] { run.pastedFiles = ClipboardFileCount(); }, [] { return true; }, run.pasteReadMs,
            run.pasteReadAnswerMs);
    const bool clicked =
        selected && TimeAnswer(
                        panes, [&] { ClickRow(panes, third); }, [&] { return SelectedCount(panes) == 1; },
                        run.clickMs, run.clickAnswerMs);
    run.ok = selected && copied && clicked;
    if (run.ok)
        std::printf(
            "# selection: Ctrl+A %.0f ms (longest answer %.0f), Ctrl+C %.0f (%.0f), the clipboard's %ld "
            "files read %.0f (%.0f), a click after Ctrl+A %.0f (%.0f)\n",
            run.selectAllMs, run.selectAllAnswerMs, run.copyMs, run.copyAnswerMs, run.pastedFiles,
            run.pasteReadMs, run.pasteReadAnswerMs, run.clickMs, run.clickAnswerMs);
    if (!run.ok)
        std::printf("# selection: all %s, copied %s, one row after a click %s\n", selected ? "yes" : "no",
                    copied ? "yes" : "no", clicked ? "yes" : "no");
    return run;
}

void PrintSelection(const char* label, const std::vector<SelectionRun>& runs) {
    if (runs.empty()) return;
    auto median = [&](double SelectionRun::*field) {
        std::vector<double> values;
        for (const SelectionRun& run : runs) values.push_back(run.*field);
        return Median(values);
    };
    std::printf("select_all_ms_%s=%.0f\n", label, median(&SelectionRun::selectAllMs));
    std::printf("select_all_max_answer_ms_%s=%.0f\n", label, median(&SelectionRun::selectAllAnswerMs));
    std::printf("copy_ms_%s=%.0f\n", label, median(&SelectionRun::copyMs));
    std::printf("copy_max_answer_ms_%s=%.0f\n", label, median(&SelectionRun::copyAnswerMs));
    std::printf("paste_read_ms_%s=%.0f\n", label, median(&SelectionRun::pasteReadMs));
    std::printf("paste_read_max_answer_ms_%s=%.0f\n", label, median(&SelectionRun::pasteReadAnswerMs));
    std::printf("pasted_files_%s=%ld\n", label, runs.back().pastedFiles);
    std::printf("click_after_select_all_ms_%s=%.0f\n", label, median(&SelectionRun::clickMs));
    std::printf("click_after_select_all_max_answer_ms_%s=%.0f\n", label,
                median(&SelectionRun::clickAnswerMs));
}

// One navigation, in a fresh Folvane.exe. Times are milliseconds from the click; 0 when not seen.
struct Run {
    bool ok = false;
    double listMs = 0, maxAnswerMs = 0, titleMs = 0, paintedMs = 0;
    double expandMs = 0, expandAnswerMs = 0, dropDownMs = 0, dropDownAnswerMs = 0;
    bool expandReadItsOwn = false;           // the node read the directory, not what the list kept
    double rereadMs = 0, rereadAnswerMs = 0; // F5 with the big node open, a folder made behind its back
    double grownBytes = 0;
    // Committed memory's growth since before the click, a few seconds after the list was complete (all
    // that the listing made and kept, the PIDLs included), and in a run for the memory alone, a few
    // seconds after going on to a small folder from there (0: not measured).
    double settledBytes = 0, leftBytes = 0;
    long count = 0;
    SelectionRun selection;
    std::vector<std::string> switches; // "list_to_small_icons", ...
    std::vector<double> switchMs, switchAnswerMs;
};

std::string Utf8(const std::wstring& text) { return e2e::Utf8(text); }

// After the list: the big folder's own node opened, as its button opens it, until every folder of it
// is a node and the tree is painted; then the location box dropped down. readsItsOwn: a folder made and
// removed in the big one just before (its directory written since the list read it).
void OpenNodeAndDropDown(const Panes& panes, HTREEITEM node, const std::wstring& big, size_t folders,
                         bool readsItsOwn, Run& run) {
    if (readsItsOwn) {
        const std::wstring made = big + L"\\zz made and removed";
        CreateDirectoryW(made.c_str(), nullptr);
        RemoveDirectoryW(made.c_str());
        Sleep(300);
    }
    run.expandReadItsOwn = readsItsOwn;
    const LRESULT nodesBefore = AskValue(panes.tree, TVM_GETCOUNT);
    if (std::getenv("FOLVANE_BENCH_DEBUG")) std::printf("# %ld nodes before\n", long(nodesBefore));
    {
        AnswerProbe probe(panes.main, 120000);
        while (!probe.Ready()) Sleep(1);
        const double start = NowMs();
        PostMessageW(panes.tree, TVM_EXPAND, TVE_EXPAND, LPARAM(node));
        if (e2e::WaitUntil(
                [&] { return AskValue(panes.tree, TVM_GETCOUNT) - nodesBefore >= LRESULT(folders); },
                600000)) {
            run.expandMs = NowMs() - start;
            e2e::WaitUntil([&] { return !GetUpdateRect(panes.tree, nullptr, FALSE); }, 60000);
        }
        Sleep(20);
        run.expandAnswerMs = probe.MaxMs();
    }
    {
        AnswerProbe probe(panes.main, 120000);
        while (!probe.Ready()) Sleep(1);
        const double start = NowMs();
        PostMessageW(panes.combo, CB_SHOWDROPDOWN, TRUE, 0);
        if (e2e::WaitUntil([&] { return AskValue(panes.combo, CB_GETDROPPEDSTATE) > 0; }, 60000))
            run.dropDownMs = NowMs() - start;
        Sleep(100);
        run.dropDownAnswerMs = probe.MaxMs();
    }
    PostMessageW(panes.combo, CB_SHOWDROPDOWN, FALSE, 0);
}

// A folder made in the big one behind Folvane's back, then F5 pressed in the tree, with the big folder
// shown and its node open: until its node and its row are both there and the panes are painted. The
// folder goes again afterwards.
void RereadWithNewFolder(const Panes& panes, const std::wstring& big, size_t items, Run& run) {
    const std::wstring made = big + L"\\zz made behind its back";
    RemoveDirectoryW(made.c_str());
    Sleep(300);
    const LRESULT nodesBefore = AskValue(panes.tree, TVM_GETCOUNT);
    if (!CreateDirectoryW(made.c_str(), nullptr)) return;
    {
        AnswerProbe probe(panes.main, 120000);
        while (!probe.Ready()) Sleep(1);
        const double start = NowMs();
        PostMessageW(panes.tree, WM_KEYDOWN, VK_F5, 1);
        PostMessageW(panes.tree, WM_KEYUP, VK_F5, LPARAM(0xC0000001));
        if (e2e::WaitUntil(
                [&] {
                    return AskValue(panes.tree, TVM_GETCOUNT) == nodesBefore + 1 &&
                           AskValue(panes.list, LVM_GETITEMCOUNT) == LRESULT(items + 1);
                },
                600000)) {
            run.rereadMs = NowMs() - start;
            e2e::WaitUntil(
                [&] {
                    return !GetUpdateRect(panes.tree, nullptr, FALSE) &&
                           !GetUpdateRect(panes.list, nullptr, FALSE);
                },
                60000);
        }
        Sleep(20);
        run.rereadAnswerMs = probe.MaxMs();
    }
    RemoveDirectoryW(made.c_str());
}

bool DetailsView() {
    const char* view = std::getenv("FOLVANE_BENCH_VIEW");
    return view && std::string(view) == "details";
}

// Ctrl+Shift and a digit as the keyboard gives them (the program reads the keys' state), to the program
// in front.
void TypeViewKey(const Panes& panes, WORD digit) {
    SetForegroundWindow(panes.main);
    e2e::WaitUntil([&] { return GetForegroundWindow() == panes.main; }, 5000);
    INPUT keys[6] = {};
    const WORD codes[3] = {VK_CONTROL, VK_SHIFT, digit};
    for (int i = 0; i < 3; ++i) {
        keys[i].type = keys[5 - i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = keys[5 - i].ki.wVk = codes[i];
        keys[5 - i].ki.dwFlags = KEYEVENTF_KEYUP;
    }
    SendInput(6, keys, sizeof(INPUT));
}

bool TypeDetailsKey(const Panes& panes) {
    TypeViewKey(panes, '6');
    return e2e::WaitUntil(
        [&] { return (GetWindowLongW(panes.list, GWL_STYLE) & LVS_TYPEMASK) == LVS_REPORT; }, 10000);
}

// ---- the view keys on the big folder ----
// Ctrl+Shift+4, 5, 2 and 6 typed into the program, from the list into each view and back and between
// the icons and the details: each switch until the list's style is the new one and it has nothing left
// to paint, with the longest answer of the main window meanwhile.
void SwitchViews(const Panes& panes, Run& run) {
    struct View {
        const char* name;
        WORD key;
        LONG style;
    };
    const View small{"small_icons", '4', LVS_SMALLICON}, list{"list", '5', LVS_LIST},
        large{"large_icons", '2', LVS_ICON}, details{"details", '6', LVS_REPORT};
    const View order[] = {small, list,    large, list,    details, list, large,
                          small, details, large, details, small,   list};
    const View* from = &list;
    SetForegroundWindow(panes.main);
    e2e::WaitUntil([&] { return GetForegroundWindow() == panes.main; }, 5000);
    for (const View& to : order) {
        AnswerProbe probe(panes.main, 600000);
        while (!probe.Ready()) Sleep(1);
        const double start = NowMs();
        TypeViewKey(panes, to.key);
        // Asked every 5 ms, as the probe asks (e2e::WaitUntil looks every 50).
        bool switched = false;
        while (!switched && NowMs() - start < 600000) {
            switched = (GetWindowLongW(panes.list, GWL_STYLE) & LVS_TYPEMASK) == to.style &&
                       !GetUpdateRect(panes.list, nullptr, FALSE);
            if (!switched) Sleep(5);
        }
        const double ms = NowMs() - start;
        Sleep(300); // whatever the control does in a later paint
        if (!switched) {
            std::printf("# Ctrl+Shift+%c did not bring the %s\n", char(to.key), to.name);
            return;
        }
        run.switches.push_back(std::string(from->name) + "_to_" + to.name);
        run.switchMs.push_back(ms);
        run.switchAnswerMs.push_back(probe.MaxMs());
        from = &to;
    }
}

// How long the program is left alone before its committed memory is read: what it gives back once a
// listing is done (its temporaries, the platform's read of the directory) is given back by then.
const DWORD kSettleMs = 3000;

// The folder of 1,000 items typed into the location box, and the growth of committed
// memory since `before` a few seconds after it is shown (the big folder's node still open in the tree).
double LeaveForSmallFolder(const Panes& panes, const std::wstring& root, HANDLE process, size_t before) {
    const std::wstring smallFolder = root + L"\\1000";
    SendMessageTimeoutW(panes.edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(smallFolder.c_str()), SMTO_NORMAL,
                        10000, nullptr);
    PostMessageW(panes.edit, WM_KEYDOWN, VK_RETURN, 1);
    PostMessageW(panes.edit, WM_KEYUP, VK_RETURN, LPARAM(0xC0000001));
    if (!WaitForFolder(panes, smallFolder, 120000)) {
        std::printf("# Folvane did not go to %s\n", e2e::Utf8(smallFolder).c_str());
        return 0;
    }
    Sleep(kSettleMs);
    return double(CommittedBytesOf(process)) - double(before);
}

Run Navigate(const std::wstring& exe, const std::wstring& root, const std::wstring& name, size_t expected,
             size_t folders, bool nodeReadsItsOwn, bool memoryOnly = false) {
    Run run;
    e2e::FolvaneDriver driver;
    std::wstring error;
    if (!driver.Start(exe, SW_SHOWNORMAL, error)) {
        std::printf("# %s\n", Utf8(error).c_str());
        return run;
    }
    HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, driver.ProcessId());
    HWND main = driver.WaitForWindow(L"TForm1");
    Panes panes = main ? FindPanes(main) : Panes{};
    if (!process || !panes.edit || !panes.tree || !panes.list) {
        std::printf("# no Folvane window with its three panes\n");
        if (process) CloseHandle(process);
        return run;
    }
    // To the folder that holds the big ones, typed into the location box as a user would.
    e2e::WaitUntil([&] { return AskValue(panes.list, LVM_GETITEMCOUNT) > 0; }, e2e::kStartTimeoutMs);
    if (DetailsView() && !TypeDetailsKey(panes)) {
        std::printf("# Ctrl+Shift+6 did not bring the details view\n");
        CloseHandle(process);
        return run;
    }
    LRESULT ignored = 0;
    SendMessageTimeoutW(panes.edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(root.c_str()), SMTO_NORMAL, 10000,
                        nullptr);
    PostMessageW(panes.edit, WM_KEYDOWN, VK_RETURN, 1);
    PostMessageW(panes.edit, WM_KEYUP, VK_RETURN, LPARAM(0xC0000001));
    if (!WaitForFolder(panes, root, 60000)) {
        std::printf("# Folvane did not go to %s\n", Utf8(root).c_str());
        CloseHandle(process);
        return run;
    }
    // The node of the big folder, under the one selected, opened as its button would.
    RemoteBuffer remote(process, 4096);
    HTREEITEM parent = HTREEITEM(AskValue(panes.tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    Ask(panes.tree, TVM_EXPAND, TVE_EXPAND, LPARAM(parent), ignored);
    HTREEITEM target = nullptr;
    for (auto item = HTREEITEM(AskValue(panes.tree, TVM_GETNEXTITEM, TVGN_CHILD, LPARAM(parent))); item;
         item = HTREEITEM(AskValue(panes.tree, TVM_GETNEXTITEM, TVGN_NEXT, LPARAM(item)))) {
        if (SameText(NodeText(panes.tree, item, remote), name)) {
            target = item;
            break;
        }
    }
    RECT label{};
    if (target) {
        Ask(panes.tree, TVM_ENSUREVISIBLE, 0, LPARAM(target), ignored);
        std::memcpy(&label, &target, sizeof(target));
        if (!remote.Write(0, &label, sizeof(label)) ||
            !AskValue(panes.tree, TVM_GETITEMRECT, TRUE, remote.At(0)) ||
            !remote.Read(0, &label, sizeof(label)))
            target = nullptr;
    }
    if (!remote.Ok() || !target) {
        std::printf("# no node for %s in the tree\n", Utf8(name).c_str());
        CloseHandle(process);
        return run;
    }
    const LPARAM at = MAKELPARAM((label.left + label.right) / 2, (label.top + label.bottom) / 2);
    const std::wstring path = root + L"\\" + name;
    // Whatever the start and the first folder left to do is done before the click.
    Sleep(300);
    const size_t before = CommittedBytesOf(process);
    {
        AnswerProbe probe(panes.main, 120000);
        while (!probe.Ready()) Sleep(1);
        const double start = NowMs();
        // On the clock Folvane's own traces keep (QueryPerformanceCounter), to put them beside these.
        if (std::getenv("FOLVANE_BENCH_DEBUG")) std::printf("# click at %.3f ms\n", start);
        PostMessageW(panes.tree, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageW(panes.tree, WM_LBUTTONUP, 0, at);
        for (;;) {
            // Each mark is the time its answer came: each message waits for the window on its own.
            if (!run.titleMs && SameText(WindowText(panes.main), path)) run.titleMs = NowMs() - start;
            LRESULT count = AskValue(panes.list, LVM_GETITEMCOUNT);
            double now = NowMs();
            if (!run.listMs && count == LRESULT(expected)) {
                run.listMs = now - start;
                run.grownBytes = double(CommittedBytesOf(process)) - double(before);
            }
            if (run.listMs && !GetUpdateRect(panes.list, nullptr, FALSE)) {
                run.paintedMs = NowMs() - start;
                break;
            }
            run.count = long(count);
            if (now - start > 600000 || !driver.Running()) break;
            // Every message asked costs the window some time too: no more often than the probe's.
            Sleep(5);
        }
        Sleep(20);
        run.maxAnswerMs = probe.MaxMs();
    }
    run.ok = run.listMs > 0;
    if (run.ok) {
        Sleep(kSettleMs);
        run.settledBytes = double(CommittedBytesOf(process)) - double(before);
    }
    if (run.ok && memoryOnly) {
        run.leftBytes = LeaveForSmallFolder(panes, root, process, before);
        driver.PostClose(panes.main);
        if (!driver.WaitForExit(120000)) driver.Kill();
        CloseHandle(process);
        return run;
    }
    if (!run.ok) std::printf("# the list held %ld items, not %zu\n", run.count, expected);
    else OpenNodeAndDropDown(panes, target, path, folders, nodeReadsItsOwn, run);
    if (run.ok && expected <= kSelectionMostItems) run.selection = MeasureSelection(panes, process, expected);
    if (run.ok) RereadWithNewFolder(panes, path, expected, run);
    if (run.ok && !DetailsView()) SwitchViews(panes, run);
    driver.PostClose(panes.main);
    if (!driver.WaitForExit(120000)) driver.Kill();
    CloseHandle(process);
    return run;
}

// In a fresh Folvane.exe, the path of a folder inside the big one typed into the location box, the big
// folder's node never read before: until the title names it. Milliseconds, and the longest answer.
struct Typed {
    double ms = 0, answerMs = 0;
};
Typed TypeThrough(const std::wstring& exe, const std::wstring& inside) {
    Typed typed;
    e2e::FolvaneDriver driver;
    std::wstring error;
    if (!driver.Start(exe, SW_SHOWNORMAL, error)) return typed;
    HWND main = driver.WaitForWindow(L"TForm1");
    Panes panes = main ? FindPanes(main) : Panes{};
    if (panes.edit && panes.list &&
        e2e::WaitUntil([&] { return AskValue(panes.list, LVM_GETITEMCOUNT) > 0; }, e2e::kStartTimeoutMs)) {
        Sleep(300);
        SendMessageTimeoutW(panes.edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(inside.c_str()), SMTO_NORMAL,
                            10000, nullptr);
        AnswerProbe probe(panes.main, 120000);
        while (!probe.Ready()) Sleep(1);
        const double start = NowMs();
        PostMessageW(panes.edit, WM_KEYDOWN, VK_RETURN, 1);
        PostMessageW(panes.edit, WM_KEYUP, VK_RETURN, LPARAM(0xC0000001));
        if (e2e::WaitUntil([&] { return SameText(WindowText(panes.main), inside); }, 600000)) {
            typed.ms = NowMs() - start;
            e2e::WaitUntil([&] { return !GetUpdateRect(panes.tree, nullptr, FALSE); }, 60000);
        }
        Sleep(20);
        typed.answerMs = probe.MaxMs();
    }
    if (main) driver.PostClose(main);
    if (!driver.WaitForExit(120000)) driver.Kill();
    return typed;
}

std::vector<std::wstring> Sizes() {
    const char* chosen = std::getenv("FOLVANE_BENCH_SIZES");
    std::string text = chosen && *chosen ? chosen : "100000 200000 1000000 tree100000";
    std::vector<std::wstring> sizes;
    std::string word;
    for (char c : text + " ") {
        if (c == ' ' || c == ',') {
            if (!word.empty()) sizes.emplace_back(word.begin(), word.end());
            word.clear();
        } else {
            word += c;
        }
    }
    return sizes;
}

int RunsFor(size_t items) {
    if (const char* runs = std::getenv("FOLVANE_BENCH_RUNS"); runs && std::atoi(runs) > 0)
        return std::atoi(runs);
    return items >= 1000000 ? 3 : 5;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: outside_bench <Folvane.exe> <folder holding the benchmark folders>\n");
        return 2;
    }
    if (FAILED(OleInitialize(nullptr))) return 1;
    const std::wstring exe = argv[1], root = argv[2];
    for (const std::wstring& name : Sizes()) {
        const std::string label = (DetailsView() ? "details_" : "") + Utf8(name);
        const std::wstring path = root + L"\\" + name;
        AbsolutePidl folder;
        try {
            folder = AbsolutePidl::FromParsingName(path);
        } catch (...) {
            std::printf("# no folder %s\n", Utf8(path).c_str());
            continue;
        }
        size_t items = 0;
        const int runs = RunsFor(std::wcstoul(name.c_str(), nullptr, 10));
        // The floor and the directory read, each once to warm the caches as Folvane finds them.
        ShellFloorMs(folder, true, items);
        ReadDirectoryOnce(path);
        std::vector<double> floors, enumerations, attributes, sorts, firstReads, rests, longestNexts, missing,
            lists, answers, titles, painted, grown, expands, expandAnswers, keptExpands, keptExpandAnswers,
            dropDowns, dropDownAnswers, rereads, rereadAnswers, typedThrough, typedAnswers, settled, left;
        size_t folders = 0;
        std::vector<SelectionRun> selections;
        std::map<std::string, std::vector<double>> switchMs, switchAnswers;
        std::vector<std::string> switchOrder;
        for (int i = 0; i < runs; ++i) {
            FloorParts parts;
            floors.push_back(ShellFloorMs(folder, true, items, &parts));
            enumerations.push_back(parts.enumerateMs);
            attributes.push_back(parts.attributesMs);
            sorts.push_back(parts.sortMs);
            DirectoryRead read = ReadDirectoryOnce(path);
            firstReads.push_back(read.firstCallMs);
            rests.push_back(read.restMs);
            longestNexts.push_back(read.longestNextMs);
            folders = read.folders;
            missing.push_back(MissingNameMs(path));
        }
        size_t pidls = 0;
        const double pidlBytes = PidlBytesPerItem(folder, pidls);
        if (pidls != items) std::printf("# warning: %zu PIDLs made of %zu items\n", pidls, items);
        for (int i = 0; i < runs; ++i) {
            Run run = Navigate(exe, root, name, items, folders, i % 2 == 0);
            if (!run.ok) continue;
            if (run.expandMs) {
                (run.expandReadItsOwn ? expands : keptExpands).push_back(run.expandMs);
                (run.expandReadItsOwn ? expandAnswers : keptExpandAnswers).push_back(run.expandAnswerMs);
            }
            if (run.dropDownMs) {
                dropDowns.push_back(run.dropDownMs);
                dropDownAnswers.push_back(run.dropDownAnswerMs);
            }
            if (run.selection.ok) selections.push_back(run.selection);
            for (size_t k = 0; k < run.switches.size(); ++k) {
                switchMs[run.switches[k]].push_back(run.switchMs[k]);
                switchAnswers[run.switches[k]].push_back(run.switchAnswerMs[k]);
                if (std::find(switchOrder.begin(), switchOrder.end(), run.switches[k]) == switchOrder.end())
                    switchOrder.push_back(run.switches[k]);
            }
            if (run.rereadMs) {
                rereads.push_back(run.rereadMs);
                rereadAnswers.push_back(run.rereadAnswerMs);
            }
            // The first folder of the big one, its name as the bench's folders are made.
            const Typed typed = TypeThrough(exe, path + L"\\item000000");
            if (typed.ms) {
                typedThrough.push_back(typed.ms);
                typedAnswers.push_back(typed.answerMs);
            }
            lists.push_back(run.listMs);
            answers.push_back(run.maxAnswerMs);
            titles.push_back(run.titleMs);
            painted.push_back(run.paintedMs);
            grown.push_back(run.grownBytes / double(items));
            settled.push_back(run.settledBytes / double(items));
            std::printf(
                "# run %d of %s: list %.0f ms, longest answer %.0f ms, %.0f bytes per item; node opened "
                "%.0f ms%s, longest answer %.0f ms; drop-down %.0f ms, longest answer %.0f ms; F5 %.0f ms, "
                "longest answer %.0f ms; typed through %.0f ms, longest answer %.0f ms; %.0f bytes per item "
                "settled\n",
                i + 1, label.c_str(), run.listMs, run.maxAnswerMs, run.grownBytes / double(items),
                run.expandMs, run.expandReadItsOwn ? " (its own read)" : " (kept folders)",
                run.expandAnswerMs, run.dropDownMs, run.dropDownAnswerMs, run.rereadMs, run.rereadAnswerMs,
                typed.ms, typed.answerMs, run.settledBytes / double(items));
            std::fflush(stdout);
        }
        if (lists.empty()) {
            std::printf("# no run of %s listed the folder\n", label.c_str());
            continue;
        }
        // One run more for what stays once the program has gone on to a small folder: nothing else done
        // with the big one (the selection's copy, the node's children, the views would stay too).
        if (const Run memory = Navigate(exe, root, name, items, folders, false, true); memory.leftBytes) {
            left.push_back(memory.leftBytes / double(items));
            std::printf("# memory run of %s: %.0f bytes per item settled, %.0f after leaving\n",
                        label.c_str(), memory.settledBytes / double(items), memory.leftBytes / double(items));
        }
        const char* l = label.c_str();
        const double list = Median(lists), answer = Median(answers), floor = Median(floors);
        const double firstRead = Median(firstReads);
        std::printf("outside_runs_%s=%zu\n", l, lists.size());
        std::printf("outside_list_ms_%s=%.0f\n", l, list);
        std::printf("outside_max_answer_ms_%s=%.0f\n", l, answer);
        std::printf("floor_ms_%s=%.0f\n", l, floor);
        std::printf("first_read_ms_%s=%.0f\n", l, firstRead);
        std::printf("outside_ratio_%s=%.2f\n", l, list / floor);
        std::printf("answer_over_first_read_%s=%.2f\n", l, answer / firstRead);
        std::printf("bytes_per_item_%s=%.0f\n", l, Median(grown) - pidlBytes);
        // What a listed item costs, all told: the growth of committed memory a few seconds after.
        std::printf("committed_bytes_per_listed_item_%s=%.0f\n", l, Median(settled));
        std::printf("committed_bytes_per_item_after_leaving_%s=%.0f\n", l, Median(left));
        std::printf("expand_ms_%s=%.0f\n", l, Median(expands));
        std::printf("expand_max_answer_ms_%s=%.0f\n", l, Median(expandAnswers));
        std::printf("expand_answer_over_first_read_%s=%.2f\n", l, Median(expandAnswers) / firstRead);
        std::printf("expand_over_list_%s=%.2f\n", l, Median(expands) / list);
        std::printf("expand_kept_ms_%s=%.0f\n", l, Median(keptExpands));
        std::printf("expand_kept_max_answer_ms_%s=%.0f\n", l, Median(keptExpandAnswers));
        std::printf("expand_kept_over_list_%s=%.2f\n", l, Median(keptExpands) / list);
        std::printf("expand_floor_ms_%s=%.0f\n", l, TreeExpandMs(folders));
        std::printf("dropdown_ms_%s=%.0f\n", l, Median(dropDowns));
        std::printf("dropdown_max_answer_ms_%s=%.0f\n", l, Median(dropDownAnswers));
        std::printf("f5_ms_%s=%.0f\n", l, Median(rereads));
        std::printf("f5_max_answer_ms_%s=%.0f\n", l, Median(rereadAnswers));
        std::printf("f5_answer_over_first_read_%s=%.2f\n", l, Median(rereadAnswers) / firstRead);
        std::printf("typed_through_ms_%s=%.0f\n", l, Median(typedThrough));
        std::printf("typed_through_max_answer_ms_%s=%.0f\n", l, Median(typedAnswers));
        std::printf("typed_through_answer_over_first_read_%s=%.2f\n", l, Median(typedAnswers) / firstRead);
        // The parts of the above, and the marks seen from outside on the way.
        std::printf("outside_raw_bytes_per_item_%s=%.0f\n", l, Median(grown));
        std::printf("pidl_bytes_per_item_%s=%.0f\n", l, pidlBytes);
        std::printf("floor_enumerate_ms_%s=%.0f\n", l, Median(enumerations));
        std::printf("floor_attributes_ms_%s=%.0f\n", l, Median(attributes));
        std::printf("floor_sort_ms_%s=%.0f\n", l, Median(sorts));
        std::printf("find_next_ms_%s=%.0f\n", l, Median(rests));
        std::printf("find_next_longest_ms_%s=%.1f\n", l, Median(longestNexts));
        std::printf("missing_name_ms_%s=%.0f\n", l, Median(missing));
        std::printf("outside_title_ms_%s=%.0f\n", l, Median(titles));
        std::printf("outside_painted_ms_%s=%.0f\n", l, Median(painted));
        PrintSelection(l, selections);
        double longestSwitch = 0;
        for (const std::string& name : switchOrder) {
            std::printf("view_key_ms_%s_%s=%.0f\n", name.c_str(), l, Median(switchMs[name]));
            std::printf("view_key_max_answer_ms_%s_%s=%.0f\n", name.c_str(), l, Median(switchAnswers[name]));
            for (double answer : switchAnswers[name]) longestSwitch = std::max(longestSwitch, answer);
        }
        if (!switchOrder.empty()) {
            std::printf("view_key_longest_answer_ms_%s=%.0f\n", l, longestSwitch);
            std::printf("view_key_answer_limit_ms_%s=%.0f\n", l, std::max(100.0, 1.25 * firstRead));
        }
        std::fflush(stdout);
    }
    if (!DetailsView()) {
        std::vector<double> smallTyped, smallAnswers;
        for (int i = 0; i < 3; ++i) {
            const Typed typed = TypeThrough(exe, root + L"\\1000\\item000000");
            if (!typed.ms) continue;
            smallTyped.push_back(typed.ms);
            smallAnswers.push_back(typed.answerMs);
            std::printf("# typed into a small folder: %.0f ms, longest answer %.0f ms\n", typed.ms,
                        typed.answerMs);
        }
        if (!smallTyped.empty()) {
            std::printf("typed_small_ms=%.0f\n", Median(smallTyped));
            std::printf("typed_small_max_answer_ms=%.0f\n", Median(smallAnswers));
        }
    }
    OleUninitialize();
    return 0;
}
