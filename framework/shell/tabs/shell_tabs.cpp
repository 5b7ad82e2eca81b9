/*
 * Manages a strip of tabs over one tree and one list, where each tab holds a folder, its own list
 * model and a history. The strip itself is hidden until there are two tabs. Showing a tab gives
 * its model to the list before the tree selects its folder, and a tab whose folder changed while
 * it was hidden is read again once it is shown. Tabs opened in the background from the tree line
 * up one after another behind the shown tab. Ctrl key shortcuts open, close, reopen, cycle through
 * and pick tabs.
 */
#include "tabs/shell_tabs.h"

#include "core/shell_folder.h"
#include "error.h"
#include "list/shell_list_view.h"
#include "tree/shell_tree_view.h"

#include <algorithm>

// It starts with a single tab that has no folder yet. The tab takes the tree's selection through
// FolderSelected.
TShellTabs::TShellTabs(TComponent* owner)
    : TTabStrip(owner), m_tabs(ShellTab{AbsolutePidl(), nullptr, History{ItemStillThere}}) {
    SetVisible(false);
    OnTabChosen = [this](int index) { ShowTab(size_t(index)); };
    OnTabMiddleClick = [this](int index) { CloseTab(size_t(index)); };
    OnTabMoved = [this](int from, int to) { MoveTab(size_t(from), size_t(to)); };
    OnTabTip = [this](int index) { return TipOf(index); };
}

// Unhooks the tree's open-in-new-tab handler and listener before the tabs are gone.
TShellTabs::~TShellTabs() { SetPanes(nullptr, nullptr); }

void TShellTabs::SetPanes(TCustomShellTreeView* tree, TCustomShellListView* list) {
    // The old tree is unhooked first, so it never calls back into this strip after the panes
    // change.
    if (m_tree) {
        m_tree->TreeNavigator().OnOpenInNewTab = nullptr;
        m_tree->RemoveListener(this);
    }
    m_tabs.SetNavigator(nullptr);
    m_tree = tree;
    m_list = list;
    if (!m_tree || !m_list) return;
    m_tabs.SetNavigator(&m_tree->TreeNavigator());
    // The shown tab takes over the list's current model, so the rows already shown stay with that
    // tab.
    m_tabs.ShownTab().model = m_list->Model();
    m_tree->TreeNavigator().OnOpenInNewTab = [this](const AbsolutePidl& folder) { OpenBehind(folder); };
    m_tree->AddListener(this);
}

// The tree is going away, so the pointers are only dropped and never used again.
void TShellTabs::NavigatorUnlinked() {
    m_tabs.SetNavigator(nullptr);
    m_tree = nullptr;
    m_list = nullptr;
}

ShellTab TShellTabs::MakeTab(const AbsolutePidl& folder) const {
    return ShellTab{folder, nullptr, History{ItemStillThere}};
}

void TShellTabs::Present() {
    ShowStrip();
    if (!m_tree || !m_list) return;
    // A search's results belong to no tab: the search ends as it does when the list shows a folder, and
    // the tab left keeps its folder's rows.
    if (m_list->ShowingResults() && m_list->OnResultsLeft) m_list->OnResultsLeft(m_list);
    ShellTab& tab = m_tabs.ShownTab();
    // A tab opened without rows gets an empty model, and the list then fills it when the folder is
    // selected.
    if (!tab.model) tab.model = std::make_shared<ListModel>();
    // The model first: the list then finds the folder selected shown already and reads nothing.
    m_list->SetModel(tab.model);
    if (tab.folder) m_tree->SelectFolder(tab.folder);
    // The flag is cleared as it is read, so each change marked by Reread causes one rereading.
    if (std::exchange(tab.stale, false)) m_list->Reread();
}

void TShellTabs::ShowStrip() {
    std::vector<std::wstring> texts;
    for (size_t i = 0; i < m_tabs.Count(); ++i) {
        std::wstring text;
        if (const AbsolutePidl& folder = m_tabs.At(i).folder) {
            try {
                text = TShellFolder::FromPidl(folder)->DisplayName(SHGDN_NORMAL);
            } catch (const Exception&) {
                text = L"?";
            }
        }
        // A tab control takes "&" for the mark of a key.
        for (size_t at = text.find(L'&'); at != std::wstring::npos; at = text.find(L'&', at + 2))
            text.insert(at, 1, L'&');
        texts.push_back(std::move(text));
    }
    SetTabs(texts);
    SetTabIndex(int(m_tabs.Shown()));
    // A single tab needs no strip.
    SetVisible(m_tabs.Count() > 1);
}

std::wstring TShellTabs::TipOf(int index) const {
    if (index < 0 || size_t(index) >= m_tabs.Count() || !m_tabs.At(size_t(index)).folder) return {};
    try {
        return TShellFolder::FromPidl(m_tabs.At(size_t(index)).folder)->PathName();
    } catch (const Exception&) {
        return {};
    }
}

