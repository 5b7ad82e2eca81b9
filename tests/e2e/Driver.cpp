/*
 * Helpers that drive Folvane.exe from outside its process: starting and ending it, finding its
 * top-level windows and reading their state, reading and answering its dialogs, making altered
 * copies of the executable, and listing a folder's files. FolvaneDriver keeps the
 * PROCESS_INFORMATION from CreateProcessW, and its window searches keep only windows whose process
 * id matches it. Reads that cross into the other process use SendMessageTimeoutW, so a hung
 * program gives an empty text or -1 and does not block the test. ExecutableCopy works on its own
 * copy of the executable, and every resource change goes through UpdateResources, which commits
 * only when all writes succeed.
 */
#include "Driver.h"

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <iterator>

namespace e2e {

namespace {

// GetEnvironmentVariableW returns 0 when the variable is unset, and the size it needs (null
// included) when the 1040-character buffer is too small, so both cases give an empty string.
std::wstring Environment(const wchar_t* name) {
    wchar_t buffer[MAX_PATH * 4];
    DWORD n = GetEnvironmentVariableW(name, buffer, DWORD(std::size(buffer)));
    if (n == 0 || n >= std::size(buffer)) return {};
    return std::wstring(buffer, n);
}

// Start and ExecutableCopy split paths at the last backslash, so a path given with forward slashes
// must be turned around first.
std::wstring Backslashes(std::wstring path) {
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

// Class names are matched without regard to case.
bool SameClass(const std::wstring& a, const wchar_t* b) { return _wcsicmp(a.c_str(), b) == 0; }

} // namespace

std::wstring FolvaneExePath() { return Backslashes(Environment(L"FOLVANE_EXE")); }

// Two passes: the first call only measures the UTF-8 length, the second fills a string of that
// size. An empty text returns early, because a zero length would make the conversion fail.
std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// GetClassNameW returns 0 on failure, so the max keeps the length from going negative. Names
// longer than 255 characters are cut.
std::wstring ClassNameOf(HWND window) {
    wchar_t name[256] = L"";
    int n = GetClassNameW(window, name, int(std::size(name)));
    return std::wstring(name, size_t(std::max(n, 0)));
}

// The buffer has one extra character for the terminator that WM_GETTEXT writes. `copied` excludes
// it, and the resize drops it. If the text grew between the two messages, the result is cut to the
// first length. A window that is hung or ignores either message for 2 seconds gives an empty text.
std::wstring TextOf(HWND window) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length)) return {};
    std::wstring text(size_t(length) + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, WPARAM(text.size()), reinterpret_cast<LPARAM>(text.data()),
                             SMTO_ABORTIFHUNG, 2000, &copied))
        return {};
    text.resize(std::min<size_t>(size_t(copied), text.size()));
    return text;
}

// A snapshot taken at one moment. EnumChildWindows also visits grandchildren, so childClasses
// names every descendant, not just the direct children.
WindowFacts ReadWindow(HWND window) {
    WindowFacts facts;
    facts.window = window;
    facts.className = ClassNameOf(window);
    facts.title = TextOf(window);
    RECT client{};
    GetClientRect(window, &client);
    facts.clientWidth = client.right - client.left;
    facts.clientHeight = client.bottom - client.top;
    facts.visible = IsWindowVisible(window);
    facts.zoomed = IsZoomed(window);
    facts.iconic = IsIconic(window);
    facts.owner = GetWindow(window, GW_OWNER);
    facts.style = GetWindowLongW(window, GWL_STYLE);
    facts.exStyle = GetWindowLongW(window, GWL_EXSTYLE);
    EnumChildWindows(
        window,
        [](HWND child, LPARAM into) -> BOOL {
            reinterpret_cast<std::vector<std::wstring>*>(into)->push_back(ClassNameOf(child));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&facts.childClasses));
    return facts;
}

