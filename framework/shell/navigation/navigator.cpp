/*
 * Routes folder changes through one path: SelectFolder hands the folder to the selector when there
 * is one, and without one calls Arrived itself. Arrived records the folder in the history, keeps a
 * copy as the shown folder and tells each linked listener. The location box is kept first among
 * the listeners. MoveInHistory takes a step in the history and reaches the place through
 * SelectFolder with m_movingInHistory set, so Arrived does not record it again. A browsing problem
 * is told once per folder until the next arrival.
 */
#include "navigation/navigator.h"

#include "error.h"
#include "message_text.h"

#include <windowsx.h>

#include <algorithm>

// Each linked listener is told it is unlinked before the navigator goes.
Navigator::~Navigator() { UnlinkAll(); }

void Navigator::UnlinkAll() {
    m_locationBox = nullptr;
    // std::exchange empties the list before any listener is told, so a listener that calls
    // RemoveListener from NavigatorUnlinked finds nothing to remove.
    for (ShellFolderListener* listener : std::exchange(m_listeners, {})) listener->NavigatorUnlinked();
}

void Navigator::SetLocationBox(ShellFolderListener* box) {
    // The same box again would otherwise be unlinked and linked, and told both.
    if (box == m_locationBox) return;
    if (m_locationBox) RemoveListener(m_locationBox);
    m_locationBox = box;
    if (m_locationBox) AddListener(m_locationBox);
}

void Navigator::AddListener(ShellFolderListener* listener) {
    // Null and a listener already linked are ignored, so each is told NavigatorLinked once.
    if (!listener || std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end()) return;
    // The location box moves before the list, as a user reads them.
    if (listener == m_locationBox) m_listeners.insert(m_listeners.begin(), listener);
    else m_listeners.push_back(listener);
    listener->NavigatorLinked(this);
    // A listener linked late is told the folder already shown: the selector's when there is one,
    // else the last one arrived at.
    if (const TShellFolder* folder = m_selector ? m_selector->SelectedFolder() : m_shown.get())
        listener->FolderSelected(*folder);
}

void Navigator::RemoveListener(ShellFolderListener* listener) {
    auto found = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (found == m_listeners.end()) return;
    m_listeners.erase(found);
    if (listener == m_locationBox) m_locationBox = nullptr;
    listener->NavigatorUnlinked();
}

bool Navigator::SelectFolder(const AbsolutePidl& folder) {
    if (m_selector) return m_selector->SelectFolder(folder);
    Arrived(*TShellFolder::FromPidl(folder));
    return true;
}

// A move through the history is not recorded again: the history is already there. The selector may get
// there later, once the way is read; the place is then the history's current one, which a record of it
// leaves as it is.
void Navigator::Arrived(const TShellFolder& folder) {
    if (!m_movingInHistory) m_history.Record(folder.AbsoluteID());
    m_shown = folder.Copy();
    // Problems are told once per visit: clearing lets the same folder's problem be told again
    // after a new arrival.
    m_problemsToldFor.clear();
    if (m_selector) m_selector->HideNotice();
    // A copy of the list: a pane told may link or unlink another.
    for (ShellFolderListener* listener : std::vector<ShellFolderListener*>(m_listeners))
        listener->FolderSelected(folder);
}

bool Navigator::OpenInNewTab(const AbsolutePidl& folder) {
    if (!OnOpenInNewTab || !folder) return false;
    OnOpenInNewTab(folder);
    return true;
}

void Navigator::Reread(const std::vector<AbsolutePidl>& folders) {
    if (m_selector) m_selector->RereadFolders(folders);
    for (ShellFolderListener* listener : std::vector<ShellFolderListener*>(m_listeners))
        listener->Reread(folders, false);
}

void Navigator::RereadAll() {
    if (m_selector) m_selector->RereadEverything();
    else RereadAllDone();
}

void Navigator::RereadAllDone() {
    for (ShellFolderListener* listener : std::vector<ShellFolderListener*>(m_listeners))
        listener->Reread({}, true);
}

