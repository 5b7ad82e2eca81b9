// The tree's nodes read: a node's folders read when it is opened (a big one a slice at a time), and read
// again, keeping the nodes of the folders still there.
#include "tree/shell_tree_view.h"

#include "core/file_system_path.h"
#include "error.h"
#include "reading/sliced_sort.h"
#include "tree/node_merge.h"
#include "tree/node_reading.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>

namespace {
// A slice of reading a big folder's folders; the window answers between slices.
const double kReadSliceMs = 8;
const double kNoDeadline = std::numeric_limits<double>::infinity();
// Up to this many nodes added to or removed from a node read again go in with the tree drawing.
const size_t kFewNodeChanges = 4;
} // namespace

// Drawing held off while nodes are added, changed or removed, and let go when the outermost hold ends:
// letting it go costs Wine's tree a pass over every node shown, asking each one's name (some 15 ms with
// 170 nodes shown), so a reading of many nodes (F5) holds it once for them all.
class TCustomShellTreeView::RedrawHold {
public:
    explicit RedrawHold(TCustomShellTreeView& tree) : m_tree(tree), m_window(tree.Handle()) {
        if (m_tree.m_redrawHolds++ == 0) SendMessageW(m_window, WM_SETREDRAW, FALSE, 0);
    }
    ~RedrawHold() {
        if (--m_tree.m_redrawHolds == 0) SendMessageW(m_window, WM_SETREDRAW, TRUE, 0);
    }
    RedrawHold(const RedrawHold&) = delete;
    RedrawHold& operator=(const RedrawHold&) = delete;

private:
    TCustomShellTreeView& m_tree;
    HWND m_window;
};

// The node's folders as the shell has them now, in its order.
std::vector<std::unique_ptr<TShellFolder>> TCustomShellTreeView::ReadChildFolders(TTreeNode* node) {
    ChildFolderReader reader(*node->Data(), Handle(), (m_objectTypes & otHidden) != 0);
    reader.Step(kNoDeadline);
    return FoldersRead(node, reader);
}