void TShellTabs::NewTab() {
    const AbsolutePidl folder = m_tabs.ShownTab().folder;
    // The new tab takes the shown tab's folder, goes at the end, and is shown at once. Because
    // tabs now move, the background opening point starts over.
    m_tabs.Show(m_tabs.Open(MakeTab(folder), m_tabs.Count()));
    m_behindAt.reset();
    Present();
}

void TShellTabs::OpenBehind(const AbsolutePidl& folder) {
    if (!folder) return;
    // The first background tab goes just after the shown one, and each later one goes after the
    // last opened. With tab 2 shown, the first opens at 3 and the next at 4.
    const size_t at = m_behindAt.value_or(m_tabs.Shown() + 1);
    m_behindAt = m_tabs.Open(MakeTab(folder), at) + 1;
    ShowStrip();
}

void TShellTabs::ShowTab(size_t index) {
    if (index >= m_tabs.Count()) return;
    // Choosing the shown tab only puts the strip's selection back on it, without reading the list
    // again.
    if (index == m_tabs.Shown()) {
        SetTabIndex(int(index));
        return;
    }
    m_tabs.Show(index);
    m_behindAt.reset();
    Present();
}

bool TShellTabs::CloseTab(size_t index) {
    // The last tab is never closed.
    if (m_tabs.Count() < 2 || index >= m_tabs.Count()) return false;
    if (index != m_tabs.Shown()) {
        m_tabs.Close(index);
        // Closing a tab before the opening point shifts it down by one, from 4 to 3 when tab 1
        // closes.
        if (m_behindAt && index < *m_behindAt) --*m_behindAt;
        ShowStrip();
        return true;
    }
    // After the shown tab closes, Present shows whichever tab the collection now shows.
    m_tabs.Close(index);
    m_behindAt.reset();
    Present();
    return true;
}

bool TShellTabs::ReopenClosed() {
    if (!m_tabs.CanReopen()) return false;
    ShowTab(m_tabs.Reopen());
    return true;
}

void TShellTabs::MoveTab(size_t from, size_t to) {
    m_tabs.Move(from, to);
    m_behindAt.reset();
    ShowStrip();
}

void TShellTabs::FoldersChanged(const std::vector<AbsolutePidl>& folders) {
    if (m_tree) m_tree->Reread(folders);
}

void TShellTabs::FolderSelected(const TShellFolder& folder) {
    ShellTab& tab = m_tabs.ShownTab();
    // The same folder selected again changes nothing, so the strip is not redrawn.
    if (tab.folder && tab.folder.Equals(folder.AbsoluteID())) return;
    tab.folder = folder.AbsoluteID();
    ShowStrip();
}

// Another tab's rows are read again once it is shown, when its folder is among these.
void TShellTabs::Reread(const std::vector<AbsolutePidl>& folders, bool all) {
    for (size_t i = 0; i < m_tabs.Count(); ++i) {
        ShellTab& tab = m_tabs.At(i);
        // The shown tab is skipped here, because its rows belong to the list and are reread there.
        if (i == m_tabs.Shown() || !tab.model || !tab.folder) continue;
        if (all || std::any_of(folders.begin(), folders.end(),
                               [&](const AbsolutePidl& changed) { return changed.Equals(tab.folder); }))
            tab.stale = true;
    }
}

bool TShellTabs::TabShortcut(const MSG& message) {
    // Only Ctrl without Alt is handled. Digits past the last tab are still taken, so they do
    // nothing.
    if (message.message != WM_KEYDOWN || GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0)
        return false;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const WPARAM key = message.wParam;
    if (key == 'T') {
        if (shift) ReopenClosed();
        else NewTab();
        return true;
    }
    if (shift) {
        if (key != VK_TAB) return false;
        // Ctrl+Shift+Tab goes to the previous tab, and Ctrl+Tab goes to the next.
        ShowTab(m_tabs.Neighbour(-1));
        return true;
    }
    if (key == 'W' || key == VK_F4) {
        CloseTab(m_tabs.Shown());
        return true;
    }
    if (key == VK_TAB) {
        ShowTab(m_tabs.Neighbour(+1));
        return true;
    }
    if (key >= '1' && key <= '8') {
        if (size_t(key - '1') < m_tabs.Count()) ShowTab(size_t(key - '1'));
        return true;
    }
    if (key == '9') {
        ShowTab(m_tabs.Count() - 1);
        return true;
    }
    return false;
}

void TShellTabs::HandleCreated() {
    TTabStrip::HandleCreated();
    // Drag and drop needs the window handle, so it is registered here and revoked on WM_DESTROY.
    m_dragDrop.Register(Handle());
}

LRESULT TShellTabs::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Timers that drag and drop recognizes as its own are taken here, and every other timer goes
    // on to the strip.
    if (message == WM_TIMER && m_dragDrop.TimerFired(wParam)) return 0;
    if (message == WM_DESTROY) m_dragDrop.Revoke();
    return TTabStrip::WndProc(message, wParam, lParam);
}