void Navigator::TellBrowsingProblem(const AbsolutePidl& folder, const std::wstring& message) {
    std::string key = folder.Key();
    // A folder whose problem was told since the last arrival is not told again.
    if (std::find(m_problemsToldFor.begin(), m_problemsToldFor.end(), key) != m_problemsToldFor.end()) return;
    m_problemsToldFor.push_back(std::move(key));
    // Every listener is offered the notice; the selector shows it only when none did.
    bool shown = false;
    for (ShellFolderListener* listener : std::vector<ShellFolderListener*>(m_listeners))
        shown = listener->ShowNotice(message) || shown;
    if (!shown && m_selector) m_selector->ShowNotice(message);
}

bool Navigator::MoveInHistory(int step) {
    History::Move move = m_history.Step(step);
    std::wstring gone;
    // The skipped place's name is read now; a place the shell can no longer name is shown as "?".
    if (move.firstGone) {
        try {
            gone = TShellFolder::FromPidl(move.firstGone)->PathName();
        } catch (const Exception&) {
            gone = L"?";
        }
    }
    // Nothing reached: a skip still throws, so the user learns why the step did nothing; with none
    // skipped it is just false.
    if (!move.moved) {
        if (!gone.empty()) throw Exception(L"The folder " + QuotedPath(gone) + L" is no longer there.");
        return false;
    }
    // The flag is cleared on every way out, a throw included, or later arrivals would go
    // unrecorded.
    m_movingInHistory = true;
    try {
        SelectFolder(move.place);
    } catch (...) {
        m_movingInHistory = false;
        throw;
    }
    m_movingInHistory = false;
    // The move succeeded; this throw only tells of the place skipped.
    if (!gone.empty())
        throw Exception(L"The folder " + QuotedPath(gone) + L" is no longer there; it was skipped.");
    return true;
}

bool Navigator::GoUp() {
    // The selected or shown folder, else the history's current place; with none of these the
    // default AbsolutePidl is used.
    AbsolutePidl here;
    if (const TShellFolder* selected = m_selector ? m_selector->SelectedFolder() : m_shown.get())
        here = selected->AbsoluteID();
    else if (const AbsolutePidl* current = m_history.Current()) here = *current;
    if (here.IsDesktop()) return false;
    SelectFolder(here.Parent());
    return true;
}

bool Navigator::NavigationShortcut(const MSG& message, bool editingText) {
    // Bit 29 of lParam, the context code, is set when Alt is held with the key.
    const bool alt = message.message == WM_SYSKEYDOWN && (message.lParam & (1 << 29));
    switch (message.message) {
    case WM_KEYDOWN:
        // Backspace goes up only outside a text field and without Ctrl or Shift; GetKeyState is
        // negative while a key is down.
        if (message.wParam == VK_BACK && !editingText && GetKeyState(VK_CONTROL) >= 0 &&
            GetKeyState(VK_SHIFT) >= 0) {
            GoUp();
            return true;
        }
        // The browser keys are taken even while a text field is edited; the comma returns true
        // whatever GoBack reports.
        if (message.wParam == VK_BROWSER_BACK) return GoBack(), true;
        if (message.wParam == VK_BROWSER_FORWARD) return GoForward(), true;
        return false;
    case WM_SYSKEYDOWN:
        if (!alt) return false;
        if (message.wParam == VK_UP) return GoUp(), true;
        if (message.wParam == VK_LEFT) return GoBack(), true;
        if (message.wParam == VK_RIGHT) return GoForward(), true;
        return false;
    // XBUTTON1 is the mouse's back button, XBUTTON2 its forward button.
    case WM_XBUTTONUP:
        if (GET_XBUTTON_WPARAM(message.wParam) == XBUTTON1) return GoBack(), true;
        if (GET_XBUTTON_WPARAM(message.wParam) == XBUTTON2) return GoForward(), true;
        return false;
    default:
        return false;
    }
}