// What the reader found, as the node's folders. Those that the shell names by a cut path are left out,
// and the first of them is told.
std::vector<std::unique_ptr<TShellFolder>> TCustomShellTreeView::FoldersRead(TTreeNode* node,
                                                                             ChildFolderReader& reader) {
    // The file system's listing leaves them out itself; the shell's enumerator does not.
    const bool check =
        !reader.ListedFileSystem() && !node->Data()->AbsoluteID().IsDesktop() && node->Data()->IsFileSystem();
    const std::wstring parentPath = check ? node->Data()->PathName() : std::wstring();
    std::wstring leftOut;
    HRESULT why = reader.Skipped(leftOut);
    std::vector<std::unique_ptr<TShellFolder>> folders;
    std::vector<ChildPidl> children = reader.TakeFolders();
    folders.reserve(children.size());
    for (ChildPidl& child : children) {
        std::unique_ptr<TShellFolder> childFolder = node->Data()->Child(child.get());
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
        TellBrowsingProblem(node->Data()->AbsoluteID(),
                            EOSError(why, L"Listing the entry", leftOut).Message());
    return folders;
}

void TCustomShellTreeView::LoadChildren(TTreeNode* node) {
    if (node->loaded) return;
    if (NodeReading* reading = ReadingOf(node)) return FinishReading(*reading);
    // Read as a node the user opens is, with the names its listing gives, in one go.
    NodeReading reading(node, Handle(), (m_objectTypes & otHidden) != 0, m_keptFolders);
    // A folder that cannot be read now (a drive not ready, say) is read again the next time it is asked.
    node->loaded = true;
    try {
        reading.reader.Step(kNoDeadline);
        reading.TakeWhatWasRead(*this);
    } catch (...) {
        node->loaded = false;
        throw;
    }
    AddReadFolders(reading, kNoDeadline);
}

TCustomShellTreeView::NodeReading* TCustomShellTreeView::ReadingOf(TTreeNode* node) const {
    for (const std::unique_ptr<NodeReading>& reading : m_readings)
        if (reading->node == node) return reading.get();
    return nullptr;
}

// A node the user opens reads its folders within the message that opens it, as long as that takes
// withinMs; a bigger folder goes on a slice at a time, and the node opens once all are in. True when the
// node opens now.
bool TCustomShellTreeView::OpenNode(TTreeNode* node, double withinMs) {
    if (node->loaded) {
        if (node->stale) RereadChildren(node);
        return true;
    }
    if (ReadingOf(node)) return false; // it opens when all are in
    const double deadline = SliceClockMs() + withinMs;
    auto reading =
        std::make_unique<NodeReading>(node, Handle(), (m_objectTypes & otHidden) != 0, m_keptFolders);
    // Read once, even when reading asks the user something and the tree is asked to open it again.
    node->loaded = true;
    bool read = false;
    try {
        read = reading->reader.Step(deadline);
    } catch (...) {
        node->loaded = false;
        throw;
    }
    node->loaded = false;
    if (read) {
        reading->TakeWhatWasRead(*this);
        if (AddReadFolders(*reading, deadline)) return true;
    }
    reading->sliced = true;
    m_readings.push_back(std::move(reading));
    if (m_readings.size() == 1 && !m_rereading) m_pump.Schedule(Handle());
    return false;
}

// Adds the folders read as nodes until the deadline; true once all are in and the node counts as read.
// The node stays closed meanwhile: Wine's tree lays itself out again for every node added to an open one
// (8 ms each, with 10,000 nodes), and once for them all when a node opens.
bool TCustomShellTreeView::AddReadFolders(NodeReading& reading, double deadline) {
    TTreeNode* node = reading.node;
    // Drawing is held off only for a node read at once: held off and let go again in every slice, it
    // costs Wine's tree a layout of all the nodes added so far each time.
    std::optional<RedrawHold> hold;
    if (!reading.sliced) hold.emplace(*this);
    while (reading.added < reading.folders.size()) {
        TTreeNode* added = AddNode(node, std::move(reading.folders[reading.added++]));
        // Opening the node asks every node's name in one message: a big folder's names come from their
        // entries (10,000 names asked of Wine's shell take half a second), as the shell names a
        // folder that is not customized.
        const size_t index = reading.added - 1;
        if (index < reading.names.size() && !reading.names[index].empty()) {
            added->SetText(std::move(reading.names[index]));
        }
        if (reading.added % 16 == 0 && SliceClockMs() >= deadline) break;
    }
    hold.reset();
    if (reading.added < reading.folders.size()) return false;
    node->loaded = true;
    node->stale = false;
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
    // The work left goes on in the next slice, whatever this one throws.
    struct NextSlice {
        TCustomShellTreeView& tree;
        ~NextSlice() {
            if ((!tree.m_readings.empty() || tree.m_rereading || tree.m_selectionDue) &&
                tree.HandleAllocated())
                tree.m_pump.Schedule(tree.Handle());
        }
    } next{*this};
    if (std::exchange(m_selectionDue, false)) {
        if (m_pendingSelection) ResumeSelection();
        return;
    }
    ReadOpeningNodes(deadline);
    if (!m_rereading || SliceClockMs() >= deadline) return;
    bool done = false;
    try {
        done = RereadOpenNodes(deadline);
    } catch (...) {
        m_rereading.reset(); // as a node that cannot be read ends F5
        throw;
    }
    if (done) RereadDone();
}

// A slice of the nodes being read for their opening, the first first.
void TCustomShellTreeView::ReadOpeningNodes(double deadline) {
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
            for (TTreeNode* child : std::vector<TTreeNode*>(node->Children())) RemoveNode(child);
            if (m_readings.empty()) m_pendingSelection.reset(); // its way cannot be read
            throw;
        }
        if (!done) break;
        m_readings.erase(m_readings.begin());
        // Opened, as the user asked, with the names just read. The tree scrolls to show what it opens;
        // when the user has gone to another node meanwhile, it stays where the user is.
        HTREEITEM top = TreeView_GetFirstVisible(Handle());
        m_openingRead = node;
        TreeView_Expand(Handle(), ItemOf(node), TVE_EXPAND);
        m_openingRead = nullptr;
        if (Selected() != node && top) TreeView_Select(Handle(), top, TVGN_FIRSTVISIBLE);
        // The selection waiting for it goes on in a slice of its own: it opens the nodes on the way and
        // tells the panes, which costs as much again for a node among 10,000.
        if (m_pendingSelection) {
            m_selectionDue = true;
            break;
        }
        if (SliceClockMs() >= deadline) break;
    }
}

// The readings of a node, and of the nodes below it, end: the node is gone or names another folder now.
void TCustomShellTreeView::DropReadings(TTreeNode* under) {
    auto within = [under](TTreeNode* node) {
        for (; node; node = node->Parent())
            if (node == under) return true;
        return false;
    };
    const size_t before = m_readings.size();
    std::erase_if(m_readings,
                  [&](const std::unique_ptr<NodeReading>& reading) { return within(reading->node); });
    // A selection that waited for such a reading looks for its way again (read whole meanwhile, say).
    if (m_readings.size() < before && m_pendingSelection) SelectionDue();
    if (!m_rereading) return;
    for (TTreeNode*& waiting : m_rereading->waiting)
        if (within(waiting)) waiting = nullptr;
    if (within(m_rereading->node)) {
        m_rereading->node = nullptr;
        m_rereading->reader.reset();
    }
}