// Unlike SameClass, this compares class names exactly, case included. Returning FALSE stops the
// enumeration at the first match. The result is null when no descendant has the class.
HWND FirstChildOfClass(HWND window, const wchar_t* className) {
    struct Search {
        const wchar_t* className;
        HWND found = nullptr;
    } search{className};
    EnumChildWindows(
        window,
        [](HWND child, LPARAM into) -> BOOL {
            auto* s = reinterpret_cast<Search*>(into);
            if (ClassNameOf(child) != s->className) return TRUE;
            s->found = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

namespace {

// Returns -1 for a missing window, a hang or a timeout, so a real count of 0 stays distinct. The
// result goes through LONG_PTR so that an error result such as CB_ERR keeps its sign.
int AskCount(HWND window, UINT message) {
    DWORD_PTR count = 0;
    if (!window || !SendMessageTimeoutW(window, message, 0, 0, SMTO_ABORTIFHUNG, 2000, &count)) return -1;
    return int(LONG_PTR(count));
}

} // namespace

// A pane that is not found gives a count of -1. `painted` stays true only if all three panes exist
// and none still has a region waiting to be repainted.
PaneFacts ReadPanes(HWND window) {
    PaneFacts facts;
    HWND combo = FirstChildOfClass(window, L"ComboBoxEx32");
    HWND tree = FirstChildOfClass(window, L"SysTreeView32");
    HWND list = FirstChildOfClass(window, L"SysListView32");
    facts.comboEntries = AskCount(combo, CB_GETCOUNT);
    facts.treeNodes = AskCount(tree, TVM_GETCOUNT);
    facts.listRows = AskCount(list, LVM_GETITEMCOUNT);
    facts.painted = true;
    for (HWND pane : {combo, tree, list})
        if (!pane || GetUpdateRect(pane, nullptr, FALSE)) facts.painted = false;
    return facts;
}

// The predicate is tested before the clock, so a condition that already holds returns true even
// with a timeout of 0. Polling every 50 ms can run past the end by one sleep plus one call of the
// predicate.
bool WaitUntil(const std::function<bool()>& predicate, DWORD timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        if (predicate()) return true;
        if (GetTickCount64() >= end) return false;
        Sleep(50);
    }
}

// ---- the process ----

FolvaneDriver::~FolvaneDriver() {
    // A program still running is ended first; the handles are closed either way.
    Kill();
    if (m_info.hThread) CloseHandle(m_info.hThread);
    if (m_info.hProcess) CloseHandle(m_info.hProcess);
}

// CreateProcessW may write into its command line, so it gets a mutable buffer. The executable's
// path is quoted so that spaces in it do not split it.
bool FolvaneDriver::Start(const std::wstring& exe, WORD showCommand, std::wstring& error,
                          const std::wstring& arguments) {
    STARTUPINFOW startup{sizeof(startup)};
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = showCommand;
    std::wstring commandLine = L"\"" + exe + L"\"";
    if (!arguments.empty()) commandLine += L" " + arguments;
    // The program's own folder as the current one, as a shortcut would start it.
    std::wstring folder = exe.substr(0, exe.find_last_of(L'\\'));
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &startup, &m_info)) {
        error = L"CreateProcess failed with error " + std::to_wstring(GetLastError()) + L" for " + exe;
        // Cleared so that Running, WaitForExit and Kill treat a failed start as no process.
        m_info = {};
        return false;
    }
    return true;
}

bool FolvaneDriver::Running() const {
    // With a zero timeout, WAIT_TIMEOUT means the process handle is not yet signalled, so the
    // process has not ended.
    return m_info.hProcess && WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT;
}

// EnumWindows visits only top-level windows. Each one is kept when its owning process id matches
// the started process, and, if asked, only when it is visible.
std::vector<HWND> FolvaneDriver::TopLevelWindows(bool visibleOnly) const {
    struct Search {
        DWORD pid;
        bool visibleOnly;
        std::vector<HWND> found;
    } search{m_info.dwProcessId, visibleOnly, {}};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            DWORD pid = 0;
            GetWindowThreadProcessId(window, &pid);
            if (pid == s.pid && (!s.visibleOnly || IsWindowVisible(window))) s.found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Returns the first visible top-level window of the class, or any visible one when className is
// null. The result is null on timeout, or as soon as the process has ended.
HWND FolvaneDriver::WaitForWindow(const wchar_t* className, DWORD timeoutMs) const {
    HWND found = nullptr;
    WaitUntil(
        [&] {
            for (HWND window : TopLevelWindows(true)) {
                if (!className || SameClass(ClassNameOf(window), className)) {
                    found = window;
                    return true;
                }
            }
            return !Running(); // no point waiting for a process that has ended
        },
        timeoutMs);
    return found;
}

// Only posts the message. Whether the program closes is seen through WaitForExit.
bool FolvaneDriver::PostClose(HWND window) const { return PostMessageW(window, WM_CLOSE, 0, 0) != FALSE; }

// Empty when there is no process, when it has not ended within the timeout, or when its exit code
// cannot be read.
std::optional<DWORD> FolvaneDriver::WaitForExit(DWORD timeoutMs) {
    if (!m_info.hProcess || WaitForSingleObject(m_info.hProcess, timeoutMs) != WAIT_OBJECT_0)
        return std::nullopt;
    DWORD code = 0;
    if (!GetExitCodeProcess(m_info.hProcess, &code)) return std::nullopt;
    return code;
}

// The wait lets the process finish ending before the destructor closes its handles.
void FolvaneDriver::Kill() {
    if (Running()) {
        TerminateProcess(m_info.hProcess, 0xDEAD);
        WaitForSingleObject(m_info.hProcess, 5000);
    }
}

// ---- dialogs ----

std::wstring DialogText(HWND dialog) {
    // Joins the texts of the dialog's Static controls, in enumeration order, with a newline
    // between them. Statics with no text are skipped, so no blank lines appear.
    std::vector<HWND> statics;
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM into) -> BOOL {
            if (SameClass(ClassNameOf(child), L"Static"))
                reinterpret_cast<std::vector<HWND>*>(into)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&statics));
    std::wstring text;
    for (HWND s : statics) {
        std::wstring part = TextOf(s);
        if (part.empty()) continue;
        if (!text.empty()) text += L"\n";
        text += part;
    }
    return text;
}

