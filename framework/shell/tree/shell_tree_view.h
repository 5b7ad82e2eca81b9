// The folder tree, rooted at the desktop: it shows the way for its navigator (navigation/navigator.h),
// which the other panes follow. Every move, whoever asks for it, goes through the tree's selection, which
// has the navigator tell the combo box and the list before OnChange runs. To the panes linked to it (the
// list's ShellTreeView) the tree stands for its navigator.
#pragma once

#include "commands/pane_commands.h"
#include "control.h"
#include "core/shell_folder.h"
#include "events.h"
#include "label_edit_gate.h"
#include "navigation/navigator.h"
#include "navigation/shell_navigation.h"
#include "notice_balloon.h"
#include "reading/child_folder_reader.h"
#include "reading/kept_folders.h"
#include "reading/slice_pump.h"
#include "tree/tree_drag_drop.h"
#include "tree/tree_node_store.h"

#include <commctrl.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The tree's selection changed: Node is the one now selected, or null when the tree has none.
using TTVChangedEvent = std::function<void(TObject* Sender, TTreeNode* Node)>;

class TCustomShellTreeView : public TWinControl,
                             public ShellNavigator,
                             private NavigationSelector,
                             private CommandPane {
public:
    explicit TCustomShellTreeView(TComponent* owner);
    ~TCustomShellTreeView() override;

    TRootFolder Root() const noexcept { return rfDesktop; }
    TShellObjectTypes ObjectTypes() const noexcept { return m_objectTypes; }
    void SetObjectTypes(TShellObjectTypes types) { m_objectTypes = types; }
    bool UseShellImages = true;
    bool RightClickSelect = true;
    bool AutoContextMenus = true;
    bool AutoRefresh = false;
    // How long the message that opens a node may read its folders. A folder that takes longer (one
    // holding 100,000 items) goes on a slice at a time, and the node opens once all are in.
    double OpenNodeWithinMs = 40;
    // How long reading the nodes on the way to a folder selected may take within the selecting message;
    // the way goes on a slice at a time after that, and the selection once all are in: the longest
    // answer allowed a move that reads no big folder.
    double SelectWithinMs = 100;

    // The location box that follows the tree's navigator; it is told first, before the other followers.
    ShellFolderListener* ShellComboBox() const noexcept { return m_navigator.LocationBox(); }
    void SetShellComboBox(ShellFolderListener* comboBox) { m_navigator.SetLocationBox(comboBox); }
    // The navigator the tree shows the way for.
    Navigator& TreeNavigator() noexcept { return m_navigator; }

    TTreeNode* Selected() const;
    TShellFolder* SelectedFolder() const override;
    TTreeNode* RootNode() const noexcept { return m_store.Root(); }
    TTreeNode* NodeFromItem(HTREEITEM item) const;
    // The window's item that shows the node (null when it has none).
    HTREEITEM ItemOf(const TTreeNode* node) const;
    // The node that shows a folder, found through the nodes read so far (null when none shows it).
    TTreeNode* NodeOf(const AbsolutePidl& folder) const { return m_store.NodeOf(folder); }
    bool IsExpanded(TTreeNode* node) const;

    // Selects the folder, expanding the nodes on the way to it. A node on the way that is not read yet is
    // read as its button reads it: a big folder a slice at a time, the selection going on once all are
    // in (Selecting() meanwhile; another selection ends the wait). When there is no node for it, clears
    // the selection (OnChange then runs with no node) and returns false; the other panes still show it.
    bool SelectFolder(const AbsolutePidl& folder) override;
    // Whether a folder selected waits for a node on the way to it to be read.
    bool Selecting() const noexcept override { return m_pendingSelection.has_value(); }
    void ExpandNode(TTreeNode* node);
    // Opens the node as its button does: a big folder is read a slice at a time, and its node opens once
    // all are in.
    void OpenAsItsButtonDoes(TTreeNode* node);

    // The navigator's moves through the places visited and up (navigation/navigator.h).
    bool GoBack() { return m_navigator.GoBack(); }
    bool GoForward() { return m_navigator.GoForward(); }
    bool CanGoBack() const noexcept { return m_navigator.CanGoBack(); }
    bool CanGoForward() const noexcept { return m_navigator.CanGoForward(); }
    bool GoUp() { return m_navigator.GoUp(); }
    // The keys and mouse buttons that move about, the navigator's, for any pane that follows it.
    bool NavigationShortcut(const MSG& message, bool editingText) override {
        return m_navigator.NavigationShortcut(message, editingText);
    }
    bool HandleShortcut(const MSG& message) override;

    // F5, through the navigator: the tree reads again the folders of every open node, from the root
    // down, a slice at a time, keeping the nodes of folders still there (a node read before and closed
    // now is read again when it is next opened); once all are read, every pane that follows the
    // navigator reads what it shows again. An F5 while one goes on starts it anew.
    void RereadAll() override { m_navigator.RereadAll(); }
    // Whether an F5's reading of the open nodes goes on.
    bool Rereading() const noexcept { return m_rereading != nullptr; }
    // After a command or a drop, through the navigator: the nodes of these folders read again (one read
    // before is read again now, one not read yet may have come to hold folders), then every pane that
    // follows the navigator reads again what it shows of them.
    void Reread(const std::vector<AbsolutePidl>& folders) override { m_navigator.Reread(folders); }

    TTVChangedEvent OnChange;

    // A pane that follows the tree's navigator from now on (the list, through its ShellTreeView), or no
    // longer. It is told NavigatorLinked, then the folder selected, if any.
    void AddListener(ShellFolderListener* listener) override { m_navigator.AddListener(listener); }
    void RemoveListener(ShellFolderListener* listener) override { m_navigator.RemoveListener(listener); }

    // A problem found while only browsing (an entry of `folder` that cannot be shown), by any pane: told
    // without blocking, once per listing of that folder, to every pane that follows the navigator; the
    // panes that show notices (the list) show it, and when none does, the tree shows it itself.
    void TellBrowsingProblem(const AbsolutePidl& folder, const std::wstring& message) override {
        m_navigator.TellBrowsingProblem(folder, message);
    }
    // The folders a pane that follows the tree's navigator found in the directory it read last; a node
    // opened takes them while the directory is unchanged. As the navigator's selector and as the
    // navigator the list may be linked to.
    KeptFolders* FoldersKeptForNodes() noexcept override { return &m_keptFolders; }
    // A folder opened in a new tab, through the navigator.
    bool OpensTabs() const noexcept override { return m_navigator.OpensTabs(); }
    bool OpenInNewTab(const AbsolutePidl& folder) override { return m_navigator.OpenInNewTab(folder); }
    // The notice the tree shows itself, when no pane that follows it shows notices.
    const NoticeBalloon& Notice() const noexcept { return m_notice; }
    // Its nodes dragged, and what is dropped on it.
    TreeDragDrop& DragDrop() noexcept { return m_dragDrop; }

protected:
    void CreateParams(TCreateParams& params) override;
    void HandleCreated() override;
    void DestroyWnd() override;
    bool Notify(NMHDR& header, LRESULT& result) override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    class RedrawHold;
    TTreeNode* AddNode(TTreeNode* parent, std::unique_ptr<TShellFolder> folder);
    void InsertItem(TTreeNode* node, HTREEITEM after = TVI_LAST);
    std::vector<std::unique_ptr<TShellFolder>> ReadChildFolders(TTreeNode* node);
    void LoadChildren(TTreeNode* node);
    std::vector<std::unique_ptr<TShellFolder>> FoldersRead(TTreeNode* node, ChildFolderReader& reader);
    struct NodeReading;
    bool OpenNode(TTreeNode* node, double withinMs);
    bool OpenWayTo(TTreeNode* node, double deadline, bool atLeastOne, bool& opened);
    void SelectLater(const AbsolutePidl& target);
    void SelectionDue();
    void ResumeSelection();
    bool AddReadFolders(NodeReading& reading, double deadline);
    void FinishReading(NodeReading& reading);
    void ReadSlice();
    void ReadOpeningNodes(double deadline);
    struct OpenNodesRereading;
    bool RereadOpenNodes(double deadline);
    void RereadDone();
    void DropReadings(TTreeNode* under);
    NodeReading* ReadingOf(TTreeNode* node) const;
    void ShowHasChildren(TTreeNode* node);
    void RereadChildren(TTreeNode* node);
    void MergeReread(TTreeNode* node, std::vector<std::unique_ptr<TShellFolder>> now);
    // drawnAgainLater: the caller redraws the tree itself afterwards.
    void MarkStale(TTreeNode* node, bool drawnAgainLater = false);
    void RemoveNode(TTreeNode* node);
    std::vector<AbsolutePidl> CommandFolders(const AbsolutePidl& target) const;
    // As the commands the tree shares with the list see it: they act on the node selected.
    HWND CommandWindow() const override { return Handle(); }
    bool CommandsReady() const override { return Selected() && HandleAllocated(); }
    CommandItems SelectedItems() override;
    handles::com_ptr<IShellFolder> BackgroundFolder() override { return {}; }
    handles::com_ptr<IShellFolder> PasteFolder(AbsolutePidl& target) override;
    void StartRename() override;
    std::wstring NewFolderPlace(AbsolutePidl& folder) override;
    void RenameWhenShown(const AbsolutePidl& item) override;
    void CommandDone(const AbsolutePidl& target) override;
    void OperationChanged(const std::vector<AbsolutePidl>& folders) override;
    bool BeginRename(TTreeNode* node);
    void EndRename(const wchar_t* text);
    // The selection moves or nodes are read again: no edit is pending, and one open is finished.
    void LeaveRename();
    void RenameDone(const EditedItem& edited, ChildPidl renamed) override;
    void Renamed(TTreeNode* node, ChildPidl renamed);
    static std::wstring CutPath(const std::wstring& parentPath, const TShellFolder& folder);
    void Reopening(TTreeNode* node);
    void TellPanes(const TShellFolder& folder);
    // As its navigator sees it.
    void RereadFolders(const std::vector<AbsolutePidl>& folders) override;
    void RereadEverything() override;
    void ShowNotice(const std::wstring& message) override;
    void HideNotice() override { m_notice.Hide(); }
    void Change(TTreeNode* node);
    void FillDisplayInfo(TVITEMW& item);
    void ShowContextMenu(TTreeNode* node, POINT screen);

    TShellObjectTypes m_objectTypes = otFolders;
    KeptFolders m_keptFolders;
    Navigator m_navigator;
    std::vector<std::unique_ptr<NodeReading>> m_readings; // nodes being read a slice at a time, in turn
    std::unique_ptr<OpenNodesRereading> m_rereading;      // F5's, while it goes on
    std::optional<AbsolutePidl> m_pendingSelection;       // selected, once the node on the way is read
    bool m_selectionDue = false;        // the node it waited for is read: the next slice goes on with it
    TTreeNode* m_openingRead = nullptr; // opened after its slices, its names just read
    int m_redrawHolds = 0;              // RedrawHolds alive: drawing is let go by the last
    TreeNodeStore m_store;
    std::unordered_map<const TTreeNode*, HTREEITEM> m_items; // the window's item of each node of the store
    std::unordered_set<const TTreeNode*> m_buttonsSet; // nodes whose item was told its button, not asking
    bool m_changeSeen = false;
    // The folder shown, when a reading found it gone and moved the panes to the folder that held it:
    // told once the reading is done.
    std::wstring m_shownGone;
    bool m_rootNameFailureShown = false;
    PaneCommands m_commands{*this};
    SlicePump m_pump;
    LabelEditGate m_renameGate; // no editor on a node nobody clicked or chose to rename
    NoticeBalloon m_notice;
    TreeDragDrop m_dragDrop{*this};
};

class TShellTreeView : public TCustomShellTreeView {
public:
    using TCustomShellTreeView::TCustomShellTreeView;
    std::wstring ClassName() const override { return L"TShellTreeView"; }
};
