// The window's tabs: several places open in one window, on one tree, one list and one location box.
// Each tab keeps its folder, the list's model of it (rows, view, sort, columns, selection, scroll
// position) and its own places for Back and Forward; the panes show the tab shown. Switching hands the
// list the tab's model (nothing is read again), trades the navigator's places for the tab's, and has the
// tree select the tab's folder, which the location box and the title follow as after any move.
//
// It is the strip of tabs as well, a child of the form docked at the top under the location box, shown
// only while there are two tabs or more: with one, the window is its three panes alone. Its keys work
// from every pane: Ctrl+T, Ctrl+W, Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+1 to Ctrl+8, Ctrl+9, Ctrl+Shift+T.
#pragma once

#include "navigation/shell_navigation.h"
#include "tab_strip.h"
#include "tabs/tab_set.h"
#include "tabs/tabs_drag_drop.h"

#include <optional>
#include <vector>

class TCustomShellListView;
class TCustomShellTreeView;

class TShellTabs : public TTabStrip, private ShellFolderListener {
public:
    explicit TShellTabs(TComponent* owner);
    ~TShellTabs() override;
    std::wstring ClassName() const override { return L"TShellTabs"; }

    // The panes the tabs are shown in: the tree, whose navigator they trade places with, and the list,
    // which is handed each tab's model. The place the panes show now becomes the first tab.
    void SetPanes(TCustomShellTreeView* tree, TCustomShellListView* list);

    size_t Count() const noexcept { return m_tabs.Count(); }
    size_t ShownIndex() const noexcept { return m_tabs.Shown(); }
    // A tab's folder (null before the panes have shown one).
    const AbsolutePidl& FolderOf(size_t index) const { return m_tabs.At(index).folder; }
    // The places a tab has been, oldest first: the navigator's while it is shown.
    const History& PlacesOf(size_t index) const { return m_tabs.PlacesOf(index); }
    bool CanReopen() const noexcept { return m_tabs.CanReopen(); }

    // Ctrl+T: a new tab at the folder shown, shown.
    void NewTab();
    // A middle click on a folder, or "Open in new tab": a new tab at `folder` behind the one shown, after
    // the ones opened from it so far.
    void OpenBehind(const AbsolutePidl& folder);
    void ShowTab(size_t index);
    // Ctrl+W, a middle click on a tab: false for the last one, which stays.
    bool CloseTab(size_t index);
    // Ctrl+Shift+T: the tab closed last, at its folder, with its places, shown.
    bool ReopenClosed();
    void MoveTab(size_t from, size_t to);
    // What is dropped on a tab may have changed these folders.
    void FoldersChanged(const std::vector<AbsolutePidl>& folders);

    // The tabs' keys, from whichever pane has the focus: true when the message was one of them.
    bool TabShortcut(const MSG& message);
    bool HandleFormShortcut(const MSG& message) override { return TabShortcut(message); }
    TabsDragDrop& DragDrop() noexcept { return m_dragDrop; }

protected:
    void HandleCreated() override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    ShellTab MakeTab(const AbsolutePidl& folder) const;
    // The panes show the tab shown.
    void Present();
    void ShowStrip();
    std::wstring TipOf(int index) const;

    void FolderSelected(const TShellFolder& folder) override;
    void NavigatorLinked(ShellNavigator*) override {}
    void NavigatorUnlinked() override;
    void Reread(const std::vector<AbsolutePidl>& folders, bool all) override;

    TCustomShellTreeView* m_tree = nullptr;
    TCustomShellListView* m_list = nullptr;
    TabSet m_tabs;
    // Where the next tab opened behind the one shown goes (none: right after it).
    std::optional<size_t> m_behindAt;
    TabsDragDrop m_dragDrop{*this};
};