// Read again, a node keeps the nodes of the folders still there as they are (open, selected, with their
// own children), gets nodes for new folders, and loses those of folders gone. Both lists are put in the
// folder's order (a node renamed may stand out of it), so one pass matches them.
void TCustomShellTreeView::RereadChildren(TTreeNode* node) {
    LeaveRename();
    if (!node->loaded) return; // read when it is first needed
    MergeReread(node, ReadChildFolders(node));
}

// The node's folders, just read again, against its nodes.
void TCustomShellTreeView::MergeReread(TTreeNode* node, std::vector<std::unique_ptr<TShellFolder>> now) {
    LeaveRename();
    node->stale = false;
    IShellFolder* parent = node->Data()->ShellFolder();
    std::vector<const TShellFolder*> shown, read;
    for (TTreeNode* child : node->Children()) shown.push_back(child->Data());
    for (const std::unique_ptr<TShellFolder>& folder : now) read.push_back(folder.get());
    const NodeMerge merge = MergeNodes(
        shown, read,
        [parent](const TShellFolder* a, const TShellFolder* b) {
            return CompareItems(parent, a->RelativeID(), b->RelativeID());
        },
        [parent](const TShellFolder* a, const TShellFolder* b) {
            return SameChildItem(parent, a->RelativeID(), b->RelativeID());
        });
    TreeNodeStore::Merged merged = m_store.ApplyMerge(node, merge, std::move(now));
    // Drawing is held off only for more than a few nodes added or removed: letting it go costs Wine's
    // tree a pass over every node shown, asking each its name (155 ms with a node of 10,000 open), where
    // a node added or removed with drawing on costs one layout of them (some 20 ms).
    std::optional<RedrawHold> hold;
    if (merged.added.size() + merged.gone.size() > kFewNodeChanges || merge.outOfOrder) hold.emplace(*this);
    // New nodes go in at their places: sorting the window's children would ask the folder's order of
    // every pair it compares again (a second and more for 10,000 folders).
    HTREEITEM previous = TVI_FIRST;
    for (TTreeNode* child : node->Children()) {
        if (!ItemOf(child)) InsertItem(child, previous);
        if (HTREEITEM item = ItemOf(child)) previous = item;
    }
    // Without a hold, the kept nodes are drawn again all at once: a row invalidated at a time costs Wine
    // a server request each (10,000 of them for a big node open).
    for (TTreeNode* kept : merged.kept) MarkStale(kept, !hold);
    if (!hold && !merged.kept.empty()) InvalidateRect(Handle(), nullptr, TRUE);
    for (TTreeNode* gone : merged.gone) RemoveNode(gone);
    if (merge.outOfOrder) {
        // A renamed node stood out of place: the window's children are put in the store's order, which
        // is the folder's.
        std::unordered_map<LPARAM, size_t> places;
        for (TTreeNode* child : node->Children())
            places.emplace(reinterpret_cast<LPARAM>(child), places.size());
        TVSORTCB sort{};
        sort.hParent = ItemOf(node);
        sort.lParam = reinterpret_cast<LPARAM>(&places);
        sort.lpfnCompare = [](LPARAM a, LPARAM b, LPARAM placesOf) -> int {
            const auto& at = *reinterpret_cast<const std::unordered_map<LPARAM, size_t>*>(placesOf);
            const size_t x = at.at(a), y = at.at(b);
            return x < y ? -1 : x > y ? 1 : 0;
        };
        TreeView_SortChildrenCB(Handle(), &sort, 0);
    }
    ShowHasChildren(node);
}

// A node kept whose own children were read is read again when it is next opened or passed through;
// one never read may have come to hold folders since it was drawn without a button.
void TCustomShellTreeView::MarkStale(TTreeNode* node, bool drawnAgainLater) {
    node->ForgetText();
    if (node->loaded) {
        if (!IsExpanded(node)) node->stale = true;
        return;
    }
    node->hasChildren = -1;
    // An item that still asks for its button asks again whenever it is drawn. Telling it to ask anew
    // would cost Wine's tree a walk of every node shown for each such node (some 2 ms each, at every F5):
    // Wine keeps the last answer, so the same callback counts as a change. It is drawn again when the
    // hold on drawing ends (which redraws the whole tree), or now when there is none.
    if (!m_buttonsSet.erase(node)) {
        if (!m_redrawHolds && !drawnAgainLater) {
            RECT r{};
            if (TreeView_GetItemRect(Handle(), ItemOf(node), &r, FALSE)) InvalidateRect(Handle(), &r, TRUE);
        }
        return;
    }
    TVITEMW item{};
    item.mask = TVIF_CHILDREN | TVIF_HANDLE;
    item.hItem = ItemOf(node);
    item.cChildren = I_CHILDRENCALLBACK;
    TreeView_SetItem(Handle(), &item);
}

