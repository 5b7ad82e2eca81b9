// Reads what a person sees of a running Folvane from another process, for the test that drives it with
// the mouse and keyboard: queries answered as key=value lines on standard output in UTF-8, one query
// per run, or many from one running probe:
//
//   probe serve              reads one query a line from standard input (UTF-8, its words separated
//                            by tabs), answers each with its lines and then "status=0" or "status=1",
//                            and ends at the end of its input. A test polls hundreds of times, and a
//                            Wine process takes a good part of a second to start.
//
//   probe window             title, rect of the main window
//   probe tree TEXT...       rect of the tree node reached by that path of texts from the root
//   probe tree-selected      texts from the root to the selected node, joined by " > "
//   probe list TEXT          rect of the list item with that text
//   probe rows               the list's view (icon, smallicon, list, details) and its rows' texts in order
//                            (row=TEXT, one a line)
//   probe header TEXT        rect of the details view's column header with that text, and its sort arrow
//                            (sort=up, down or none)
//   probe combo              rects of the location box's edit and drop-down button, and the edit's text
//   probe dropdown TEXT      rect of the entry with that text in the open drop-down of the location box
//   probe desktop            the desktop's parsing name, as the shell of this prefix gives it
//   probe panes              window rects of the tree and the list
//   probe menu               rect of the open popup menu
//   probe focus              which pane has the keyboard focus: location box, tree, list, window
//                            (the main window itself), none, or "other CLASS"
//   probe answer             how long the main window's thread took to answer a message (ms=...);
//                            an error when it did not answer within 10 s
//   probe progress           the progress window, while it shows: its rect, its rows (one Cancel
//                            button each) and the rect of the first row's Cancel button
//
// Rects are screen pixels "left top right bottom". Exit code 0 with the facts, 1 with "error=..." when
// the window or the item is not there (yet): the caller polls.
#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

