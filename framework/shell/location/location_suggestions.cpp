/*
 * Offers folder completions for a typed path and shows them in a floating list. SuggestFolders
 * splits the text at its last separator, resolves the folder part against the current folder's
 * path, and lists that folder's visible subdirectories whose names begin with the rest, ignoring
 * case. It sorts them by name with "..", when offered, kept first. TSuggestionList is a popup list
 * box placed under the edit that never takes activation. Show fills it, Choose moves its selection
 * for the arrow keys, and a click reaches OnPick through Command.
 */
#include "location/location_suggestions.h"

#include "core/file_system_path.h"
#include "error.h"
#include "location/typed_location.h"

#include <windows.h>

#include <algorithm>

std::vector<std::wstring> SuggestFolders(const std::wstring& typed, const std::wstring& currentPath,
                                         size_t most) {
    std::vector<std::wstring> found;
    // For "C:\Win", slash is 2, so folderPart is "C:\" and prefix is "Win"; with no separator the
    // whole text is the prefix.
    size_t slash = typed.find_last_of(L"\\/");
    // The part typed up to its last separator names the folder; what follows begins the names offered.
    std::wstring folderPart = slash == std::wstring::npos ? std::wstring() : typed.substr(0, slash + 1);
    std::wstring prefix = slash == std::wstring::npos ? typed : typed.substr(slash + 1);
    std::wstring folder;
    try {
        // An empty folder part resolves "." against currentPath, so a bare name completes inside
        // the folder shown.
        PlainLocation plain = MakeLocationPlain(folderPart.empty() ? L"." : folderPart, currentPath, false);
        if (plain.kind != PlainLocation::Kind::Path) return found;
        folder = plain.text;
    } catch (const Exception&) {
        return found; // nothing that a path could complete
    }
    // With no folder typed and no current folder, there is nothing to list against.
    if (folderPart.empty() && currentPath.empty()) return found;

    auto startsWith = [&](const std::wstring& name) {
        return name.size() >= prefix.size() &&
               CompareStringOrdinal(name.c_str(), int(prefix.size()), prefix.c_str(), int(prefix.size()),
                                    TRUE) == CSTR_EQUAL;
    };
    std::vector<std::wstring> names;
    // ".." is offered only for a prefix of "", "." or "..", and only when the folder's path is
    // longer than three characters, so not for a path such as "C:\".
    if (startsWith(L"..") && folder.size() > 3) names.push_back(L"..");
    WIN32_FIND_DATAW data{};
    // FindExSearchLimitToDirectories is only a hint to the file system, so the loop still checks
    // the directory attribute of each entry.
    handles::unique_hfind search = handles::adopt_find(
        FindFirstFileExW(ExactPath(JoinPath(folder, prefix + L"*")).c_str(), FindExInfoBasic, &data,
                         FindExSearchLimitToDirectories, nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (search) {
        do {
            std::wstring name = data.cFileName;
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
                (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) || name == L"." || name == L".." ||
                !startsWith(name))
                continue;
            names.push_back(std::move(name));
        } while (names.size() < most && FindNextFileW(search.get(), &data));
    }
    // The sort starts after a leading "..", which keeps it first.
    std::sort(names.begin() + (names.empty() || names[0] != L".." ? 0 : 1), names.end(),
              [](const std::wstring& a, const std::wstring& b) {
                  return CompareStringOrdinal(a.c_str(), int(a.size()), b.c_str(), int(b.size()), TRUE) ==
                         CSTR_LESS_THAN;
              });
    // Each completion keeps the folder part exactly as typed, so the box text only grows.
    for (const std::wstring& name : names) found.push_back(folderPart + name);
    return found;
}

// ---- the drop list ----

namespace {
const int kVisibleEntries = 12;
}

TSuggestionList::TSuggestionList(TComponent* owner, TWinControl* below) : TWinControl(owner), m_below(below) {
    m_visible = false;
    SetTabStop(false);
}

void TSuggestionList::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    params.WindowClass = L"LISTBOX";
    params.Style = WS_POPUP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
    params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST;
    // Its notifications go to the top-level window, which hands them back here.
    params.WndParent = GetAncestor(m_below->Handle(), GA_ROOT);
}

void TSuggestionList::Show(const std::vector<std::wstring>& entries) {
    m_entries = entries;
    // An empty list hides the box instead of showing an empty frame.
    if (m_entries.empty()) return Hide();
    HWND window = Handle();
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(m_below->FontHandle()), FALSE);
    // Redraw is off while refilling, so the box does not flicker once per added string.
    SendMessageW(window, WM_SETREDRAW, FALSE, 0);
    SendMessageW(window, LB_RESETCONTENT, 0, 0);
    for (const std::wstring& entry : m_entries) SendMessageW(window, LB_ADDSTRING, 0, LPARAM(entry.c_str()));
    SendMessageW(window, WM_SETREDRAW, TRUE, 0);
    RECT below{};
    GetWindowRect(m_below->Handle(), &below);
    int itemHeight = int(SendMessageW(window, LB_GETITEMHEIGHT, 0, 0));
    // The box is at most twelve rows tall; any further entries scroll.
    int rows = std::min(int(m_entries.size()), kVisibleEntries);
    int border = 2 * GetSystemMetrics(SM_CYBORDER);
    SetWindowPos(window, HWND_TOPMOST, below.left, below.bottom, below.right - below.left,
                 rows * itemHeight + border, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(window, nullptr, TRUE);
}

void TSuggestionList::Hide() {
    m_entries.clear();
    if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
}

bool TSuggestionList::Showing() const {
    // A window that is visible but has no entries, as after Hide, counts as not showing.
    return HandleAllocated() && IsWindowVisible(Handle()) && !m_entries.empty();
}

int TSuggestionList::Chosen() const {
    if (!Showing()) return -1;
    int chosen = int(SendMessageW(Handle(), LB_GETCURSEL, 0, 0));
    return chosen == LB_ERR ? -1 : chosen;
}

void TSuggestionList::Choose(int step) {
    if (!Showing()) return;
    int count = int(m_entries.size());
    int chosen = Chosen();
    // With nothing chosen, down picks row 0 and up picks the last row; otherwise the move stops at
    // either end, e.g. row 4 of 5 plus 1 stays 4.
    int next = chosen < 0 ? (step > 0 ? 0 : count - 1) : std::clamp(chosen + step, 0, count - 1);
    SendMessageW(Handle(), LB_SETCURSEL, WPARAM(next), 0);
}

bool TSuggestionList::Command(WORD code, LRESULT& result) {
    // Only a click changes the selection with a notification: the arrows choose through LB_SETCURSEL.
    if (code != LBN_SELCHANGE) return false;
    int chosen = Chosen();
    if (chosen >= 0 && OnPick) OnPick(m_entries[size_t(chosen)]);
    return true;
}

LRESULT TSuggestionList::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A click must not take the focus from the edit that is being typed in.
    if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
    return TWinControl::WndProc(message, wParam, lParam);
}