// Null unless a control with that id exists and is a Button.
HWND DialogButton(HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    return button && SameClass(ClassNameOf(button), L"Button") ? button : nullptr;
}

// ---- executable copies ----

ExecutableCopy::ExecutableCopy(const std::wstring& source) {
    // Copies go to an e2e-copies folder beside the source, one folder per process and copy. For
    // example, the second copy made by process 1234 from C:\b\Folvane.exe goes to
    // C:\b\e2e-copies\1234-2\Folvane.exe. The atomic counter keeps copies made on different
    // threads apart. m_ok is set only after every step succeeds; otherwise m_error says which step
    // failed.
    const size_t slash = source.find_last_of(L'\\');
    if (slash == std::wstring::npos) {
        m_error = L"not a full path: " + source;
        return;
    }
    static std::atomic<int> counter{0};
    std::wstring base = source.substr(0, slash) + L"\\e2e-copies";
    // A failure here is ignored, because the shared folder usually exists already.
    CreateDirectoryW(base.c_str(), nullptr);
    m_folder = base + L"\\" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter);
    if (!CreateDirectoryW(m_folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        m_error = L"cannot create " + m_folder;
        return;
    }
    m_path = m_folder + L"\\Folvane.exe";
    if (!CopyFileW(source.c_str(), m_path.c_str(), FALSE)) {
        m_error = L"cannot copy " + source + L" (error " + std::to_wstring(GetLastError()) + L")";
        return;
    }
    m_ok = true;
}