void TCustomShellTreeView::RemoveNode(TTreeNode* node) {
    LeaveRename();
    DropReadings(node);
    // The folder shown is gone: the panes move to the folder that held it.
    for (TTreeNode* selected = Selected(); selected; selected = selected->Parent()) {
        if (selected == node) {
            if (m_shownGone.empty()) {
                try {
                    m_shownGone = Selected()->Data()->PathName();
                } catch (const Exception&) {
                    m_shownGone = L"?";
                }
            }
            TreeView_SelectItem(Handle(), ItemOf(node->Parent()));
            break;
        }
    }
    // (A node whose item could not be added has none; a null item would delete every item.)
    if (HTREEITEM item = ItemOf(node)) TreeView_DeleteItem(Handle(), item);
    for (TTreeNode* doomed : m_store.Subtree(node)) {
        m_items.erase(doomed);
        m_buttonsSet.erase(doomed);
    }
    m_store.Remove(node);
}

// F5 reads the open nodes as the tree reads a big node it opens, a slice at a time: read whole in one
// message, the system folders open on the way to a folder took most of a second, and a node of 10,000
// folders several.
void TCustomShellTreeView::RereadEverything() {
    LeaveRename();
    m_shownGone.clear();
    if (!HandleAllocated() || !RootNode()) return RereadDone();
    const bool sliceDue = !m_readings.empty() || m_rereading;
    m_rereading = std::make_unique<OpenNodesRereading>();
    m_rereading->waiting.push_back(RootNode());
    if (!sliceDue) m_pump.Schedule(Handle());
}

// A slice of F5's reading; true once every open node is read again.
bool TCustomShellTreeView::RereadOpenNodes(double deadline) {
    OpenNodesRereading& rereading = *m_rereading;
    for (;;) {
        if (!rereading.node) {
            if (rereading.next == rereading.waiting.size()) return true;
            TTreeNode* node = rereading.waiting[rereading.next++];
            // One not read yet, or being read for its opening, is read as it is.
            if (!node || !node->loaded) continue;
            rereading.reader =
                std::make_unique<ChildFolderReader>(*node->Data(), Handle(), (m_objectTypes & otHidden) != 0);
            rereading.node = node;
        }
        if (!rereading.reader->Step(deadline)) return false;
        TTreeNode* node = std::exchange(rereading.node, nullptr);
        const std::unique_ptr<ChildFolderReader> reader = std::move(rereading.reader);
        MergeReread(node, FoldersRead(node, *reader));
        for (TTreeNode* child : node->Children())
            if (child->loaded && IsExpanded(child)) rereading.waiting.push_back(child);
        if (SliceClockMs() >= deadline) return false;
    }
}

// F5's open nodes all read again: every pane that follows the tree reads again what it shows. A folder
// shown that was gone moved the panes to the folder above it, which is told as any other move that finds
// it gone tells it.
void TCustomShellTreeView::RereadDone() {
    m_rereading.reset();
    m_navigator.RereadAllDone();
    if (std::wstring gone = std::exchange(m_shownGone, {}); !gone.empty())
        if (TShellFolder* shown = SelectedFolder())
            throw Exception(GoneFolderMessage(gone, shown->PathName()));
}

void TCustomShellTreeView::RereadFolders(const std::vector<AbsolutePidl>& folders) {
    if (HandleAllocated()) {
        RedrawHold hold(*this);
        // A node read again may take others with it (a folder gone): each is looked for in turn.
        for (const AbsolutePidl& folder : folders) {
            TTreeNode* node = NodeOf(folder);
            if (!node) continue;
            if (node->loaded) RereadChildren(node);
            else MarkStale(node);
        }
    }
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
    return (TreeView_GetItemState(Handle(), ItemOf(node), TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
}

// A node opened anew: its folders' names are read again, and a failing one is told again.
void TCustomShellTreeView::Reopening(TTreeNode* node) {
    node->childNameFailureShown = false;
    for (TTreeNode* child : node->Children()) child->ForgetText();
}

void TCustomShellTreeView::OpenAsItsButtonDoes(TTreeNode* node) {
    if (IsExpanded(node)) return;
    Reopening(node);
    if (!OpenNode(node, OpenNodeWithinMs)) return; // it opens when all are in
    // Read now: the tree tells of the opening only the first time, and it needs no reading again.
    m_openingRead = node;
    TreeView_Expand(Handle(), ItemOf(node), TVE_EXPAND);
    m_openingRead = nullptr;
}

void TCustomShellTreeView::ExpandNode(TTreeNode* node) {
    LoadChildren(node);
    // Expanding an open node again still costs Wine's tree a full layout and redraw.
    if (IsExpanded(node)) return;
    // The tree tells of a node opened by a call only the first time.
    Reopening(node);
    TreeView_Expand(Handle(), ItemOf(node), TVE_EXPAND);
}
