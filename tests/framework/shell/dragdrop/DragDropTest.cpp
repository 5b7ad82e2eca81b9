// Drops onto the panes of the main window, driven through the drop targets the panes register, as the
// system's drag loop drives them: the shell's own data object for files of the test's own, entered,
// moved over a folder row, the list's background or a tree node, and dropped with the keys a user
// holds. What is checked is what happened on disk and what the panes show afterwards; also the mark
// on the place hovered, a drag that leaves, items dropped onto themselves, and the tree opening a node
// the pointer rests on and scrolling near its edges.
#include "support/MainWindow.h"
#include "support/QuestionAnswers.h"

#include "dragdrop/shell_drag_drop.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <shellapi.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace shell_fixture;

namespace {

bool OnDisk(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A folder on another drive than the temp folder (Wine's Z:, the Unix root), removed with what it holds.
class FolderOnAnotherDrive {
public:
    FolderOnAnotherDrive() {
        m_path = L"Z:\\tmp\\FolvaneDrop-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                 std::to_wstring(GetTickCount64() % 100000);
        TempTree::RemoveAll(m_path);
        CreateDirectoryW(m_path.c_str(), nullptr);
    }
    ~FolderOnAnotherDrive() { TempTree::RemoveAll(m_path); }
    FolderOnAnotherDrive(const FolderOnAnotherDrive&) = delete;
    FolderOnAnotherDrive& operator=(const FolderOnAnotherDrive&) = delete;
    const std::wstring& Path() const noexcept { return m_path; }

private:
    std::wstring m_path;
};

// A data object such as another program drags: file names (CF_HDROP) and nothing of the shell's.
class FileNamesData final : public ComObject<IDataObject> {
public:
    explicit FileNamesData(std::vector<std::wstring> paths) : m_paths(std::move(paths)) {}
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
        std::wstring names;
        for (const std::wstring& path : m_paths) names += path + L'\0';
        names += L'\0';
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + names.size() * 2);
        if (!memory) return E_OUTOFMEMORY;
        auto* files = static_cast<DROPFILES*>(GlobalLock(memory));
        files->pFiles = sizeof(DROPFILES);
        files->fWide = TRUE;
        memcpy(files + 1, names.data(), names.size() * 2);
        GlobalUnlock(memory);
        *medium = STGMEDIUM{TYMED_HGLOBAL, {}, nullptr};
        medium->hGlobal = memory;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        return format && format->cfFormat == CF_HDROP && (format->tymed & TYMED_HGLOBAL) ? S_OK
                                                                                         : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        if (out) out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    ~FileNamesData() override = default;
    std::vector<std::wstring> m_paths;
};

// The shell's data object for entries of one folder on disk, and the effects they allow.
DragData ShellDataOf(const std::vector<std::wstring>& paths) {
    std::vector<std::unique_ptr<TShellFolder>> items;
    std::vector<PCUITEMID_CHILD> children;
    for (const std::wstring& path : paths) {
        items.push_back(TShellFolder::FromPidl(PidlOf(path)));
        children.push_back(items.back()->RelativeID());
    }
    return DragDataOf(nullptr, items.front()->ParentShellFolder(), children);
}

// One drag over a pane, as the drag loop drives its drop target: points are the window's client
// points, and the left button is down until the drop.
class Drag {
public:
    Drag(TWinControl& pane, IDropTarget* target, DragData data)
        : m_window(pane.Handle()), m_target(target), m_data(std::move(data)) {}

    DWORD Enter(POINT client, DWORD keys = 0) {
        DWORD effect = m_data.effects;
        EXPECT_EQ(m_target->DragEnter(m_data.data.get(), keys | MK_LBUTTON, Screen(client), &effect), S_OK);
        return effect;
    }
    DWORD Over(POINT client, DWORD keys = 0) {
        DWORD effect = m_data.effects;
        EXPECT_EQ(m_target->DragOver(keys | MK_LBUTTON, Screen(client), &effect), S_OK);
        return effect;
    }
    void Leave() { EXPECT_EQ(m_target->DragLeave(), S_OK); }
    DWORD Drop(POINT client, DWORD keys = 0) {
        DWORD effect = m_data.effects;
        EXPECT_EQ(m_target->Drop(m_data.data.get(), keys, Screen(client), &effect), S_OK);
        return effect;
    }
    // Onto one point: entered, moved over it, dropped.
    void DropAt(POINT client, DWORD keys = 0) {
        Enter(client, keys);
        Over(client, keys);
        Drop(client, keys);
    }

private:
    POINTL Screen(POINT client) const {
        ClientToScreen(m_window, &client);
        return POINTL{client.x, client.y};
    }
    HWND m_window;
    IDropTarget* m_target;
    DragData m_data;
};

POINT Middle(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// What the screen shows of a window's client rectangle `r`.
std::vector<COLORREF> ScreenPixels(HWND window, const RECT& r) {
    const int width = r.right - r.left, height = r.bottom - r.top;
    std::vector<COLORREF> pixels;
    if (width <= 0 || height <= 0) return pixels;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB};
    void* bits = nullptr;
    HDC screen = GetDC(window);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    for (int i = 0; i < width * height; ++i) {
        DWORD rgb = static_cast<const DWORD*>(bits)[i];
        pixels.push_back(RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, screen);
    return pixels;
}

class DragDrop : public ::testing::Test {
public:
    void SetUp() override {
        files.AddFolder(L"Target");
        files.AddFolder(L"Other");
        window = std::make_unique<MainWindow>();
        tree = window->tree;
        list = window->list;
    }
    void TearDown() override { window.reset(); }

    Drag OverList(DragData data) { return Drag(*list, list->DragDrop().DropTarget(), std::move(data)); }
    Drag OverTree(DragData data) { return Drag(*tree, tree->DragDrop().DropTarget(), std::move(data)); }

    POINT RowPoint(const std::wstring& name) {
        int row = window->RowOf(name);
        EXPECT_GE(row, 0) << "no row " << U8(name);
        ListView_EnsureVisible(list->Handle(), row, FALSE);
        RECT r{};
        ListView_GetItemRect(list->Handle(), row, &r, LVIR_LABEL);
        return Middle(r);
    }
    // A point of the list where there is no row.
    POINT BackgroundPoint() {
        RECT client{};
        GetClientRect(list->Handle(), &client);
        POINT at{client.right - 8, client.bottom - 8};
        LVHITTESTINFO hit{};
        hit.pt = at;
        EXPECT_LT(ListView_HitTest(list->Handle(), &hit), 0) << "a row fills the list's corner";
        return at;
    }
    // The node of a folder below the one the tree has selected, shown.
    TTreeNode* NodeOf(const std::wstring& name, TTreeNode* parent = nullptr) {
        TTreeNode* node = window->ChildNode(parent ? parent : tree->Selected(), name);
        EXPECT_NE(node, nullptr) << "no node " << U8(name);
        if (node) TreeView_EnsureVisible(tree->Handle(), tree->ItemOf(node));
        return node;
    }
    POINT NodePoint(TTreeNode* node) {
        // The message takes the item in the rect's place.
        RECT r{};
        HTREEITEM item = tree->ItemOf(node);
        memcpy(&r, &item, sizeof(item));
        SendMessageW(tree->Handle(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
        return Middle(r);
    }
    // Whether a row is drawn marked: in the highlight colour, as the system draws a selected row in a
    // window that has the focus (no row is selected in these tests).
    bool RowMarked(int row) {
        PumpUntilQuiet();
        RECT r{};
        ListView_GetItemRect(list->Handle(), row, &r, LVIR_BOUNDS);
        const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
        for (COLORREF pixel : ScreenPixels(list->Handle(), r))
            if (pixel == highlight) return true;
        return false;
    }
    bool RowMarked(const std::wstring& name) {
        int row = window->RowOf(name);
        EXPECT_GE(row, 0) << "no row " << U8(name);
        return row >= 0 && RowMarked(row);
    }
    int MarkedRows() {
        int marked = 0;
        for (int row = 0; row < list->ItemCount(); ++row) marked += RowMarked(row);
        return marked;
    }
    HTREEITEM MarkedNode() { return TreeView_GetDropHilight(tree->Handle()); }
    bool Expanded(TTreeNode* node) {
        return TreeView_GetItemState(tree->Handle(), tree->ItemOf(node), TVIS_EXPANDED) & TVIS_EXPANDED;
    }

    ExceptionLog errors;
    TempTree files;
    std::unique_ptr<MainWindow> window;
    TShellTreeView* tree = nullptr;
    TShellListView* list = nullptr;
};

// A file of the temp folder dropped into "Target" through each kind of place, with each of the keys:
// on disk it is moved, copied or linked as the keys say, and the list then shows the folder it shows as
// it now is.
TEST_F(DragDrop, AFileDroppedOntoAPlaceIsMovedCopiedOrLinkedAsTheKeysSay) {
    enum Outcome { Moved, Copied, Linked };
    struct Keys {
        const char* what;
        DWORD keys;
        Outcome outcome;
    };
    const Keys keyCases[] = {
        {"no key, within one drive", 0, Moved},
        {"Ctrl", MK_CONTROL, Copied},
        {"Shift", MK_SHIFT, Moved},
        {"Ctrl+Shift", MK_CONTROL | MK_SHIFT, Linked},
    };
    struct Place {
        const char* what;
        bool listShowsTarget; // else the list shows the folder the file is in
        std::function<void(DragDrop&, DragData, DWORD)> drop;
    };
    const Place places[] = {
        {"a folder row", false,
         [](DragDrop& t, DragData data, DWORD keys) {
             t.OverList(std::move(data)).DropAt(t.RowPoint(L"Target"), keys);
         }},
        {"the list's background", true,
         [](DragDrop& t, DragData data, DWORD keys) {
             t.OverList(std::move(data)).DropAt(t.BackgroundPoint(), keys);
         }},
        {"a tree node", false,
         [](DragDrop& t, DragData data, DWORD keys) {
             TTreeNode* node = t.NodeOf(L"Target");
             ASSERT_NE(node, nullptr);
             t.OverTree(std::move(data)).DropAt(t.NodePoint(node), keys);
         }},
    };
    int made = 0;
    for (const Place& place : places) {
        for (const Keys& k : keyCases) {
            SCOPED_TRACE(std::string(place.what) + ", " + k.what);
            const std::wstring name = L"dragged " + std::to_wstring(++made) + L".txt";
            files.AddFile(name, "payload");
            const std::wstring source = files.Path(name), moved = files.Path(L"Target\\" + name),
                               link = files.Path(L"Target\\" + name + L" - Shortcut.lnk");
            window->GoTo(place.listShowsTarget ? files.Path(L"Target") : files.Root());
            // The file made behind the list's back is shown before the drag, as a user sees it.
            list->Reread();
            ASSERT_TRUE(window->WaitListed());
            place.drop(*this, ShellDataOf({source}), k.keys);
            // A move or a copy runs in the background: done once the panes have read what it changed.
            ASSERT_TRUE(window->WaitListed());
            EXPECT_EQ(OnDisk(source), k.outcome != Moved) << "the file where it was";
            EXPECT_EQ(OnDisk(moved), k.outcome != Linked) << "the file in Target";
            EXPECT_EQ(OnDisk(link), k.outcome == Linked) << "a shortcut in Target";
            // The list shows Target with what came into it, or the file's folder with what is left there.
            const std::wstring row =
                place.listShowsTarget && k.outcome == Linked ? name + L" - Shortcut.lnk" : name;
            EXPECT_EQ(window->RowOf(row) >= 0, place.listShowsTarget || k.outcome != Moved)
                << "the list shows " << U8(PathOf(list->RootFolder())) << " as it was before the drop";
            // What the drop made in the folder shown is selected, alone, and focused.
            if (place.listShowsTarget) {
                const int at = window->RowOf(row);
                EXPECT_EQ(ListView_GetSelectedCount(list->Handle()), 1u);
                EXPECT_EQ(ListView_GetNextItem(list->Handle(), -1, LVNI_SELECTED), at) << "not selected";
                EXPECT_EQ(ListView_GetNextItem(list->Handle(), -1, LVNI_FOCUSED), at) << "not focused";
            }
            EXPECT_EQ(MarkedRows(), 0);
            EXPECT_EQ(MarkedNode(), nullptr);
        }
    }
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

// From another drive the file is copied unless Shift asks for a move.
TEST_F(DragDrop, AFileFromAnotherDriveIsCopiedUnlessShiftIsHeld) {
    FolderOnAnotherDrive elsewhere;
    struct Case {
        const char* what;
        DWORD keys;
        bool moved;
    };
    const Case cases[] = {{"no key", 0, false}, {"Shift", MK_SHIFT, true}};
    window->GoTo(files.Path(L"Target"));
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring name = L"far " + std::to_wstring(++made) + L".txt";
        const std::wstring source = elsewhere.Path() + L"\\" + name;
        {
            HANDLE file = CreateFileW(source.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
            ASSERT_NE(file, INVALID_HANDLE_VALUE);
            CloseHandle(file);
        }
        OverList(ShellDataOf({source})).DropAt(BackgroundPoint(), c.keys);
        ASSERT_TRUE(window->WaitListed());
        EXPECT_TRUE(OnDisk(files.Path(L"Target\\" + name)));
        EXPECT_EQ(OnDisk(source), !c.moved);
        EXPECT_GE(window->RowOf(name), 0) << "the list does not show the file dropped into its folder";
    }
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

// What another program drags carries file names and nothing of the shell's: it is moved all the same.
TEST_F(DragDrop, FileNamesFromAnotherProgramAreDroppedTheSameWay) {
    files.AddFile(L"from outside.txt", "payload");
    files.AddFile(L"and another.txt", "payload");
    window->GoTo(files.Root());
    DragData data;
    data.data = handles::com_ptr<IDataObject>::adopt(
        new FileNamesData({files.Path(L"from outside.txt"), files.Path(L"and another.txt")}));
    data.effects = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    OverList(std::move(data)).DropAt(RowPoint(L"Target"));
    ASSERT_TRUE(window->WaitListed());
    for (const wchar_t* name : {L"from outside.txt", L"and another.txt"}) {
        EXPECT_FALSE(OnDisk(files.Path(name))) << U8(name);
        EXPECT_TRUE(OnDisk(files.Path(std::wstring(L"Target\\") + name))) << U8(name);
    }
    EXPECT_LT(window->RowOf(L"from outside.txt"), 0);
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

// The place under the pointer is marked while it is hovered, the mark follows the pointer, a file row
// is no place of its own, and the drop goes where the pointer is when it is let go.
TEST_F(DragDrop, ThePlaceHoveredIsMarkedAndTheDropGoesWhereThePointerIs) {
    files.AddFile(L"hovering.txt", "payload");
    files.AddFile(L"a file row.txt", "payload");
    window->GoTo(files.Root());
    {
        SCOPED_TRACE("the list");
        Drag drag = OverList(ShellDataOf({files.Path(L"hovering.txt")}));
        EXPECT_NE(drag.Enter(RowPoint(L"Target")), DWORD(DROPEFFECT_NONE));
        EXPECT_TRUE(RowMarked(L"Target"));
        EXPECT_NE(drag.Over(RowPoint(L"Other")), DWORD(DROPEFFECT_NONE));
        EXPECT_FALSE(RowMarked(L"Target"));
        EXPECT_TRUE(RowMarked(L"Other"));
        // A file row, like the background, is the folder shown: the file's own folder takes nothing.
        EXPECT_EQ(drag.Over(RowPoint(L"a file row.txt")), DWORD(DROPEFFECT_NONE));
        EXPECT_EQ(MarkedRows(), 0);
        EXPECT_EQ(drag.Over(BackgroundPoint()), DWORD(DROPEFFECT_NONE));
        EXPECT_EQ(MarkedRows(), 0);
        drag.Over(RowPoint(L"Target"));
        EXPECT_TRUE(RowMarked(L"Target"));
        drag.Leave();
        EXPECT_EQ(MarkedRows(), 0);
    }
    {
        SCOPED_TRACE("the tree");
        TTreeNode* target = NodeOf(L"Target");
        TTreeNode* other = NodeOf(L"Other");
        ASSERT_TRUE(target && other);
        Drag drag = OverTree(ShellDataOf({files.Path(L"hovering.txt")}));
        drag.Enter(NodePoint(target));
        EXPECT_EQ(MarkedNode(), tree->ItemOf(target));
        drag.Over(NodePoint(other));
        EXPECT_EQ(MarkedNode(), tree->ItemOf(other));
        // Entered over Target, moved to Other without a DragOver there: the drop goes to Other.
        drag.Over(NodePoint(target));
        drag.Drop(NodePoint(other));
        EXPECT_EQ(MarkedNode(), nullptr);
        ASSERT_TRUE(window->WaitListed());
        EXPECT_TRUE(OnDisk(files.Path(L"Other\\hovering.txt")));
        EXPECT_FALSE(OnDisk(files.Path(L"Target\\hovering.txt")));
    }
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

// A drag that leaves (cancelled, or gone on to another window) moves nothing and reads nothing again.
TEST_F(DragDrop, ADragThatLeavesMovesNothing) {
    files.AddFile(L"stays.txt", "payload");
    window->GoTo(files.Root());
    int listed = 0;
    list->OnListed = [&](TObject*) { ++listed; };
    TTreeNode* target = NodeOf(L"Target");
    ASSERT_NE(target, nullptr);
    for (bool inTree : {false, true}) {
        SCOPED_TRACE(inTree ? "the tree" : "the list");
        Drag drag = inTree ? OverTree(ShellDataOf({files.Path(L"stays.txt")}))
                           : OverList(ShellDataOf({files.Path(L"stays.txt")}));
        POINT at = inTree ? NodePoint(target) : RowPoint(L"Target");
        EXPECT_EQ(drag.Enter(at), DWORD(DROPEFFECT_MOVE)) << "over Target the file would move";
        drag.Over(at);
        drag.Leave();
        ASSERT_TRUE(PumpUntilQuiet());
        EXPECT_TRUE(OnDisk(files.Path(L"stays.txt")));
        EXPECT_FALSE(OnDisk(files.Path(L"Target\\stays.txt")));
        EXPECT_EQ(MarkedRows(), 0);
        EXPECT_EQ(MarkedNode(), nullptr);
    }
    EXPECT_EQ(listed, 0) << "the list was read again with nothing dropped";
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

// An item dropped onto itself, into a folder inside it, or into the folder it is in: nothing takes
// it, with any key, and nothing changes on disk.
TEST_F(DragDrop, AnItemIsNeverDroppedOntoItselfOrIntoItsOwnFolder) {
    files.AddFolder(L"Outer");
    files.AddFolder(L"Outer\\Child");
    files.AddFile(L"Outer\\kept.txt", "payload");
    const std::vector<std::wstring> before = [&] {
        std::vector<std::wstring> names;
        for (const wchar_t* folder : {L"", L"Outer", L"Outer\\Child"})
            for (const DiskEntry& entry : EntriesOnDisk(files.Path(folder))) names.push_back(entry.name);
        return names;
    }();
    struct Case {
        const char* what;
        std::wstring dragged;
        std::wstring shown; // the folder the list shows
        std::function<POINT(DragDrop&)> at;
        bool inTree;
    };
    const Case cases[] = {
        {"a folder onto its own row", files.Path(L"Outer"), files.Root(),
         [](DragDrop& t) { return t.RowPoint(L"Outer"); }, false},
        {"a file onto the background of its folder", files.Path(L"Outer\\kept.txt"), files.Path(L"Outer"),
         [](DragDrop& t) { return t.BackgroundPoint(); }, false},
        {"a file onto its own row", files.Path(L"Outer\\kept.txt"), files.Path(L"Outer"),
         [](DragDrop& t) { return t.RowPoint(L"kept.txt"); }, false},
        {"a folder onto its own node", files.Path(L"Outer"), files.Root(),
         [](DragDrop& t) { return t.NodePoint(t.NodeOf(L"Outer")); }, true},
        {"a folder onto the node of a folder inside it", files.Path(L"Outer"), files.Root(),
         [](DragDrop& t) { return t.NodePoint(t.NodeOf(L"Child", t.NodeOf(L"Outer"))); }, true},
        {"a file onto the node of its folder", files.Path(L"Outer\\kept.txt"), files.Root(),
         [](DragDrop& t) { return t.NodePoint(t.NodeOf(L"Outer")); }, true},
    };
    for (const Case& c : cases) {
        for (DWORD keys : {DWORD(0), DWORD(MK_CONTROL), DWORD(MK_SHIFT), DWORD(MK_CONTROL | MK_SHIFT)}) {
            SCOPED_TRACE(std::string(c.what) + ", keys " + std::to_string(keys));
            window->GoTo(c.shown);
            POINT at = c.at(*this);
            Drag drag = c.inTree ? OverTree(ShellDataOf({c.dragged})) : OverList(ShellDataOf({c.dragged}));
            EXPECT_EQ(drag.Enter(at, keys), DWORD(DROPEFFECT_NONE));
            EXPECT_EQ(drag.Over(at, keys), DWORD(DROPEFFECT_NONE));
            EXPECT_EQ(MarkedRows(), 0);
            EXPECT_EQ(MarkedNode(), nullptr);
            EXPECT_EQ(drag.Drop(at, keys), DWORD(DROPEFFECT_NONE));
        }
    }
    std::vector<std::wstring> after;
    for (const wchar_t* folder : {L"", L"Outer", L"Outer\\Child"})
        for (const DiskEntry& entry : EntriesOnDisk(files.Path(folder))) after.push_back(entry.name);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

// A folder dropped onto a node: the tree shows it under its new parent, whether that node had been
// opened before or not, and no longer under the old one; the list no longer shows it where it was.
TEST_F(DragDrop, AFolderDroppedOntoANodeMovesInTheTree) {
    for (const wchar_t* name : {L"Mover A", L"Mover B"}) {
        files.AddFolder(name);
        files.AddFolder(name + std::wstring(L"\\Inside"));
    }
    for (bool opened : {false, true}) {
        SCOPED_TRACE(opened ? "Target opened before" : "Target never opened");
        const std::wstring name = opened ? L"Mover B" : L"Mover A";
        window->GoTo(files.Root());
        TTreeNode* root = tree->Selected();
        // The tree reads its folders once; it is read again after the drop.
        tree->ExpandNode(root);
        ASSERT_NE(NodeOf(name), nullptr);
        TTreeNode* target = NodeOf(L"Target");
        ASSERT_NE(target, nullptr);
        if (opened) tree->ExpandNode(target);
        OverTree(ShellDataOf({files.Path(name)})).DropAt(NodePoint(target));
        ASSERT_TRUE(window->WaitListed());
        ASSERT_TRUE(OnDisk(files.Path(L"Target\\" + name + L"\\Inside")));
        EXPECT_EQ(tree->Selected(), root) << "the selection moved";
        EXPECT_EQ(window->ChildNode(root, name), nullptr) << "the folder's old node stayed";
        TTreeNode* moved = window->ChildNode(target, name);
        ASSERT_NE(moved, nullptr) << "no node under Target";
        EXPECT_NE(window->ChildNode(moved, L"Inside"), nullptr);
        EXPECT_EQ(U8(PathOf(moved->Data())), U8(files.Path(L"Target\\" + name)));
        ASSERT_TRUE(window->WaitListed());
        EXPECT_LT(window->RowOf(name), 0) << "the list still shows the folder moved away";
        EXPECT_EQ(window->PanesNotAt(files.Root()), "");
    }
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

// A collapsed node opens when the pointer rests on it, not at once and not after the pointer left.
TEST_F(DragDrop, ACollapsedNodeOpensWhenThePointerRestsOnIt) {
    files.AddFolder(L"Target\\Deep");
    files.AddFolder(L"Other\\Deeper");
    files.AddFile(L"hovering.txt", "payload");
    window->GoTo(files.Root());
    TTreeNode* target = NodeOf(L"Target");
    TTreeNode* other = NodeOf(L"Other");
    ASSERT_TRUE(target && other);
    ASSERT_FALSE(Expanded(target));
    {
        Drag drag = OverTree(ShellDataOf({files.Path(L"hovering.txt")}));
        drag.Enter(NodePoint(other));
        drag.Leave();
        Drag rest = OverTree(ShellDataOf({files.Path(L"hovering.txt")}));
        rest.Enter(NodePoint(target));
        rest.Over(NodePoint(target));
        EXPECT_FALSE(Expanded(target)) << "opened at once";
        EXPECT_TRUE(PumpUntil([&] { return Expanded(target); }, 10000)) << "did not open";
        rest.Leave();
    }
    EXPECT_FALSE(PumpUntil([&] { return Expanded(other); }, 1500)) << "opened after the pointer left it";
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

// Near the bottom edge the tree scrolls down, near the top up, and in between it stands still.
TEST_F(DragDrop, TheTreeScrollsWhileThePointerIsNearAnEdge) {
    for (int i = 0; i < 60; ++i) files.AddFolder(L"Many " + std::to_wstring(100 + i));
    files.AddFile(L"hovering.txt", "payload");
    window->GoTo(files.Root());
    tree->ExpandNode(tree->Selected());
    HWND treeWindow = tree->Handle();
    TreeView_EnsureVisible(treeWindow, tree->ItemOf(NodeOf(L"Many 130")));
    RECT client{};
    GetClientRect(treeWindow, &client);
    const int x = (client.left + client.right) / 2;
    auto first = [&] { return TreeView_GetFirstVisible(treeWindow); };
    Drag drag = OverTree(ShellDataOf({files.Path(L"hovering.txt")}));
    drag.Enter(POINT{x, (client.top + client.bottom) / 2});
    HTREEITEM start = first();
    drag.Over(POINT{x, client.bottom - 2});
    ASSERT_TRUE(PumpUntil([&] { return first() != start; }, 10000)) << "did not scroll down";
    drag.Over(POINT{x, (client.top + client.bottom) / 2});
    HTREEITEM still = first();
    EXPECT_FALSE(PumpUntil([&] { return first() != still; }, 800))
        << "scrolled with the pointer in the middle";
    drag.Over(POINT{x, client.top + 2});
    EXPECT_TRUE(PumpUntil([&] { return first() != still; }, 10000)) << "did not scroll up";
    drag.Leave();
    HTREEITEM left = first();
    EXPECT_FALSE(PumpUntil([&] { return first() != left; }, 800)) << "scrolled after the drag left";
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

// What the panes drag: the list its selected rows, the tree a node's folder; each with the effects the
// shell allows them, and the desktop not at all.
TEST_F(DragDrop, ThePanesDragTheShellsDataForTheirItems) {
    files.AddFile(L"one.txt", "payload");
    files.AddFile(L"two.txt", "payload");
    window->GoTo(files.Root());
    auto pathsOf = [](const DragData& drag) {
        std::vector<std::wstring> paths;
        for (const AbsolutePidl& item : ItemsOfData(drag.data.get()))
            paths.push_back(TShellFolder::FromPidl(item)->PathName());
        std::sort(paths.begin(), paths.end());
        return paths;
    };
    for (const wchar_t* name : {L"one.txt", L"Target", L"two.txt"})
        ListView_SetItemState(list->Handle(), window->RowOf(name), LVIS_SELECTED, LVIS_SELECTED);
    DragData rows = list->DragDrop().SelectionData();
    ASSERT_TRUE(rows.data);
    EXPECT_EQ(rows.effects, DWORD(DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK));
    std::vector<std::wstring> expected{files.Path(L"Target"), files.Path(L"one.txt"), files.Path(L"two.txt")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(pathsOf(rows), expected);

    DragData node = tree->DragDrop().NodeData(NodeOf(L"Target"));
    ASSERT_TRUE(node.data);
    EXPECT_EQ(pathsOf(node), std::vector<std::wstring>{files.Path(L"Target")});
    EXPECT_FALSE(tree->DragDrop().NodeData(tree->RootNode()).data) << "the desktop can be dragged";
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

// A drop that cannot be carried out is told once, in a message that names the item, or asked about for
// the item that fails (which the user skips); nothing is lost, and a drag that leaves says nothing.
// Afterwards the list shows what its folder holds.
TEST_F(DragDrop, ADropThatFailsIsToldOnceAndLosesNothing) {
    files.AddFolder(L"Doomed");
    files.AddFolder(L"Target\\clash.txt");
    for (const wchar_t* name : {L"gone.txt", L"orphan.txt", L"clash.txt", L"left.txt"})
        files.AddFile(name, "mine");
    window->GoTo(files.Root());
    struct Case {
        const char* what;
        std::wstring file;
        std::function<void(DragData)> drop;
        std::wstring told;  // a part of the one message expected: "" for none
        bool fileStays;     // where it was
        bool asked = false; // the move asks about the item, which the user skips
    };
    const Case cases[] = {
        {"the file gone before the drop, onto a folder row", L"gone.txt",
         [&](DragData data) {
             DeleteFileW(files.Path(L"gone.txt").c_str());
             OverList(std::move(data)).DropAt(RowPoint(L"Target"));
         },
         L"", false, true},
        {"onto the node of a folder gone meanwhile", L"orphan.txt",
         [&](DragData data) {
             TTreeNode* node = NodeOf(L"Doomed");
             ASSERT_NE(node, nullptr);
             POINT at = NodePoint(node);
             TempTree::RemoveAll(files.Path(L"Doomed"));
             OverTree(std::move(data)).DropAt(at);
             EXPECT_FALSE(OnDisk(files.Path(L"Doomed"))) << "the folder gone was made again";
         },
         L"Doomed", true},
        {"a file onto a folder that holds a folder of its name", L"clash.txt",
         [&](DragData data) { OverList(std::move(data)).DropAt(RowPoint(L"Target")); }, L"", true, true},
        {"a drag that leaves", L"left.txt",
         [&](DragData data) {
             Drag drag = OverList(std::move(data));
             drag.Enter(RowPoint(L"Target"));
             drag.Over(RowPoint(L"Target"));
             drag.Leave();
         },
         L"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errors.Clear();
        {
            AnsweringQuestions skip(L"Skip");
            c.drop(ShellDataOf({files.Path(c.file)}));
            ASSERT_TRUE(window->WaitListed());
            PumpUntilQuiet();
            EXPECT_EQ(AnsweringQuestions::Asked().size(), c.asked ? 1u : 0u);
            if (c.asked && !AnsweringQuestions::Asked().empty()) {
                EXPECT_NE(AnsweringQuestions::Asked()[0].find(c.file), std::wstring::npos)
                    << U8(AnsweringQuestions::Asked()[0]);
            }
        }
        if (c.told.empty()) {
            EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
        } else {
            EXPECT_EQ(errors.messages.size(), 1u)
                << (errors.messages.size() > 1 ? U8(errors.messages[1]) : "");
            if (!errors.messages.empty()) {
                EXPECT_NE(errors.messages[0].find(c.told), std::wstring::npos) << U8(errors.messages[0]);
            }
        }
        EXPECT_EQ(OnDisk(files.Path(c.file)), c.fileStays);
        EXPECT_EQ(GetFileAttributesW(files.Path(L"Target\\clash.txt").c_str()) & FILE_ATTRIBUTE_DIRECTORY,
                  DWORD(FILE_ATTRIBUTE_DIRECTORY));
        ASSERT_NE(list->RootFolder(), nullptr);
        std::vector<std::wstring> rows, disk;
        for (int i = 0; i < list->ItemCount(); ++i) rows.push_back(list->ItemName(i));
        for (const DiskEntry& entry : EntriesOnDisk(PathOf(list->RootFolder())))
            if (!entry.hidden) disk.push_back(entry.name);
        std::sort(rows.begin(), rows.end());
        std::sort(disk.begin(), disk.end());
        EXPECT_EQ(rows, disk) << "the list shows its folder";
    }
}

} // namespace
