#include "tree/shell_tree_view.h"

#include "core/file_system_path.h"
#include "core/shell_faults.h"
#include "core/shell_images.h"
#include "error.h"
#include "reading/sliced_sort.h"

#include <windowsx.h>

#include <algorithm>
#include <limits>
#include <utility>

using handles::com_ptr;

namespace {
const UINT kReadSliceMessage = WM_APP + 21;
const UINT_PTR kReadSliceTimer = 1;
// A slice of reading a big folder's folders; the window answers between slices.
const double kReadSliceMs = 8;
const double kNoDeadline = std::numeric_limits<double>::infinity();
} // namespace

// A node whose folders are read and added a slice at a time.
struct TCustomShellTreeView::NodeReading {
    NodeReading(TTreeNode* opened, HWND owner, bool includeHidden)
        : node(opened), reader(*opened->m_folder, owner, includeHidden) {}
    TTreeNode* node;
    ChildFolderReader reader;
    void TakeWhatWasRead(TCustomShellTreeView& tree) {
        names = reader.TakePlainNames();
        folders = tree.FoldersRead(node, reader);
        if (names.size() != folders.size()) names.clear();
        read = true;
    }
    bool read = false; // folders holds what the reader found
    std::vector<std::unique_ptr<TShellFolder>> folders;
    std::vector<std::wstring> names; // beside folders, when the file system's listing read them
    size_t added = 0;                // of folders, those that are nodes now
    bool sliced = false;             // goes on after the message that opened the node
};

const std::wstring& TTreeNode::Text() {
    if (!m_haveText) {
        // A name that fails is asked for again the next time, so a folder that comes back is named.
        try {
            m_text = m_folder->DisplayName(SHGDN_INFOLDER);
            m_haveText = true;
            m_textFailure = nullptr;
        } catch (const Exception&) {
            m_text = L"?";
            m_textFailure = std::current_exception();
        }
    }
    return m_text;
}

TCustomShellTreeView::TCustomShellTreeView(TComponent* owner)
    : TWinControl(owner), m_pump(kReadSliceMessage, kReadSliceTimer) {
    m_width = 121;
    m_height = 97;
    // Docked at the left, its edge can be dragged to show long names.
    SetSizableEdge(true);
}

TCustomShellTreeView::~TCustomShellTreeView() {
    for (ShellFolderListener* listener : std::exchange(m_listeners, {})) listener->NavigatorUnlinked();
    m_comboBox = nullptr;
    DestroyWnd();
}

void TCustomShellTreeView::SetShellComboBox(ShellFolderListener* comboBox) {
    if (comboBox == m_comboBox) return;
    if (m_comboBox) RemoveListener(m_comboBox);
    m_comboBox = comboBox;
    if (m_comboBox) AddListener(m_comboBox);
}

void TCustomShellTreeView::AddListener(ShellFolderListener* listener) {
    if (!listener || std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end()) return;
    // The location box moves before the list, as a user reads them.
    if (listener == m_comboBox) m_listeners.insert(m_listeners.begin(), listener);
    else m_listeners.push_back(listener);
    listener->NavigatorLinked(this);
    if (TShellFolder* folder = SelectedFolder()) listener->FolderSelected(*folder);
}

void TCustomShellTreeView::RemoveListener(ShellFolderListener* listener) {
    auto found = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (found == m_listeners.end()) return;
    m_listeners.erase(found);
    if (listener == m_comboBox) m_comboBox = nullptr;
    listener->NavigatorUnlinked();
}

void TCustomShellTreeView::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    params.WindowClass = WC_TREEVIEWW;
    params.Style |= TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_EDITLABELS;
    params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomShellTreeView::HandleCreated() {
    if (UseShellImages) TreeView_SetImageList(Handle(), SystemImageList(true), TVSIL_NORMAL);
    m_readings.clear();
    m_nodes.clear();
    m_root = AddNode(nullptr, TShellFolder::Desktop());
    ExpandNode(m_root);
    TreeView_SelectItem(Handle(), m_root->m_item);
    m_dragDrop.Register(Handle());
}

void TCustomShellTreeView::DestroyWnd() {
    TWinControl::DestroyWnd();
    m_readings.clear();
    m_root = nullptr;
    m_nodes.clear();
}

TTreeNode* TCustomShellTreeView::AddNode(TTreeNode* parent, std::unique_ptr<TShellFolder> folder) {
    auto node = std::make_unique<TTreeNode>();
    node->m_folder = std::move(folder);
    node->m_parent = parent;
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent ? parent->m_item : TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN | TVIF_PARAM;
    insert.item.pszText = LPSTR_TEXTCALLBACKW;
    insert.item.iImage = I_IMAGECALLBACK;
    insert.item.iSelectedImage = I_IMAGECALLBACK;
    insert.item.cChildren = I_CHILDRENCALLBACK;
    insert.item.lParam = reinterpret_cast<LPARAM>(node.get());
    node->m_item = TreeView_InsertItem(Handle(), &insert);
    if (!node->m_item) throw Exception(L"The folder tree could not add a node.");
    TTreeNode* raw = node.get();
    m_nodes.push_back(std::move(node));
    if (parent) parent->m_children.push_back(raw);
    return raw;
}

