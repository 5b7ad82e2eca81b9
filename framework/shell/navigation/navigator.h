// The hub of navigation, an object of its own: the panes that follow it (the location box first, then
// the others), the places they have been, the one "these folders may have changed" that every pane
// hears, the problems found while only browsing (told once a folder and a move), and the keys that move
// about. A pane that shows the way (the tree) is attached as its selector: a move goes through that
// pane's selection, which opens the way to the folder and tells the navigator once it is there, so the
// panes can never disagree. Without a selector a move reaches the panes at once, so the panes, and the
// moves back, forward and up, work and are tested without a tree.
#pragma once

#include "core/shell_folder.h"
#include "navigation/history.h"
#include "navigation/shell_navigation.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TShellFolder;

// What the navigator asks of the pane that shows the way.
class NavigationSelector {
public:
    // Selects the folder, opening the way to it, and calls Navigator::Arrived when its selection gets
    // there (later, while the way is still read). False when it has no place for the folder: the other
    // panes still show it (it has called Arrived for them).
    virtual bool SelectFolder(const AbsolutePidl& folder) = 0;
    // A folder selected waits for the way to it to be read.
    virtual bool Selecting() const noexcept = 0;
    // The folder it shows selected (null when none is).
    virtual TShellFolder* SelectedFolder() const = 0;
    // These folders may have changed: it reads again what it shows of them, before the other panes.
    virtual void RereadFolders(const std::vector<AbsolutePidl>& folders) = 0;
    // F5: it reads again everything it shows, and calls Navigator::RereadAllDone once that is done.
    virtual void RereadEverything() = 0;
    // A problem that no other pane showed is shown by the selector; a move hides it.
    virtual void ShowNotice(const std::wstring& message) = 0;
    virtual void HideNotice() = 0;
    // Where the other panes leave the folders of a directory they have read whole, for its node there
    // (reading/kept_folders.h); null when it takes none.
    virtual KeptFolders* FoldersKeptForNodes() noexcept { return nullptr; }

protected:
    ~NavigationSelector() = default;
};

class Navigator final : public ShellNavigator {
public:
    Navigator() = default;
    // Every pane that follows it is told it is gone.
    ~Navigator();
    Navigator(const Navigator&) = delete;
    Navigator& operator=(const Navigator&) = delete;

    // The pane that shows the way (null: none, moves reach the panes at once). It is not a listener.
    void SetSelector(NavigationSelector* selector) noexcept { m_selector = selector; }
    // The location box, which follows the navigator and is told of each move before the other panes.
    ShellFolderListener* LocationBox() const noexcept { return m_locationBox; }
    void SetLocationBox(ShellFolderListener* box);

    void AddListener(ShellFolderListener* listener) override;
    void RemoveListener(ShellFolderListener* listener) override;
    // Every pane that follows it is told it is gone and follows it no longer.
    void UnlinkAll();
    bool SelectFolder(const AbsolutePidl& folder) override;
    bool NavigationShortcut(const MSG& message, bool editingText) override;
    void Reread(const std::vector<AbsolutePidl>& folders) override;
    void RereadAll() override;
    void TellBrowsingProblem(const AbsolutePidl& folder, const std::wstring& message) override;
    bool Selecting() const noexcept override { return m_selector && m_selector->Selecting(); }
    KeptFolders* FoldersKeptForNodes() noexcept override {
        return m_selector ? m_selector->FoldersKeptForNodes() : nullptr;
    }

    // Whoever keeps the window's tabs opens a folder in a new one (null: the window has no tabs).
    std::function<void(const AbsolutePidl& folder)> OnOpenInNewTab;
    bool OpensTabs() const noexcept override { return bool(OnOpenInNewTab); }
    bool OpenInNewTab(const AbsolutePidl& folder) override;

    // The selector's selection has moved to `folder` (or it has no place for it, and the panes are to
    // show it all the same): the move is recorded and every pane told.
    void Arrived(const TShellFolder& folder);
    // F5's reading by the selector is done: every pane reads again what it shows.
    void RereadAllDone();

    // Moves through the places visited, whichever pane made each move; a new move after going back drops
    // the places ahead, as browsers do. A place that no longer exists is skipped and told once (thrown,
    // once the move is made). False when there is nowhere to go.
    bool GoBack() { return MoveInHistory(-1); }
    bool GoForward() { return MoveInHistory(+1); }
    bool CanGoBack() const noexcept { return m_history.CanGoBack(); }
    bool CanGoForward() const noexcept { return m_history.CanGoForward(); }
    // To the folder that holds the one shown; nothing above the desktop.
    bool GoUp();
    const History& Places() const noexcept { return m_history; }
    // Trades the places visited for another tab's: Back and Forward go through `other`'s from now on, and
    // `other` keeps the ones they went through until now.
    void SwapPlaces(History& other) noexcept { std::swap(m_history, other); }
    // The folder the panes were last told of (null before the first move).
    const TShellFolder* Shown() const noexcept { return m_shown.get(); }

private:
    bool MoveInHistory(int step);

    NavigationSelector* m_selector = nullptr;
    ShellFolderListener* m_locationBox = nullptr;
    std::vector<ShellFolderListener*> m_listeners; // the location box first, when there is one
    History m_history{ItemStillThere};
    bool m_movingInHistory = false;
    std::unique_ptr<TShellFolder> m_shown;
    std::vector<std::string> m_problemsToldFor; // the folders whose problems were told since the last move
};