void Out(const std::string& key, const std::wstring& value) {
    int size =
        WideCharToMultiByte(CP_UTF8, 0, value.c_str(), int(value.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, value.c_str(), int(value.size()), utf8.data(), size, nullptr, nullptr);
    std::printf("%s=%s\n", key.c_str(), utf8.c_str());
}

void OutRect(const std::string& key, const RECT& r) {
    std::printf("%s=%ld %ld %ld %ld\n", key.c_str(), r.left, r.top, r.right, r.bottom);
}

int Fail(const std::wstring& why) {
    Out("error", why);
    return 1;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

std::wstring ImageOf(HWND window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return {};
    wchar_t path[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    if (!QueryFullProcessImageNameW(process, 0, path, &size)) path[0] = 0;
    CloseHandle(process);
    return PathFindFileNameW(path);
}

// The main window of Folvane.exe only: an in-process test window has the same class.
HWND FindMain() {
    for (HWND w = FindWindowExW(nullptr, nullptr, L"TForm1", nullptr); w;
         w = FindWindowExW(nullptr, w, L"TForm1", nullptr))
        if (IsWindowVisible(w) && lstrcmpiW(ImageOf(w).c_str(), L"Folvane.exe") == 0) return w;
    return nullptr;
}

HWND FindChild(HWND parent, const wchar_t* className) {
    struct Search {
        const wchar_t* name;
        HWND found;
    } search{className, nullptr};
    EnumChildWindows(
        parent,
        [](HWND w, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            if (ClassOf(w) == s->name) {
                s->found = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A page in the window's process for the messages whose arguments point at memory: the control
// reads and writes them there.
class Remote {
public:
    static constexpr SIZE_T kSize = 8192, kTextOffset = 1024,
                            kTextChars = (kSize - kTextOffset) / sizeof(wchar_t);

    explicit Remote(HWND window) {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        m_process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
        if (m_process)
            m_base =
                static_cast<char*>(VirtualAllocEx(m_process, nullptr, kSize, MEM_COMMIT, PAGE_READWRITE));
    }
    ~Remote() {
        if (m_base) VirtualFreeEx(m_process, m_base, 0, MEM_RELEASE);
        if (m_process) CloseHandle(m_process);
    }
    Remote(const Remote&) = delete;
    Remote& operator=(const Remote&) = delete;

    bool Ok() const { return m_base != nullptr; }
    void* At(SIZE_T offset) const { return m_base + offset; }
    wchar_t* Text() const { return reinterpret_cast<wchar_t*>(m_base + kTextOffset); }

    template <class T> bool Put(const T& value) const {
        return WriteProcessMemory(m_process, m_base, &value, sizeof(T), nullptr);
    }
    template <class T> bool Get(T& value) const {
        return ReadProcessMemory(m_process, m_base, &value, sizeof(T), nullptr);
    }
    std::wstring GetText() const {
        std::vector<wchar_t> text(kTextChars, L'\0');
        if (!ReadProcessMemory(m_process, Text(), text.data(), (kTextChars - 1) * sizeof(wchar_t), nullptr))
            return {};
        return text.data();
    }
    // A send that gives up rather than hang on a window that stopped answering.
    LRESULT Send(HWND window, UINT message, WPARAM wParam, bool pointer = true) const {
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutW(window, message, wParam, pointer ? reinterpret_cast<LPARAM>(m_base) : 0,
                                 SMTO_ABORTIFHUNG, 5000, &result))
            return 0;
        return LRESULT(result);
    }

private:
    HANDLE m_process = nullptr;
    char* m_base = nullptr;
};

LRESULT SendPlain(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 5000, &result)) return 0;
    return LRESULT(result);
}

RECT ToScreen(HWND window, RECT r) {
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

std::wstring NodeText(const Remote& remote, HWND tree, HTREEITEM item) {
    TVITEMW data{};
    data.mask = TVIF_TEXT | TVIF_HANDLE;
    data.hItem = item;
    data.pszText = remote.Text();
    data.cchTextMax = int(Remote::kTextChars);
    remote.Put(data);
    if (!remote.Send(tree, TVM_GETITEMW, 0)) return {};
    return remote.GetText();
}

int Tree(HWND main, int count, wchar_t** path) {
    HWND tree = FindChild(main, WC_TREEVIEWW);
    if (!tree) return Fail(L"no tree");
    Remote remote(tree);
    if (!remote.Ok()) return Fail(L"no memory in the window's process");
    HTREEITEM item = nullptr;
    for (int i = 0; i < count; ++i) {
        HTREEITEM child = reinterpret_cast<HTREEITEM>(SendPlain(
            tree, TVM_GETNEXTITEM, i == 0 ? TVGN_ROOT : TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
        while (child && NodeText(remote, tree, child) != path[i])
            child = reinterpret_cast<HTREEITEM>(
                SendPlain(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(child)));
        if (!child) return Fail(L"no node \"" + std::wstring(path[i]) + L"\"");
        item = child;
    }
    if (!item) return Fail(L"no path");
    // The message takes the item in the rect's place and writes the rect of its text there.
    RECT r{};
    std::memcpy(&r, &item, sizeof(item));
    remote.Put(r);
    if (!remote.Send(tree, TVM_GETITEMRECT, TRUE)) return Fail(L"the node is not visible");
    remote.Get(r);
    OutRect("rect", ToScreen(tree, r));
    return 0;
}

int TreeSelected(HWND main) {
    HWND tree = FindChild(main, WC_TREEVIEWW);
    if (!tree) return Fail(L"no tree");
    Remote remote(tree);
    if (!remote.Ok()) return Fail(L"no memory in the window's process");
    std::vector<std::wstring> texts;
    for (auto item = reinterpret_cast<HTREEITEM>(SendPlain(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)); item;
         item = reinterpret_cast<HTREEITEM>(
             SendPlain(tree, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(item))))
        texts.insert(texts.begin(), NodeText(remote, tree, item));
    std::wstring joined;
    for (const std::wstring& text : texts) joined += (joined.empty() ? L"" : L" > ") + text;
    Out("selected", joined);
    return 0;
}

int List(HWND main, const wchar_t* wanted) {
    HWND list = FindChild(main, WC_LISTVIEWW);
    if (!list) return Fail(L"no list");
    Remote remote(list);
    if (!remote.Ok()) return Fail(L"no memory in the window's process");
    int count = int(SendPlain(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        LVITEMW item{};
        item.iSubItem = 0;
        item.pszText = remote.Text();
        item.cchTextMax = int(Remote::kTextChars);
        remote.Put(item);
        remote.Send(list, LVM_GETITEMTEXTW, WPARAM(i));
        if (remote.GetText() != wanted) continue;
        RECT r{};
        r.left = LVIR_LABEL;
        remote.Put(r);
        if (!remote.Send(list, LVM_GETITEMRECT, WPARAM(i))) return Fail(L"no rect for the item");
        remote.Get(r);
        RECT client{};
        GetClientRect(list, &client);
        RECT shown{};
        if (!IntersectRect(&shown, &r, &client)) return Fail(L"the item is scrolled out of sight");
        OutRect("rect", ToScreen(list, r));
        return 0;
    }
    return Fail(L"no item \"" + std::wstring(wanted) + L"\" among " + std::to_wstring(count));
}

int Rows(HWND main) {
    HWND list = FindChild(main, WC_LISTVIEWW);
    if (!list) return Fail(L"no list");
    Remote remote(list);
    if (!remote.Ok()) return Fail(L"no memory in the window's process");
    static const wchar_t* views[] = {L"icon", L"details", L"smallicon", L"list"};
    Out("view", views[GetWindowLongW(list, GWL_STYLE) & LVS_TYPEMASK]);
    int count = int(SendPlain(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        LVITEMW item{};
        item.pszText = remote.Text();
        item.cchTextMax = int(Remote::kTextChars);
        remote.Put(item);
        remote.Send(list, LVM_GETITEMTEXTW, WPARAM(i));
        Out("row", remote.GetText());
    }
    return 0;
}

int Header(HWND main, const wchar_t* wanted) {
    HWND list = FindChild(main, WC_LISTVIEWW);
    HWND header = list ? HWND(SendPlain(list, LVM_GETHEADER, 0, 0)) : nullptr;
    if (!header || !IsWindowVisible(header)) return Fail(L"no header shown");
    Remote remote(header);
    if (!remote.Ok()) return Fail(L"no memory in the window's process");
    int count = int(SendPlain(header, HDM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        HDITEMW item{};
        item.mask = HDI_TEXT | HDI_FORMAT;
        item.pszText = remote.Text();
        item.cchTextMax = int(Remote::kTextChars);
        remote.Put(item);
        if (!remote.Send(header, HDM_GETITEMW, WPARAM(i))) continue;
        if (remote.GetText() != wanted) continue;
        remote.Get(item);
        const int fmt = item.fmt;
        RECT r{};
        remote.Put(r);
        if (!remote.Send(header, HDM_GETITEMRECT, WPARAM(i))) return Fail(L"no rect for the header");
        remote.Get(r);
        OutRect("rect", ToScreen(header, r));
        Out("sort", fmt & HDF_SORTUP ? L"up" : fmt & HDF_SORTDOWN ? L"down" : L"none");
        return 0;
    }
    return Fail(L"no header \"" + std::wstring(wanted) + L"\" among " + std::to_wstring(count));
}

// The combo box's parts, read in its own process; null, or what went wrong.
const wchar_t* ReadComboInfo(HWND combo, COMBOBOXINFO& info) {
    Remote remote(combo);
    if (!remote.Ok()) return L"no memory in the window's process";
    remote.Put(info);
    if (!remote.Send(combo, CB_GETCOMBOBOXINFO, 0)) return L"no combo box info";
    remote.Get(info);
    return nullptr;
}

int Combo(HWND main) {
    HWND box = FindChild(main, WC_COMBOBOXEXW);
    if (!box) return Fail(L"no location box");
    HWND edit = reinterpret_cast<HWND>(SendPlain(box, CBEM_GETEDITCONTROL, 0, 0));
    HWND combo = reinterpret_cast<HWND>(SendPlain(box, CBEM_GETCOMBOCONTROL, 0, 0));
    if (!edit || !combo) return Fail(L"the location box has no edit or combo box");
    COMBOBOXINFO info{sizeof(info)};
    if (const wchar_t* problem = ReadComboInfo(combo, info)) return Fail(problem);
    RECT editRect{};
    GetWindowRect(edit, &editRect);
    OutRect("edit", editRect);
    OutRect("button", ToScreen(combo, info.rcButton));
    wchar_t text[1024] = {};
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(edit, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000,
                        &copied);
    Out("text", text);
    return 0;
}

// The strip of tabs: whether it shows, the tab chosen, and each tab's text and place on the screen.
int Tabs(HWND main) {
    HWND strip = FindChild(main, WC_TABCONTROLW);
    if (!strip) return Fail(L"no strip of tabs");
    Out("visible", IsWindowVisible(strip) ? L"1" : L"0");
    const int count = int(SendPlain(strip, TCM_GETITEMCOUNT, 0, 0));
    Out("count", std::to_wstring(count));
    Out("selected", std::to_wstring(int(SendPlain(strip, TCM_GETCURSEL, 0, 0))));
    Remote remote(strip);
    if (!remote.Ok()) return Fail(L"cannot reach the window's memory");
    for (int i = 0; i < count; ++i) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = remote.Text();
        item.cchTextMax = int(Remote::kTextChars);
        remote.Put(item);
        remote.Send(strip, TCM_GETITEMW, WPARAM(i));
        Out("tab", remote.GetText());
        RECT r{};
        remote.Put(r);
        remote.Send(strip, TCM_GETITEMRECT, WPARAM(i));
        remote.Get(r);
        OutRect("tab_rect", ToScreen(strip, r));
    }
    return 0;
}

// The entry of the dropped-down location box with that text, where the drop-down list shows it.
int Dropdown(HWND main, const wchar_t* wanted) {
    HWND box = FindChild(main, WC_COMBOBOXEXW);
    HWND combo = box ? reinterpret_cast<HWND>(SendPlain(box, CBEM_GETCOMBOCONTROL, 0, 0)) : nullptr;
    if (!combo) return Fail(L"no location box");
    COMBOBOXINFO info{sizeof(info)};
    if (const wchar_t* problem = ReadComboInfo(combo, info)) return Fail(problem);
    if (!info.hwndList || !IsWindowVisible(info.hwndList)) return Fail(L"the drop-down list is not open");
    Remote remote(combo);
    if (!remote.Ok()) return Fail(L"no memory in the window's process");
    int count = int(SendPlain(box, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        COMBOBOXEXITEMW item{};
        item.mask = CBEIF_TEXT;
        item.iItem = i;
        item.pszText = remote.Text();
        item.cchTextMax = int(Remote::kTextChars);
        remote.Put(item);
        if (!remote.Send(box, CBEM_GETITEMW, 0) || remote.GetText() != wanted) continue;
        // A list box message, which Wine carries across processes itself: the rect is local.
        RECT r{};
        if (SendPlain(info.hwndList, LB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r)) == LB_ERR)
            return Fail(L"no rect for the entry");
        RECT client{};
        GetClientRect(info.hwndList, &client);
        RECT shown{};
        if (!IntersectRect(&shown, &r, &client)) return Fail(L"the entry is scrolled out of sight");
        OutRect("rect", ToScreen(info.hwndList, r));
        return 0;
    }
    return Fail(L"no entry \"" + std::wstring(wanted) + L"\" among " + std::to_wstring(count));
}

int Desktop() {
    IShellFolder* desktop = nullptr;
    if (FAILED(SHGetDesktopFolder(&desktop))) return Fail(L"no desktop folder");
    ITEMIDLIST empty{};
    STRRET name{};
    wchar_t* text = nullptr;
    HRESULT hr =
        desktop->GetDisplayNameOf(reinterpret_cast<PCUITEMID_CHILD>(&empty), SHGDN_FORPARSING, &name);
    if (SUCCEEDED(hr)) hr = StrRetToStrW(&name, nullptr, &text);
    desktop->Release();
    if (FAILED(hr)) return Fail(L"no parsing name for the desktop");
    Out("desktop", text);
    CoTaskMemFree(text);
    return 0;
}

// A popup menu open anywhere: the system's menu class, shown.
int Menu() {
    for (HWND w = FindWindowExW(nullptr, nullptr, L"#32768", nullptr); w;
         w = FindWindowExW(nullptr, w, L"#32768", nullptr)) {
        RECT r{};
        if (IsWindowVisible(w) && GetWindowRect(w, &r)) {
            OutRect("rect", r);
            return 0;
        }
    }
    return Fail(L"no menu open");
}

// The focus of the main window's thread, wherever the pane keeps it (the location box in its inner edit).
int Focus(HWND main) {
    GUITHREADINFO info{sizeof(info)};
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &info))
        return Fail(L"no input state for the window's thread");
    HWND focus = info.hwndFocus;
    std::wstring name = !focus ? L"none" : focus == main ? L"window" : L"other " + ClassOf(focus);
    const std::pair<const wchar_t*, const wchar_t*> panes[] = {{WC_COMBOBOXEXW, L"location box"},
                                                               {WC_TREEVIEWW, L"tree"},
                                                               {WC_LISTVIEWW, L"list"},
                                                               {L"FolvaneSearchBar", L"search field"}};
    for (const auto& [className, pane] : panes) {
        HWND window = FindChild(main, className);
        if (focus && window && (focus == window || IsChild(window, focus))) name = pane;
    }
    Out("focus", name);
    return 0;
}

// The search bar: whether it shows, its field's text and cue, and what it says beside the field ("says":
// "status" ends an answer of the probe's).
int Search(HWND main) {
    HWND bar = FindChild(main, L"FolvaneSearchBar");
    if (!bar) return Fail(L"no search bar");
    Out("shown", IsWindowVisible(bar) ? L"yes" : L"no");
    HWND field = FindChild(bar, L"Edit"), status = FindChild(bar, L"Static");
    if (!field || !status) return Fail(L"the search bar lacks its field or its status");
    wchar_t text[1024] = {};
    SendMessageTimeoutW(field, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000,
                        nullptr);
    Out("text", text);
    Remote remote(field);
    if (remote.Ok() && SendPlain(field, EM_GETCUEBANNER, WPARAM(remote.Text()), LPARAM(Remote::kTextChars)))
        Out("cue", remote.GetText());
    text[0] = 0;
    GetWindowTextW(status, text, 1024);
    Out("says", text);
    RECT r{};
    GetWindowRect(bar, &r);
    OutRect("rect", r);
    return 0;
}

int Answered(HWND main) {
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result))
        return Fail(L"the window did not answer within 10 s");
    QueryPerformanceCounter(&end);
    std::printf("ms=%.1f\n", double(end.QuadPart - start.QuadPart) * 1000.0 / double(frequency.QuadPart));
    return 0;
}

int Progress() {
    HWND window = nullptr;
    for (HWND w = FindWindowExW(nullptr, nullptr, L"TProgressWindow", nullptr); w;
         w = FindWindowExW(nullptr, w, L"TProgressWindow", nullptr))
        if (IsWindowVisible(w) && lstrcmpiW(ImageOf(w).c_str(), L"Folvane.exe") == 0) window = w;
    if (!window) return Fail(L"no progress window shows");
    struct Buttons {
        std::vector<HWND> cancel;
    } buttons;
    EnumChildWindows(
        window,
        [](HWND w, LPARAM p) -> BOOL {
            wchar_t text[64] = L"";
            GetWindowTextW(w, text, 64);
            if (IsWindowVisible(w) && std::wstring(text) == L"Cancel")
                reinterpret_cast<Buttons*>(p)->cancel.push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&buttons));
    RECT r{};
    GetWindowRect(window, &r);
    OutRect("rect", r);
    std::printf("rows=%zu\n", buttons.cancel.size());
    if (!buttons.cancel.empty()) {
        GetWindowRect(buttons.cancel[0], &r);
        OutRect("cancel", r);
    }
    return 0;
}

} // namespace

namespace {

int Answer(int argc, wchar_t** argv) {
    std::wstring query = argc > 1 ? argv[1] : L"";
    int status = 0;
    if (query == L"desktop") {
        status = Desktop();
    } else {
        HWND main = FindMain();
        if (!main) {
            status = Fail(L"no Folvane window");
        } else if (query == L"window") {
            wchar_t title[1024] = {};
            GetWindowTextW(main, title, 1024);
            Out("title", title);
            RECT r{};
            GetWindowRect(main, &r);
            OutRect("rect", r);
        } else if (query == L"panes") {
            HWND tree = FindChild(main, WC_TREEVIEWW), list = FindChild(main, WC_LISTVIEWW);
            if (!tree || !list) {
                status = Fail(L"no tree or no list");
            } else {
                RECT r{};
                GetWindowRect(tree, &r);
                OutRect("tree", r);
                GetWindowRect(list, &r);
                OutRect("list", r);
            }
        } else if (query == L"tree") {
            status = Tree(main, argc - 2, argv + 2);
        } else if (query == L"tree-selected") {
            status = TreeSelected(main);
        } else if (query == L"list" && argc == 3) {
            status = List(main, argv[2]);
        } else if (query == L"rows") {
            status = Rows(main);
        } else if (query == L"header" && argc == 3) {
            status = Header(main, argv[2]);
        } else if (query == L"combo") {
            status = Combo(main);
        } else if (query == L"dropdown" && argc == 3) {
            status = Dropdown(main, argv[2]);
        } else if (query == L"tabs") {
            status = Tabs(main);
        } else if (query == L"focus") {
            status = Focus(main);
        } else if (query == L"menu") {
            status = Menu();
        } else if (query == L"answer") {
            status = Answered(main);
        } else if (query == L"progress") {
            status = Progress();
        } else if (query == L"search") {
            status = Search(main);
        } else {
            status =
                Fail(L"usage: probe window | tree TEXT... | tree-selected | list TEXT | combo | "
                     L"dropdown TEXT | desktop | panes | focus | menu | rows | header TEXT | tabs | answer | "
                     L"progress | search | serve");
        }
    }
    return status;
}

std::wstring FromUtf8(const std::string& text) {
    int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(size_t(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), size);
    return wide;
}

// One query a line; the words as a command line would give them, the program's name first.
int Serve() {
    std::string line;
    for (int c; (c = std::fgetc(stdin)) != EOF;) {
        if (c != '\n') {
            if (c != '\r') line += char(c);
            continue;
        }
        std::vector<std::wstring> words{L"probe"};
        std::wstring text = FromUtf8(line);
        line.clear();
        for (size_t start = 0;;) {
            size_t tab = text.find(L'\t', start);
            words.push_back(text.substr(start, tab == std::wstring::npos ? tab : tab - start));
            if (tab == std::wstring::npos) break;
            start = tab + 1;
        }
        std::vector<wchar_t*> argv;
        for (std::wstring& word : words) argv.push_back(word.data());
        int status = Answer(int(argv.size()), argv.data());
        std::printf("status=%d\n", status);
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int status = argc > 1 && std::wstring(argv[1]) == L"serve" ? Serve() : Answer(argc, argv);
    std::fflush(stdout);
    CoUninitialize();
    return status;
}