// The node's folders as the shell has them now, in its order.
std::vector<std::unique_ptr<TShellFolder>> TCustomShellTreeView::ReadChildFolders(TTreeNode* node) {
    ChildFolderReader reader(*node->m_folder, Handle(), (m_objectTypes & otHidden) != 0);
    reader.Step(kNoDeadline);
    return FoldersRead(node, reader);
}

// What the reader found, as the node's folders. Those that the shell names by a cut path are left out,
// and the first of them is told.
std::vector<std::unique_ptr<TShellFolder>> TCustomShellTreeView::FoldersRead(TTreeNode* node,
                                                                             ChildFolderReader& reader) {
    // The file system's listing leaves them out itself; the shell's enumerator does not.
    const bool check = !reader.ListedFileSystem() && !node->m_folder->AbsoluteID().IsDesktop() &&
                       node->m_folder->IsFileSystem();
    const std::wstring parentPath = check ? node->m_folder->PathName() : std::wstring();
    std::wstring leftOut;
    HRESULT why = reader.Skipped(leftOut);
    std::vector<std::unique_ptr<TShellFolder>> folders;
    std::vector<ChildPidl> children = reader.TakeFolders();
    folders.reserve(children.size());
    for (ChildPidl& child : children) {
        std::unique_ptr<TShellFolder> childFolder = node->m_folder->Child(child.get());
        if (check) {
            std::wstring cut = CutPath(parentPath, *childFolder);
            if (!cut.empty()) {
                if (SUCCEEDED(why)) {
                    why = HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
                    leftOut = cut;
                }
                continue;
            }
        }
        folders.push_back(std::move(childFolder));
    }
    if (FAILED(why))
        TellBrowsingProblem(node->m_folder->AbsoluteID(),
                            EOSError(why, L"Listing the entry", leftOut).Message());
    return folders;
}

void TCustomShellTreeView::ShowHasChildren(TTreeNode* node) {
    node->m_hasChildren = node->m_children.empty() ? 0 : 1;
    TVITEMW item{};
    item.mask = TVIF_CHILDREN | TVIF_HANDLE;
    item.hItem = node->m_item;
    item.cChildren = node->m_hasChildren;
    TreeView_SetItem(Handle(), &item);
}

void TCustomShellTreeView::LoadChildren(TTreeNode* node) {
    if (node->m_loaded) return;
    if (NodeReading* reading = ReadingOf(node)) return FinishReading(*reading);
    // A folder that cannot be read now (a drive not ready, say) is read again the next time it is asked.
    node->m_loaded = true;
    std::vector<std::unique_ptr<TShellFolder>> folders;
    try {
        folders = ReadChildFolders(node);
    } catch (...) {
        node->m_loaded = false;
        throw;
    }
    node->m_stale = false;
    SendMessageW(Handle(), WM_SETREDRAW, FALSE, 0);
    for (std::unique_ptr<TShellFolder>& folder : folders) AddNode(node, std::move(folder));
    SendMessageW(Handle(), WM_SETREDRAW, TRUE, 0);
    ShowHasChildren(node);
}

TCustomShellTreeView::NodeReading* TCustomShellTreeView::ReadingOf(TTreeNode* node) const {
    for (const std::unique_ptr<NodeReading>& reading : m_readings)
        if (reading->node == node) return reading.get();
    return nullptr;
}

// A node the user opens reads its folders within the message that opens it, as long as that takes
// OpenNodeWithinMs; a bigger folder goes on a slice at a time, and the node opens once all are in. True
// when the node opens now.
bool TCustomShellTreeView::OpenNode(TTreeNode* node) {
    if (node->m_loaded) {
        if (node->m_stale) RereadChildren(node);
        return true;
    }
    if (ReadingOf(node)) return false; // it opens when all are in
    const double deadline = SliceClockMs() + OpenNodeWithinMs;
    auto reading = std::make_unique<NodeReading>(node, Handle(), (m_objectTypes & otHidden) != 0);
    // Read once, even when reading asks the user something and the tree is asked to open it again.
    node->m_loaded = true;
    bool read = false;
    try {
        read = reading->reader.Step(deadline);
    } catch (...) {
        node->m_loaded = false;
        throw;
    }
    node->m_loaded = false;
    if (read) {
        reading->TakeWhatWasRead(*this);
        if (AddReadFolders(*reading, deadline)) return true;
    }
    reading->sliced = true;
    m_readings.push_back(std::move(reading));
    if (m_readings.size() == 1) m_pump.Schedule(Handle());
    return false;
}

