/*
 * Helpers for shell tests. TempTree owns a uniquely named folder under the system's Temp, fills it
 * through AddFolder and AddFile, and deletes it recursively when destroyed. Other functions read
 * what a tree or list control shows, list a folder's entries on disk, convert between paths and
 * PIDLs, send a key to a pane, pump messages until a condition holds or the queue is empty, and
 * read or set last-write times.
 */
#include "support/ShellFixture.h"

#include "application.h"
#include "location/shell_combo_box.h"

#include <windows.h>

#include <stdexcept>

namespace shell_fixture {

namespace {

void Check(bool ok, const std::wstring& what) {
    // The system error code is put into the message, which is converted to UTF-8 for
    // std::runtime_error.
    if (!ok) throw std::runtime_error(ToUtf8(what + L": error " + std::to_wstring(GetLastError())));
}

} // namespace

// The system's temp folder rather than the user's: a test of the program compares the whole user
// profile (its Temp folder too) before and after a run, while other tests run beside it.
std::wstring TempFolder() {
    wchar_t buffer[MAX_PATH + 1];
    // A result above MAX_PATH is the size the buffer would have needed, so the folder was not
    // read.
    UINT length = GetWindowsDirectoryW(buffer, MAX_PATH + 1);
    if (!length || length > MAX_PATH) throw std::runtime_error("no Windows folder");
    std::wstring path = std::wstring(buffer) + L"\\Temp";
    // The result is ignored because the folder usually exists already.
    CreateDirectoryW(path.c_str(), nullptr);
    // The shell names folders by their long names; a short 8.3 path would never compare equal.
    wchar_t longer[MAX_PATH * 2];
    DWORD got = GetLongPathNameW(path.c_str(), longer, MAX_PATH * 2);
    // A zero or too-large result leaves the path as it was built.
    if (got && got < MAX_PATH * 2) path = longer;
    while (!path.empty() && path.back() == L'\\') path.pop_back();
    return path;
}

TempTree::TempTree() {
    static int made = 0;
    // The process id keeps names apart between processes, `made` keeps them apart within one, and
    // the tick remainder varies them between runs.
    m_root = TempFolder() + L"\\FolvanePanes-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
             std::to_wstring(++made) + L"-" + std::to_wstring(GetTickCount64() % 100000);
    // Clears any leftover of the same name, so the create below can succeed.
    RemoveAll(m_root);
    Check(CreateDirectoryW(m_root.c_str(), nullptr), L"creating " + m_root);
}

TempTree::~TempTree() { RemoveAll(m_root); }

std::wstring TempTree::Path(const std::wstring& relative) const {
    return relative.empty() ? m_root : m_root + L"\\" + relative;
}

void TempTree::AddFolder(const std::wstring& relative, bool hidden) const {
    std::wstring path = Path(relative);
    Check(CreateDirectoryW(path.c_str(), nullptr), L"creating " + path);
    // Replaces every attribute with hidden alone.
    if (hidden) Check(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN), L"hiding " + path);
}

void TempTree::AddFile(const std::wstring& relative, const std::string& contents, bool hidden) const {
    std::wstring path = Path(relative);
    // CREATE_NEW fails on an existing file, so a test never overwrites one without knowing.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              hidden ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_NORMAL, nullptr);
    Check(file != INVALID_HANDLE_VALUE, L"creating " + path);
    DWORD written = 0;
    // Empty contents skip WriteFile. The handle is closed before Check can throw, so it is never
    // left open.
    BOOL ok = contents.empty() || WriteFile(file, contents.data(), DWORD(contents.size()), &written, nullptr);
    CloseHandle(file);
    Check(ok, L"writing " + path);
}

void TempTree::RemoveAll(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    // Cleared first so that a read-only or hidden entry can still be deleted.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) { // a link is removed, never followed
        // A folder link is removed by RemoveDirectoryW. If that fails, it is taken for a file
        // link.
        if (!RemoveDirectoryW(path.c_str())) DeleteFileW(path.c_str());
        return;
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        DeleteFileW(path.c_str());
        return;
    }
    // Children go before the folder, because RemoveDirectoryW needs it empty. Failures are
    // ignored.
    for (const DiskEntry& entry : EntriesOnDisk(path)) RemoveAll(path + L"\\" + entry.name);
    RemoveDirectoryW(path.c_str());
}

