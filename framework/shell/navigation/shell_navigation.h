// What the shell panes share: the kinds of objects they show, the root, and the two interfaces that link
// them: the tree, the hub of navigation, is the navigator the other panes ask to move, and tells them,
// its listeners, where it now is.
#pragma once

#include "core/pidl.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

class TShellFolder;

enum TShellObjectType : uint8_t { otFolders = 1, otNonFolders = 2, otHidden = 4 };
using TShellObjectTypes = uint8_t;

enum TRootFolder { rfDesktop };

// The heading of a notice of entries that cannot be shown.
inline constexpr wchar_t kBrowsingProblemTitle[] = L"Not everything here can be shown";

// The item a folder's context menu gains where the window has tabs.
inline constexpr wchar_t kOpenInNewTabText[] = L"Open in new tab";

class KeptFolders;
class ShellNavigator;

// Implemented by the panes that follow the hub of navigation (the location box and the list alike):
// the hub holds them only as this, and tells each where it now is.
class ShellFolderListener {
public:
    // The hub is about to show `folder` (or, when it has no node for it, has cleared its selection).
    virtual void FolderSelected(const TShellFolder& folder) = 0;
    // This pane now follows `navigator`: it asks it to go where the user wants to go.
    virtual void NavigatorLinked(ShellNavigator* navigator) = 0;
    // The navigator is going away or was unlinked.
    virtual void NavigatorUnlinked() = 0;
    // A problem found while only browsing, to be shown without blocking. Returns whether this pane
    // showed it; the hub shows it itself when no pane does.
    virtual bool ShowNotice(const std::wstring& /*message*/) { return false; }
    // What these folders hold may have changed on disk (a command or a drop has returned): the pane
    // reads again what it shows of them. `all`: the user asked for everything to be read again (F5).
    virtual void Reread(const std::vector<AbsolutePidl>& /*folders*/, bool /*all*/) {}

protected:
    ~ShellFolderListener() = default;
};

// The hub of navigation (the tree) as the panes that follow it see it: every move, whoever asks for it,
// goes through it, and it tells every pane where it now is.
class ShellNavigator {
public:
    // A pane that follows the hub from now on, or no longer. It is told NavigatorLinked, then the folder
    // selected, if any.
    virtual void AddListener(ShellFolderListener* listener) = 0;
    virtual void RemoveListener(ShellFolderListener* listener) = 0;
    // Moves every pane to the folder. False when the hub has no node for it (the panes still show it).
    virtual bool SelectFolder(const AbsolutePidl& folder) = 0;
    // The keys and mouse buttons that move about (Backspace unless `editingText`, Alt+Up, Alt+Left,
    // Alt+Right, the mouse's back and forward buttons): true when the message was one of them.
    virtual bool NavigationShortcut(const MSG& message, bool editingText) = 0;
    // These folders may have changed on disk (a command or a drop has returned): the hub and every pane
    // read again what they show of them.
    virtual void Reread(const std::vector<AbsolutePidl>& folders) = 0;
    // The user asked for everything shown to be read again (F5).
    virtual void RereadAll() = 0;
    // A move asked for has not reached the panes yet (the hub reads the nodes on its way first): what a
    // pane was about to do in the folder it shows, such as opening an editor on a new item, is dropped.
    virtual bool Selecting() const noexcept { return false; }
    // A problem found while only browsing (an entry of `folder` that cannot be shown): told without
    // blocking, once per listing of that folder, by whichever pane shows notices.
    virtual void TellBrowsingProblem(const AbsolutePidl& folder, const std::wstring& message) = 0;
    // Where a pane that has read a whole directory leaves the folders it found, for the hub's node of that
    // folder, opened next as often as not (reading/kept_folders.h); null when the hub has no nodes.
    virtual KeptFolders* FoldersKeptForNodes() noexcept { return nullptr; }
    // A folder opened in a new tab behind the one shown (a middle click on it, or "Open in new tab"),
    // where the window has tabs: false where it has none, and nothing is done.
    virtual bool OpensTabs() const noexcept { return false; }
    virtual bool OpenInNewTab(const AbsolutePidl& /*folder*/) { return false; }

protected:
    ~ShellNavigator() = default;
};