// Adds the folders read as nodes until the deadline; true once all are in and the node counts as read.
// The node stays closed meanwhile: Wine's tree lays itself out again for every node added to an open one
// (8 ms each, with 10,000 nodes), and once for them all when a node opens.
bool TCustomShellTreeView::AddReadFolders(NodeReading& reading, double deadline) {
    TTreeNode* node = reading.node;
    // Drawing is held off only for a node read at once: held off and let go again in every slice, it
    // costs Wine's tree a layout of all the nodes added so far each time.
    if (!reading.sliced) SendMessageW(Handle(), WM_SETREDRAW, FALSE, 0);
    while (reading.added < reading.folders.size()) {
        TTreeNode* added = AddNode(node, std::move(reading.folders[reading.added++]));
        // Opening the node asks every node's name in one message: a big folder's names come from their
        // entries (10,000 names asked of Wine's shell take half a second), as the shell names a
        // folder that is not customized.
        const size_t index = reading.added - 1;
        if (reading.sliced && index < reading.names.size() && !reading.names[index].empty()) {
            added->m_text = std::move(reading.names[index]);
            added->m_haveText = true;
        }
        if (reading.added % 16 == 0 && SliceClockMs() >= deadline) break;
    }
    if (!reading.sliced) SendMessageW(Handle(), WM_SETREDRAW, TRUE, 0);
    if (reading.added < reading.folders.size()) return false;
    node->m_loaded = true;
    node->m_stale = false;
    ShowHasChildren(node);
    return true;
}

// The node is needed now, read whole (the path to a folder passes through it, say).
void TCustomShellTreeView::FinishReading(NodeReading& reading) {
    try {
        if (!reading.read) {
            reading.reader.Step(kNoDeadline);
            reading.TakeWhatWasRead(*this);
        }
        AddReadFolders(reading, kNoDeadline);
    } catch (...) {
        DropReadings(reading.node);
        throw;
    }
    DropReadings(reading.node);
}

void TCustomShellTreeView::ReadSlice() {
    const double deadline = SliceClockMs() + kReadSliceMs;
    while (!m_readings.empty()) {
        NodeReading& reading = *m_readings.front();
        TTreeNode* node = reading.node;
        bool done = false;
        try {
            if (!reading.read) {
                if (!reading.reader.Step(deadline)) break;
                reading.TakeWhatWasRead(*this);
            }
            done = AddReadFolders(reading, deadline);
        } catch (...) {
            // The node stays as it was, closed, and is read again when next opened.
            m_readings.erase(m_readings.begin());
            for (TTreeNode* child : std::vector<TTreeNode*>(node->m_children)) RemoveNode(child);
            if (!m_readings.empty()) m_pump.Schedule(Handle());
            throw;
        }
        if (!done) break;
        m_readings.erase(m_readings.begin());
        // Opened, as the user asked, with the names just read. The tree scrolls to show what it opens;
        // when the user has gone to another node meanwhile, it stays where the user is.
        HTREEITEM top = TreeView_GetFirstVisible(Handle());
        m_openingRead = node;
        TreeView_Expand(Handle(), node->m_item, TVE_EXPAND);
        m_openingRead = nullptr;
        if (Selected() != node && top) TreeView_Select(Handle(), top, TVGN_FIRSTVISIBLE);
        if (SliceClockMs() >= deadline) break;
    }
    if (!m_readings.empty()) m_pump.Schedule(Handle());
}

// The readings of a node, and of the nodes below it, end: the node is gone or names another folder now.
void TCustomShellTreeView::DropReadings(TTreeNode* under) {
    std::erase_if(m_readings, [under](const std::unique_ptr<NodeReading>& reading) {
        for (TTreeNode* node = reading->node; node; node = node->m_parent)
            if (node == under) return true;
        return false;
    });
}