void AddNamesThatSortHard(const TempTree& tree) {
    for (const wchar_t* name : {L"Alpha", L"beta", L"Ünïcødé ñame", L"日本語フォルダ", L"中文文件夹测试"})
        tree.AddFolder(name);
    tree.AddFolder(L"Hidden Folder", true);
    tree.AddFolder(L".dotfolder");
    for (const wchar_t* name : {L"Apple.txt", L"zeta.txt", L"Ünïcødé ñame.txt", L"中文文件.txt", L".dotfile"})
        tree.AddFile(name, "x");
    tree.AddFile(L"hidden.txt", "x", true);
    const wchar_t* prefixes[] = {L"Dir ", L"dir_", L"ÐIR-"};
    // For i from 0 to 33, i*7%37 never repeats, because 7 and 37 share no factor. For example, i =
    // 6 gives "Dir 5". The names are therefore distinct and mix one- and two-digit numbers under
    // three prefixes.
    for (int i = 0; i < 34; ++i) tree.AddFolder(prefixes[i % 3] + std::to_wstring(i * 7 % 37));
    const wchar_t* filePrefixes[] = {L"Note ", L"note_", L"ÑOTE-"};
    for (int i = 0; i < 40; ++i)
        tree.AddFile(filePrefixes[i % 3] + std::to_wstring(i * 7 % 41) + (i % 2 ? L".txt" : L".log"), "x");
}

std::vector<FolderWithoutANode> AddFoldersWithoutANode(const TempTree& tree) {
    tree.AddFolder(L"Hidden Folder\\Inside");
    return {{"a hidden folder", tree.Path(L"Hidden Folder")},
            {"a folder inside a hidden one", tree.Path(L"Hidden Folder\\Inside")}};
}

std::wstring ShownText(HWND tree, HTREEITEM node) {
    wchar_t text[MAX_PATH] = {};
    TVITEMW item{};
    item.mask = TVIF_TEXT | TVIF_HANDLE;
    item.hItem = node;
    item.pszText = text;
    item.cchTextMax = MAX_PATH;
    // TVIF_HANDLE makes the control use `hItem`. A failed read gives an empty text.
    return TreeView_GetItem(tree, &item) ? text : L"";
}

std::wstring ShownText(HWND list, int row) {
    wchar_t text[512] = {};
    // Column 0 only, up to 511 characters.
    ListView_GetItemText(list, row, 0, text, 512);
    return text;
}

std::vector<DiskEntry> EntriesOnDisk(const std::wstring& folder) {
    std::vector<DiskEntry> entries;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    // A missing or unreadable folder gives an empty list.
    if (search == INVALID_HANDLE_VALUE) return entries;
    do {
        std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        entries.push_back({std::move(name), (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                           (found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0});
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return entries;
}

std::wstring LeafOf(const std::wstring& path) {
    size_t slash = path.find_last_of(L'\\');
    // A path with no backslash is its own leaf.
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

AbsolutePidl PidlOf(const std::wstring& path) { return AbsolutePidl::FromParsingName(path); }

// "(none)" stands for a null folder, so a report still has something to print.
std::wstring PathOf(const TShellFolder* folder) { return folder ? folder->PathName() : L"(none)"; }

bool PressKey(TWinControl& pane, WPARAM key, bool alt) {
    // Bit 29 of lParam is the context code that Alt key messages carry. An exception is handed to
    // the application's handler, as in normal dispatch, and counts as handled.
    MSG message{pane.Handle(), UINT(alt ? WM_SYSKEYDOWN : WM_KEYDOWN), key, alt ? LPARAM(1 << 29) : 0};
    try {
        return pane.HandleShortcut(message);
    } catch (...) {
        Application->HandleException(&pane);
        return true;
    }
}

int ComboEntryOf(TShellComboBox& combo, const std::wstring& path) {
    // An entry matches when its indent equals the PIDL's depth and its text equals the leaf. The
    // first match wins.
    const int depth = PidlOf(path).Depth();
    const std::wstring name = LeafOf(path);
    for (int i = 0; i < combo.ItemCount(); ++i)
        if (combo.ItemIndent(i) == depth && combo.ItemText(i) == name) return i;
    return -1;
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    ULONGLONG end = GetTickCount64() + ULONGLONG(timeoutMs);
    for (;;) {
        // Pumps before each check, so `done` is tested at least once even with a zero timeout.
        // Between checks it sleeps up to 10 ms, or until input arrives.
        Application->ProcessMessages();
        if (done()) return true;
        if (GetTickCount64() >= end) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

bool PumpUntilQuiet(int timeoutMs) {
    // The high word holds the kinds of message waiting now. Zero means the queue is empty.
    return PumpUntil([] { return HIWORD(GetQueueStatus(QS_ALLINPUT)) == 0; }, timeoutMs);
}

FILETIME WriteTimeOf(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // A failed read leaves the zero-filled time.
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

bool SetWriteTime(const std::wstring& path, FILETIME written) {
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder. Files open this way too.
    HANDLE directory = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (directory == INVALID_HANDLE_VALUE) return false;
    // The null arguments keep the creation and access times. Only the last-write time changes.
    const bool set = SetFileTime(directory, nullptr, nullptr, &written);
    CloseHandle(directory);
    return set;
}

FILETIME HourAgo() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER ticks{{now.dwLowDateTime, now.dwHighDateTime}};
    // FILETIME counts 100 ns ticks: 10,000,000 a second, times 3600 for an hour.
    ticks.QuadPart -= 3600ULL * 10'000'000ULL;
    return {ticks.LowPart, ticks.HighPart};
}

} // namespace shell_fixture