// Retries the delete for up to 5 seconds; a file that is already gone counts as deleted. The
// folder is removed only once it is empty.
ExecutableCopy::~ExecutableCopy() {
    // The program may take a moment to let go of its file after it has exited.
    if (!m_path.empty())
        WaitUntil([&] { return DeleteFileW(m_path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND; },
                  5000);
    if (!m_folder.empty()) RemoveDirectoryW(m_folder.c_str());
}

// The new bytes replace the resource in every language it already has, so no older language
// variant with the same type and name is left. A resource that does not exist yet is added as
// language-neutral.
bool ExecutableCopy::SetResource(LPCWSTR type, LPCWSTR name, const void* data, DWORD size) {
    std::vector<WORD> languages;
    if (HMODULE module = LoadLibraryExW(m_path.c_str(), nullptr,
                                        LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {
        EnumResourceLanguagesW(
            module, type, name,
            [](HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR into) -> BOOL {
                reinterpret_cast<std::vector<WORD>*>(into)->push_back(language);
                return TRUE;
            },
            reinterpret_cast<LONG_PTR>(&languages));
        FreeLibrary(module);
    }
    if (languages.empty()) languages.push_back(MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));

    return UpdateResources(false, [&](HANDLE update) {
        for (WORD language : languages)
            if (!UpdateResourceW(update, type, name, language, const_cast<void*>(data), size)) return false;
        return true;
    });
}

// One update of the copy's resources: write() adds what it wants (after everything was removed, when
// asked); nothing is written unless all of it succeeds.
bool ExecutableCopy::UpdateResources(bool removeAll, const std::function<bool(HANDLE)>& write) {
    // Closing the handle with TRUE discards every pending change, so a failed write leaves the
    // file as it was. The error is taken from the last failing call.
    HANDLE update = BeginUpdateResourceW(m_path.c_str(), removeAll);
    if (!update) {
        m_error = L"BeginUpdateResource failed with error " + std::to_wstring(GetLastError());
        return false;
    }
    if (!write(update)) {
        m_error = L"UpdateResource failed with error " + std::to_wstring(GetLastError());
        EndUpdateResourceW(update, TRUE);
        return false;
    }
    if (!EndUpdateResourceW(update, FALSE)) {
        m_error = L"EndUpdateResource failed with error " + std::to_wstring(GetLastError());
        return false;
    }
    return true;
}

namespace {

// A resource type or name: a number (MAKEINTRESOURCE) or a string, kept beyond the enumeration.
struct ResourceId {
    WORD number = 0;
    std::wstring text;
    explicit ResourceId(LPCWSTR id) {
        if (IS_INTRESOURCE(id)) number = LOWORD(reinterpret_cast<ULONG_PTR>(id));
        else text = id;
    }
    LPCWSTR Get() const { return number ? MAKEINTRESOURCEW(number) : text.c_str(); }
    // A numeric id matches only an equal number. A string id matches only another string, compared
    // without regard to case.
    bool Is(LPCWSTR id) const {
        return IS_INTRESOURCE(id) ? number == LOWORD(reinterpret_cast<ULONG_PTR>(id))
                                  : !number && _wcsicmp(text.c_str(), id) == 0;
    }
};

struct Resource {
    ResourceId type, name;
    WORD language;
    std::string bytes;
};

// Three nested enumerations share one Walk through their data argument. `type` and `name` point at
// locals of the enclosing callbacks, so they are valid only while the inner enumerations run, and
// they are copied into each Resource as it is pushed. A resource that cannot be loaded is skipped.
std::vector<Resource> AllResources(HMODULE module) {
    struct Walk {
        HMODULE module;
        std::vector<Resource> found;
        const ResourceId* type = nullptr;
        const ResourceId* name = nullptr;
    } walk{module, {}};
    EnumResourceTypesW(
        module,
        [](HMODULE typeModule, LPWSTR type, LONG_PTR typeData) -> BOOL {
            auto& walkOfType = *reinterpret_cast<Walk*>(typeData);
            ResourceId t(type);
            walkOfType.type = &t;
            EnumResourceNamesW(
                typeModule, type,
                [](HMODULE nameModule, LPCWSTR nameType, LPWSTR name, LONG_PTR nameData) -> BOOL {
                    auto& walkOfName = *reinterpret_cast<Walk*>(nameData);
                    ResourceId n(name);
                    walkOfName.name = &n;
                    EnumResourceLanguagesW(
                        nameModule, nameType, name,
                        [](HMODULE m, LPCWSTR resourceType, LPCWSTR resourceName, WORD language,
                           LONG_PTR data) -> BOOL {
                            auto& w = *reinterpret_cast<Walk*>(data);
                            HRSRC found = FindResourceExW(m, resourceType, resourceName, language);
                            HGLOBAL loaded = found ? LoadResource(m, found) : nullptr;
                            if (!loaded) return TRUE;
                            w.found.push_back({*w.type, *w.name, language,
                                               std::string(static_cast<const char*>(LockResource(loaded)),
                                                           SizeofResource(m, found))});
                            return TRUE;
                        },
                        nameData);
                    return TRUE;
                },
                typeData);
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&walk));
    return walk.found;
}

} // namespace

// Reads every resource of the copy, then rewrites the file with all resources removed. All of them
// are written back except those matching both type and name, in every language. The module is
// freed before the rewrite begins.
bool ExecutableCopy::RemoveResource(LPCWSTR type, LPCWSTR name) {
    HMODULE module =
        LoadLibraryExW(m_path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module) {
        m_error = L"cannot open the copy for its resources";
        return false;
    }
    std::vector<Resource> resources = AllResources(module);
    FreeLibrary(module);
    return UpdateResources(true, [&](HANDLE update) {
        for (Resource& r : resources) {
            if (r.type.Is(type) && r.name.Is(name)) continue;
            if (!UpdateResourceW(update, r.type.Get(), r.name.Get(), r.language, r.bytes.data(),
                                 DWORD(r.bytes.size())))
                return false;
        }
        return true;
    });
}

// FindResourceW takes the name before the type. The result is empty when the copy cannot be opened
// or the resource is not found.
std::optional<std::string> ExecutableCopy::ReadResource(LPCWSTR type, LPCWSTR name) const {
    HMODULE module =
        LoadLibraryExW(m_path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module) return std::nullopt;
    std::optional<std::string> bytes;
    if (HRSRC found = FindResourceW(module, name, type)) {
        if (HGLOBAL loaded = LoadResource(module, found))
            bytes.emplace(static_cast<const char*>(LockResource(loaded)), SizeofResource(module, found));
    }
    FreeLibrary(module);
    return bytes;
}

// ---- files ----

std::vector<std::pair<std::wstring, FileState>> ListFiles(const std::wstring& folder) {
    std::vector<std::pair<std::wstring, FileState>> files;
    std::vector<std::wstring> pending{folder};
    while (!pending.empty()) {
        std::wstring current = pending.back();
        pending.pop_back();
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((current + L"\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) continue;
        do {
            std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring path = current + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                // Junctions and links lead elsewhere, sometimes back up the tree.
                if (!(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) pending.push_back(path);
                files.push_back({path + L"\\", FileState{}});
            } else {
                FileState state;
                // For example, a high part of 1 and a low part of 5 give 4294967301 bytes.
                state.size = (ULONGLONG(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
                state.written = found.ftLastWriteTime;
                files.push_back({path, state});
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    // Sorting by path makes two listings of the same tree comparable entry by entry, whatever
    // order the file system returned them in.
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return files;
}

} // namespace e2e