// Read again, a node keeps the nodes of the folders still there as they are (open, selected, with their
// own children), gets nodes for new folders, and loses those of folders gone. Both lists are put in the
// folder's order (a node renamed may stand out of it), so one pass matches them.
void TCustomShellTreeView::RereadChildren(TTreeNode* node) {
    if (!node->m_loaded) return; // read when it is first needed
    std::vector<std::unique_ptr<TShellFolder>> now = ReadChildFolders(node);
    node->m_stale = false;
    IShellFolder* parent = node->m_folder->ShellFolder();
    auto order = [parent](TTreeNode* a, TTreeNode* b) {
        return CompareItems(parent, a->m_folder->RelativeID(), b->m_folder->RelativeID()) < 0;
    };
    std::vector<TTreeNode*> before = node->m_children;
    bool moved = !std::is_sorted(before.begin(), before.end(), order);
    if (moved) std::stable_sort(before.begin(), before.end(), order);
    std::vector<TTreeNode*> gone;
    node->m_children.clear();
    SendMessageW(Handle(), WM_SETREDRAW, FALSE, 0);
    size_t old = 0;
    for (std::unique_ptr<TShellFolder>& folder : now) {
        int compared = 1;
        while (old < before.size() && (compared = CompareItems(parent, before[old]->m_folder->RelativeID(),
                                                               folder->RelativeID())) < 0)
            gone.push_back(before[old++]);
        if (old < before.size() && compared == 0 &&
            before[old]->m_folder->AbsoluteID().Equals(folder->AbsoluteID())) {
            TTreeNode* kept = before[old++];
            node->m_children.push_back(kept);
            MarkStale(kept);
            continue;
        }
        if (old < before.size() && compared == 0) gone.push_back(before[old++]);
        AddNode(node, std::move(folder));
        moved = true;
    }
    while (old < before.size()) gone.push_back(before[old++]);
    for (TTreeNode* child : gone) RemoveNode(child);
    if (moved) {
        // New nodes were added last, and a renamed one may stand out of place.
        TVSORTCB sort{};
        sort.hParent = node->m_item;
        sort.lParam = reinterpret_cast<LPARAM>(parent);
        sort.lpfnCompare = [](LPARAM a, LPARAM b, LPARAM folder) -> int {
            return CompareItems(reinterpret_cast<IShellFolder*>(folder),
                                reinterpret_cast<TTreeNode*>(a)->m_folder->RelativeID(),
                                reinterpret_cast<TTreeNode*>(b)->m_folder->RelativeID());
        };
        TreeView_SortChildrenCB(Handle(), &sort, 0);
    }
    SendMessageW(Handle(), WM_SETREDRAW, TRUE, 0);
    ShowHasChildren(node);
}

// A node kept whose own children were read is read again when it is next opened or passed through;
// one never read may have come to hold folders since it was drawn without a button.
void TCustomShellTreeView::MarkStale(TTreeNode* node) {
    node->m_haveText = false;
    if (node->m_loaded) {
        if (!IsExpanded(node)) node->m_stale = true;
        return;
    }
    node->m_hasChildren = -1;
    TVITEMW item{};
    item.mask = TVIF_CHILDREN | TVIF_HANDLE;
    item.hItem = node->m_item;
    item.cChildren = I_CHILDRENCALLBACK;
    TreeView_SetItem(Handle(), &item);
}

void TCustomShellTreeView::RemoveNode(TTreeNode* node) {
    DropReadings(node);
    // The folder shown is gone: the panes move to the folder that held it.
    for (TTreeNode* selected = Selected(); selected; selected = selected->m_parent) {
        if (selected == node) {
            TreeView_SelectItem(Handle(), node->m_parent->m_item);
            break;
        }
    }
    std::vector<TTreeNode*> doomed{node};
    for (size_t i = 0; i < doomed.size(); ++i)
        doomed.insert(doomed.end(), doomed[i]->m_children.begin(), doomed[i]->m_children.end());
    TreeView_DeleteItem(Handle(), node->m_item);
    if (node->m_parent) std::erase(node->m_parent->m_children, node);
    std::sort(doomed.begin(), doomed.end());
    std::erase_if(m_nodes, [&](const std::unique_ptr<TTreeNode>& owned) {
        return std::binary_search(doomed.begin(), doomed.end(), owned.get());
    });
}

void TCustomShellTreeView::RereadOpenNodes() {
    if (!m_root) return;
    std::vector<TTreeNode*> open{m_root};
    for (size_t i = 0; i < open.size(); ++i) {
        TTreeNode* node = open[i];
        RereadChildren(node);
        for (TTreeNode* child : node->m_children)
            if (child->m_loaded && IsExpanded(child)) open.push_back(child);
    }
}

void TCustomShellTreeView::RereadAll() {
    RereadOpenNodes();
    for (ShellFolderListener* listener : std::vector<ShellFolderListener*>(m_listeners))
        listener->Reread({}, true);
}

void TCustomShellTreeView::Reread(const std::vector<AbsolutePidl>& folders) {
    if (HandleAllocated()) {
        // A node read again may take others with it (a folder gone): each is looked for in turn.
        for (const AbsolutePidl& folder : folders) {
            TTreeNode* node = NodeOf(folder);
            if (!node) continue;
            if (node->m_loaded) RereadChildren(node);
            else MarkStale(node);
        }
    }
    for (ShellFolderListener* listener : std::vector<ShellFolderListener*>(m_listeners))
        listener->Reread(folders, false);
}

TTreeNode* TCustomShellTreeView::NodeOf(const AbsolutePidl& folder) const {
    TTreeNode* node = m_root;
    const int depth = folder.Depth();
    for (int level = 0; node && level < depth; ++level) {
        if (!node->m_loaded) return nullptr; // nothing below it is shown
        AbsolutePidl wanted = folder.Prefix(level + 1);
        TTreeNode* match = nullptr;
        for (TTreeNode* child : node->m_children)
            if (child->m_folder->AbsoluteID().Equals(wanted)) {
                match = child;
                break;
            }
        node = match;
    }
    return node;
}

