// What the shell panes share: the kinds of objects they show, the root, and the interface through
// which the tree, the hub of navigation, tells the other panes where it now is.
#pragma once

#include <cstdint>
#include <string>

class TShellFolder;
class AbsolutePidl;

enum TShellObjectType : uint8_t { otFolders = 1, otNonFolders = 2, otHidden = 4 };
using TShellObjectTypes = uint8_t;

enum TRootFolder { rfDesktop };

class TCustomShellTreeView;

// The heading of a notice of entries that cannot be shown.
inline constexpr wchar_t kBrowsingProblemTitle[] = L"Not everything here can be shown";

// Implemented by the panes that follow the tree (the location box and the list alike): the tree holds
// them only as this, and tells each where it now is.
class ShellFolderListener {
public:
    // The tree is about to show `folder` (or, when it has no node for it, has cleared its selection).
    virtual void FolderSelected(const TShellFolder& folder) = 0;
    // This pane now follows `tree`: it asks the tree to go where the user wants to go.
    virtual void TreeLinked(TCustomShellTreeView* tree) = 0;
    // The tree is going away or was unlinked.
    virtual void TreeUnlinked() = 0;
    // A problem found while only browsing, to be shown without blocking. Returns whether this pane
    // showed it; the tree shows it itself when no pane does.
    virtual bool ShowNotice(const std::wstring& /*message*/) { return false; }
    // What the panes show may have changed on disk (the user asked to refresh, or a command of theirs
    // has returned): read it again.
    virtual void FolderChanged() {}

protected:
    ~ShellFolderListener() = default;
};