// Under Wine, the shell names a folder whose path passes MAX_PATH by that path cut short: its node would
// show one folder and open another. Gives the whole path of such a folder, or nothing.
std::wstring TCustomShellTreeView::CutPath(const std::wstring& parentPath, const TShellFolder& folder) {
    try {
        std::wstring name =
            NameOf(folder.ParentShellFolder(), folder.RelativeID(), SHGDN_INFOLDER | SHGDN_FORPARSING);
        if (!PathPastLimit(parentPath, name)) return {};
        std::wstring whole = JoinPath(parentPath, name);
        return folder.PathName() == whole ? std::wstring() : whole;
    } catch (const Exception&) {
        return {}; // a name that cannot be read is the node's to tell, when it is shown
    }
}

bool TCustomShellTreeView::IsExpanded(TTreeNode* node) const {
    return (TreeView_GetItemState(Handle(), node->m_item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
}

// A node opened anew: its folders' names are read again, and a failing one is told again.
void TCustomShellTreeView::Reopening(TTreeNode* node) {
    node->m_childNameFailureShown = false;
    for (TTreeNode* child : node->m_children) child->m_haveText = false;
}

void TCustomShellTreeView::ExpandNode(TTreeNode* node) {
    LoadChildren(node);
    // Expanding an open node again still costs Wine's tree a full layout and redraw.
    if (IsExpanded(node)) return;
    // The tree tells of a node opened by a call only the first time.
    Reopening(node);
    TreeView_Expand(Handle(), node->m_item, TVE_EXPAND);
}

TTreeNode* TCustomShellTreeView::NodeFromItem(HTREEITEM item) const {
    if (!item || !HandleAllocated()) return nullptr;
    TVITEMW data{};
    data.mask = TVIF_PARAM | TVIF_HANDLE;
    data.hItem = item;
    if (!TreeView_GetItem(Handle(), &data)) return nullptr;
    return reinterpret_cast<TTreeNode*>(data.lParam);
}

TTreeNode* TCustomShellTreeView::Selected() const {
    if (!HandleAllocated()) return nullptr;
    return NodeFromItem(TreeView_GetSelection(Handle()));
}

TShellFolder* TCustomShellTreeView::SelectedFolder() const {
    TTreeNode* node = Selected();
    return node ? node->Data() : nullptr;
}

TTreeNode* TCustomShellTreeView::ChildShowing(TTreeNode* node, PCUITEMID_CHILD id,
                                              const AbsolutePidl& wanted) {
    IShellFolder* folder = node->m_folder->ShellFolder();
    for (TTreeNode* child : node->m_children) {
        // CompareIDs orders by name, and two items may share one (under Wine, two non-ASCII names of one
        // length do): the full lists decide.
        if (CompareItems(folder, id, child->m_folder->RelativeID()) == 0 &&
            child->m_folder->AbsoluteID().Equals(wanted))
            return child;
    }
    return nullptr;
}

bool TCustomShellTreeView::SelectFolder(const AbsolutePidl& target) {
    HandleNeeded();
    TTreeNode* node = m_root;
    int depth = target.Depth();
    for (int level = 0; node && level < depth; ++level) {
        LoadChildren(node);
        if (node->m_stale) RereadChildren(node);
        ChildPidl id = target.ItemAt(level);
        AbsolutePidl wanted = target.Prefix(level + 1);
        TTreeNode* match = ChildShowing(node, id.get(), wanted);
        // The node's folders were read before this one was made: they are read again before the tree
        // gives up.
        if (!match) {
            RereadChildren(node);
            match = ChildShowing(node, id.get(), wanted);
        }
        node = match;
    }
    if (node) {
        for (TTreeNode* up = node->m_parent; up; up = up->m_parent) ExpandNode(up);
        // The folder selected already is announced again, so that a pane whose listing failed tries anew.
        if (Selected() != node) TreeView_SelectItem(Handle(), node->m_item);
        else TellPanes(*node->m_folder);
        TreeView_EnsureVisible(Handle(), node->m_item);
        return true;
    }
    // No node shows this folder (it is hidden, say): the other panes show it, the tree selects nothing.
    std::unique_ptr<TShellFolder> folder = TShellFolder::FromPidl(target);
    TellPanes(*folder);
    m_changeSeen = false;
    if (Selected()) TreeView_SelectItem(Handle(), nullptr);
    if (!m_changeSeen) Change(nullptr);
    return false;
}

namespace {
const size_t kHistoryLength = 100;

} // namespace

void TCustomShellTreeView::Record(const AbsolutePidl& folder) {
    if (m_movingInHistory) return;
    if (!m_history.empty() && m_history[m_historyIndex].Equals(folder)) return;
    if (!m_history.empty()) m_history.resize(m_historyIndex + 1);
    m_history.push_back(folder);
    if (m_history.size() > kHistoryLength) m_history.erase(m_history.begin());
    m_historyIndex = m_history.size() - 1;
}

bool TCustomShellTreeView::MoveInHistory(int step) {
    std::wstring gone;
    size_t at = m_historyIndex;
    for (;;) {
        if (step < 0 ? at == 0 : at + 1 >= m_history.size()) {
            if (!gone.empty()) throw Exception(L"The folder \"" + gone + L"\" is no longer there.");
            return false;
        }
        at = step < 0 ? at - 1 : at + 1;
        if (ItemStillThere(m_history[at])) break;
        if (gone.empty()) {
            try {
                gone = TShellFolder::FromPidl(m_history[at])->PathName();
            } catch (const Exception&) {
                gone = L"?";
            }
        }
        // Skipped from now on: it is dropped, and what came after it moves one place down.
        m_history.erase(m_history.begin() + std::ptrdiff_t(at));
        if (m_historyIndex > at) --m_historyIndex;
        if (step < 0) continue;
        --at;
    }
    m_historyIndex = at;
    AbsolutePidl place = m_history[at];
    m_movingInHistory = true;
    try {
        SelectFolder(place);
    } catch (...) {
        m_movingInHistory = false;
        throw;
    }
    m_movingInHistory = false;
    if (!gone.empty()) throw Exception(L"The folder \"" + gone + L"\" is no longer there; it was skipped.");
    return true;
}

bool TCustomShellTreeView::GoUp() {
    AbsolutePidl here;
    if (TShellFolder* selected = SelectedFolder()) here = selected->AbsoluteID();
    else if (!m_history.empty()) here = m_history[m_historyIndex];
    if (here.IsDesktop()) return false;
    SelectFolder(here.Parent());
    return true;
}

bool TCustomShellTreeView::NavigationShortcut(const MSG& message, bool editingText) {
    const bool alt = message.message == WM_SYSKEYDOWN && (message.lParam & (1 << 29));
    switch (message.message) {
    case WM_KEYDOWN:
        if (message.wParam == VK_BACK && !editingText && GetKeyState(VK_CONTROL) >= 0 &&
            GetKeyState(VK_SHIFT) >= 0) {
            GoUp();
            return true;
        }
        if (message.wParam == VK_BROWSER_BACK) return GoBack(), true;
        if (message.wParam == VK_BROWSER_FORWARD) return GoForward(), true;
        return false;
    case WM_SYSKEYDOWN:
        if (!alt) return false;
        if (message.wParam == VK_UP) return GoUp(), true;
        if (message.wParam == VK_LEFT) return GoBack(), true;
        if (message.wParam == VK_RIGHT) return GoForward(), true;
        return false;
    case WM_XBUTTONUP:
        if (GET_XBUTTON_WPARAM(message.wParam) == XBUTTON1) return GoBack(), true;
        if (GET_XBUTTON_WPARAM(message.wParam) == XBUTTON2) return GoForward(), true;
        return false;
    default:
        return false;
    }
}

void TCustomShellTreeView::TellPanes(const TShellFolder& folder) {
    Record(folder.AbsoluteID());
    m_problemsToldFor.clear();
    m_notice.Hide();
    for (ShellFolderListener* listener : std::vector<ShellFolderListener*>(m_listeners))
        listener->FolderSelected(folder);
}

void TCustomShellTreeView::TellBrowsingProblem(const AbsolutePidl& folder, const std::wstring& message) {
    std::string key = folder.Key();
    if (std::find(m_problemsToldFor.begin(), m_problemsToldFor.end(), key) != m_problemsToldFor.end()) return;
    m_problemsToldFor.push_back(std::move(key));
    bool shown = false;
    for (ShellFolderListener* listener : std::vector<ShellFolderListener*>(m_listeners))
        shown = listener->ShowNotice(message) || shown;
    if (!shown && HandleAllocated()) m_notice.Show(Handle(), kBrowsingProblemTitle, message, CurrentPPI());
}

void TCustomShellTreeView::Change(TTreeNode* node) {
    m_changeSeen = true;
    if (OnChange) OnChange(this, node);
}

void TCustomShellTreeView::FillDisplayInfo(TVITEMW& item) {
    auto* node = reinterpret_cast<TTreeNode*>(item.lParam);
    if (!node) return;
    if (item.mask & TVIF_TEXT) {
        const std::wstring& text = node->Text();
        lstrcpynW(item.pszText, text.c_str(), item.cchTextMax);
        // Told once for the folder the node is in: all its names may fail, and the tree redraws often.
        bool& shown = node->m_parent ? node->m_parent->m_childNameFailureShown : m_rootNameFailureShown;
        if (node->m_textFailure && !std::exchange(shown, true)) {
            try {
                std::rethrow_exception(node->m_textFailure);
            } catch (...) {
                TellBrowsingProblem(node->m_parent ? node->m_parent->m_folder->AbsoluteID()
                                                   : AbsolutePidl::Desktop(),
                                    CurrentExceptionMessage());
            }
        }
    }
    if (item.mask & (TVIF_IMAGE | TVIF_SELECTEDIMAGE)) {
        if (node->m_image < 0) {
            node->m_image = ItemIconIndex(node->m_folder->ParentShellFolder(), node->m_folder->RelativeID(),
                                          &node->m_openImage);
            if (node->m_image < 0) node->m_image = node->m_openImage = 0;
        }
        item.iImage = node->m_image;
        item.iSelectedImage = node->m_openImage;
    }
    if (item.mask & TVIF_CHILDREN) {
        if (node->m_hasChildren < 0) node->m_hasChildren = node->m_folder->HasSubFolder() ? 1 : 0;
        item.cChildren = node->m_hasChildren;
    }
}

bool TCustomShellTreeView::Notify(NMHDR& header, LRESULT& result) {
    switch (header.code) {
    case TVN_GETDISPINFOW:
        FillDisplayInfo(reinterpret_cast<NMTVDISPINFOW&>(header).item);
        return true;
    case TVN_ITEMEXPANDINGW: {
        auto& info = reinterpret_cast<NMTREEVIEWW&>(header);
        if (info.action & TVE_EXPAND) {
            if (auto* node = reinterpret_cast<TTreeNode*>(info.itemNew.lParam)) {
                if (!IsExpanded(node) && node != m_openingRead) Reopening(node);
                result = OpenNode(node) ? FALSE : TRUE;
                return true;
            }
        }
        result = FALSE;
        return true;
    }
    case TVN_SELCHANGINGW: {
        // The combo box and the list move before the selection does, so OnChange sees all three agree.
        auto& info = reinterpret_cast<NMTREEVIEWW&>(header);
        if (auto* node = reinterpret_cast<TTreeNode*>(info.itemNew.lParam)) TellPanes(*node->m_folder);
        result = FALSE;
        return true;
    }
    case TVN_BEGINLABELEDITW:
        result =
            BeginRename(reinterpret_cast<TTreeNode*>(reinterpret_cast<NMTVDISPINFOW&>(header).item.lParam))
                ? FALSE
                : TRUE;
        return true;
    case TVN_ENDLABELEDITW: {
        const TVITEMW& item = reinterpret_cast<NMTVDISPINFOW&>(header).item;
        result = FALSE; // the node's text comes from its folder
        EndRename(reinterpret_cast<TTreeNode*>(item.lParam), item.pszText);
        return true;
    }
    case TVN_SELCHANGEDW:
        Change(reinterpret_cast<TTreeNode*>(reinterpret_cast<NMTREEVIEWW&>(header).itemNew.lParam));
        return true;
    case TVN_BEGINDRAGW:
        m_dragDrop.BeginDrag(reinterpret_cast<NMTREEVIEWW&>(header).itemNew.hItem);
        return true;
    case NM_RCLICK: {
        DWORD where = GetMessagePos();
        POINT screen{GET_X_LPARAM(where), GET_Y_LPARAM(where)};
        TVHITTESTINFO hit{};
        hit.pt = screen;
        ScreenToClient(Handle(), &hit.pt);
        TTreeNode* node = NodeFromItem(TreeView_HitTest(Handle(), &hit));
        if (!node || !(hit.flags & TVHT_ONITEM)) {
            result = 0;
            return false;
        }
        if (RightClickSelect) TreeView_SelectItem(Handle(), node->m_item);
        if (AutoContextMenus) ShowContextMenu(node, screen);
        result = TRUE;
        return true;
    }
    default:
        return false;
    }
}

void TCustomShellTreeView::ShowContextMenu(TTreeNode* node, POINT screen) {
    if (node->Data()->AbsoluteID().IsDesktop()) return; // the desktop has no parent to ask for a menu
    TShellFolder* folder = node->Data();
    m_commands.ShowMenu({com_ptr<IShellFolder>::share(folder->ParentShellFolder()),
                         {ChildPidl::CloneOf(folder->RelativeID())}},
                        screen);
}

// A command changes the folder it ran in and the folder it ran on: the node shown, the folder it is in,
// and the target, if any. (The whole tree read again at that moment lost, under Wine, the key pressed
// next after a dialog.)
std::vector<AbsolutePidl> TCustomShellTreeView::CommandFolders(const AbsolutePidl& target) const {
    std::vector<AbsolutePidl> folders;
    if (TTreeNode* shown = Selected()) {
        if (shown->m_parent) folders.push_back(shown->m_parent->m_folder->AbsoluteID());
        folders.push_back(shown->m_folder->AbsoluteID());
    }
    if (target && std::none_of(folders.begin(), folders.end(),
                               [&](const AbsolutePidl& folder) { return folder.Equals(target); }))
        folders.push_back(target);
    return folders;
}

bool TCustomShellTreeView::HandleShortcut(const MSG& message) {
    // A name being edited in place takes its own keys, Backspace included.
    const bool editing = message.hwnd != Handle();
    if (NavigationShortcut(message, editing)) return true;
    return !editing && m_commands.Shortcut(message);
}

// Held apart from the node: a command's dialogs run a message loop.
CommandItems TCustomShellTreeView::SelectedItems() {
    TShellFolder* folder = Selected()->Data();
    if (folder->AbsoluteID().IsDesktop()) return {};
    return {com_ptr<IShellFolder>::share(folder->ParentShellFolder()),
            {ChildPidl::CloneOf(folder->RelativeID())}};
}

// Into the folder of the node that has the focus, which is read again with the others.
com_ptr<IShellFolder> TCustomShellTreeView::PasteFolder(AbsolutePidl& target) {
    TShellFolder* folder = Selected()->Data();
    target = folder->AbsoluteID();
    return com_ptr<IShellFolder>::share(folder->ShellFolder());
}

void TCustomShellTreeView::CommandDone(const AbsolutePidl& target) { Reread(CommandFolders(target)); }

// ---- renaming in place ----

void TCustomShellTreeView::StartRename() {
    TTreeNode* node = Selected();
    if (!node) return;
    ::SetFocus(Handle());
    TreeView_EditLabel(Handle(), node->m_item);
}

bool TCustomShellTreeView::BeginRename(TTreeNode* node) {
    if (!node || node->m_folder->AbsoluteID().IsDesktop()) return false;
    TShellFolder* folder = node->Data();
    return m_commands.BeginRename(TreeView_GetEditControl(Handle()), folder->ParentShellFolder(),
                                  folder->RelativeID(), folder->IsFileSystem(), false, false);
}

void TCustomShellTreeView::EndRename(TTreeNode* node, const wchar_t* text) {
    if (!node || !text || !node->m_parent) return; // Esc
    TShellFolder* folder = node->Data();
    TShellFolder* above = node->m_parent->Data();
    const bool fileSystem =
        folder->IsFileSystem() && !above->AbsoluteID().IsDesktop() && above->IsFileSystem();
    m_commands.EndRename(folder->ParentShellFolder(), ChildPidl::CloneOf(folder->RelativeID()),
                         folder->IsFileSystem(), text, fileSystem ? above->PathName() : std::wstring(),
                         [&](ChildPidl renamed) { Renamed(node, std::move(renamed)); });
}

// The node names the folder by its new name; the nodes below it named it by its old path, and are read
// anew when needed. When the folder is shown, the panes follow it to its new name.
void TCustomShellTreeView::Renamed(TTreeNode* node, ChildPidl renamed) {
    DropReadings(node);
    node->m_folder = node->m_parent->m_folder->Child(renamed.get());
    node->m_haveText = false;
    node->m_image = node->m_openImage = -1;
    for (TTreeNode* child : std::vector<TTreeNode*>(node->m_children)) RemoveNode(child);
    node->m_loaded = false;
    node->m_stale = false;
    TreeView_Expand(Handle(), node->m_item, TVE_COLLAPSE | TVE_COLLAPSERESET);
    MarkStale(node);
    TVITEMW item{};
    item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE;
    item.hItem = node->m_item;
    item.pszText = LPSTR_TEXTCALLBACKW;
    item.iImage = item.iSelectedImage = I_IMAGECALLBACK;
    TreeView_SetItem(Handle(), &item);
    if (Selected() == node) {
        TellPanes(*node->m_folder);
        Change(node);
    }
}

LRESULT TCustomShellTreeView::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (m_commands.HandleMenuMessage(message, wParam, lParam, result)) return result;
    if (message == WM_DESTROY) m_dragDrop.Revoke();
    WPARAM tag = 0;
    if (m_pump.Take(Handle(), message, wParam, tag)) {
        ReadSlice();
        return 0;
    }
    switch (message) {
    case WM_TIMER:
        if (m_dragDrop.TimerFired(wParam)) return 0;
        break;
    case WM_SETCURSOR:
        if (ShowBusyCursor(!m_readings.empty(), lParam)) return TRUE;
        break;
    default:
        break;
    }
    if (message == WM_CONTEXTMENU && AutoContextMenus) {
        // From the keyboard (the menu key, Shift+F10): the menu of the selected node, below it.
        if (lParam == -1) {
            if (TTreeNode* node = Selected()) {
                RECT r{};
                TreeView_GetItemRect(Handle(), node->m_item, &r, TRUE);
                POINT screen{r.left, r.bottom};
                ClientToScreen(Handle(), &screen);
                ShowContextMenu(node, screen);
            }
            return 0;
        }
    }
    return TWinControl::WndProc(message, wParam, lParam);
}
