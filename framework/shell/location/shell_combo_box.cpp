#include "location/shell_combo_box.h"

#include "core/shell_images.h"
#include "error.h"
#include "location/typed_location.h"

#include <algorithm>
#include <utility>

using handles::com_ptr;

TShellComboBox::TShellComboBox(TComponent* owner) : TWinControl(owner) {
    m_width = 145;
    m_height = 23;
}

TShellComboBox::~TShellComboBox() {
    if (m_navigator) m_navigator->RemoveListener(this);
    DestroyWnd();
}

void TShellComboBox::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    params.WindowClass = WC_COMBOBOXEXW;
    params.Style |= CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL;
    params.Height = m_height + DropDownHeight();
}

int TShellComboBox::DropDownHeight() const { return MulDiv(300, CurrentPPI(), 96); }

void TShellComboBox::HandleCreated() {
    if (UseShellImages)
        SendMessageW(Handle(), CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(SystemImageList(true)));
    ReadHeight();
    m_suggestions = new TSuggestionList(this, this);
    m_suggestions->OnPick = [this](const std::wstring& entry) { GoToLater(entry); };
    if (m_folder) Rebuild();
}

int TShellComboBox::Height() const { return m_height; }

// The window is given room for the drop-down list; the control keeps only its closed height.
void TShellComboBox::BoundsChanged() {
    if (!HandleAllocated()) return;
    m_settingBounds = true;
    SetWindowPos(Handle(), nullptr, m_left, m_top, m_width, m_height + DropDownHeight(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    m_settingBounds = false;
    ReadHeight();
}

void TShellComboBox::FontChanged() {
    TWinControl::FontChanged();
    int before = m_height;
    ReadHeight();
    if (m_height != before) RequestParentRealign();
}

void TShellComboBox::ReadHeight() {
    HWND combo = reinterpret_cast<HWND>(SendMessageW(Handle(), CBEM_GETCOMBOCONTROL, 0, 0));
    RECT r{};
    if (combo && GetWindowRect(combo, &r) && r.bottom > r.top) m_height = r.bottom - r.top;
}

std::wstring TShellComboBox::Text() {
    if (!HandleAllocated()) return m_current >= 0 ? m_entries[m_current].name : std::wstring();
    HWND edit = reinterpret_cast<HWND>(SendMessageW(Handle(), CBEM_GETEDITCONTROL, 0, 0));
    HWND source = edit ? edit : Handle();
    std::wstring text(size_t(GetWindowTextLengthW(source)) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(source, text.data(), int(text.size()))));
    return text;
}

int TShellComboBox::ItemIndex() {
    return HandleAllocated() ? int(SendMessageW(Handle(), CB_GETCURSEL, 0, 0)) : m_current;
}

// The entry of the folder `level` deep on the way to `current`: one known already, or the folder shown,
// needs no folder bound (the folder a big one is found in costs a pass over its whole directory).
TShellComboBox::Entry TShellComboBox::EntryOnThePath(const AbsolutePidl& current, int level) {
    AbsolutePidl item = current.Prefix(level);
    if (std::optional<Entry> known = KnownEntry(item.Key(), level)) return *known;
    if (m_folder && level == current.Depth() && m_folder->AbsoluteID().Equals(current))
        return MakeEntry(*m_folder, level);
    return MakeEntry(*TShellFolder::FromPidl(item), level);
}

std::optional<TShellComboBox::Entry> TShellComboBox::KnownEntry(const std::string& key, int indent) const {
    auto known = m_known.find(key);
    if (known == m_known.end()) return std::nullopt;
    Entry entry = known->second;
    entry.indent = indent;
    return entry;
}

TShellComboBox::Entry TShellComboBox::MakeEntry(const TShellFolder& item, int indent) {
    std::string key = item.AbsoluteID().Key();
    if (std::optional<Entry> known = KnownEntry(key, indent)) return *known;
    Entry entry;
    entry.pidl = item.AbsoluteID();
    entry.indent = indent;
    try {
        entry.name = item.DisplayName(SHGDN_INFOLDER);
    } catch (const Exception&) {
        entry.name = L"?";
    }
    if (item.AbsoluteID().IsDesktop()) {
        com_ptr<IShellFolder> desktop = TShellFolder::DesktopFolder();
        entry.image = ItemIconIndex(desktop.get(), reinterpret_cast<PCUITEMID_CHILD>(item.AbsoluteID().get()),
                                    &entry.openImage);
    } else {
        entry.image = ItemIconIndex(item.ParentShellFolder(), item.RelativeID(), &entry.openImage);
    }
    entry.image = std::max(entry.image, 0);
    entry.openImage = std::max(entry.openImage, 0);
    if (entry.name != L"?") {
        if (m_known.size() >= 256) m_known.clear();
        m_known.emplace(std::move(key), entry);
    }
    return entry;
}

HWND TShellComboBox::Edit() {
    return reinterpret_cast<HWND>(SendMessageW(Handle(), CBEM_GETEDITCONTROL, 0, 0));
}

namespace {
// Navigation refills the box, which it must not do inside the box's own notification: it is posted.
const UINT kPickPosted = WM_APP + 10;
const UINT kPathPosted = WM_APP + 11;
const UINT kFocusEditPosted = WM_APP + 12;

// Suggestions are read once typing pauses, not at every key.
const UINT_PTR kSuggestTimer = 1;
const UINT kSuggestAfterMs = 120;
} // namespace

void TShellComboBox::Suggest() {
    KillTimer(Handle(), kSuggestTimer);
    if (!m_suggestions) return;
    std::wstring typed = Text();
    std::wstring currentPath;
    try {
        if (m_folder && m_folder->IsFileSystem()) currentPath = m_folder->DisplayName(SHGDN_FORPARSING);
    } catch (const Exception&) {}
    bool typing = GetFocus() == Edit() && !(m_current >= 0 && typed == m_entries[m_current].name);
    std::vector<std::wstring> entries =
        typing ? SuggestFolders(typed, currentPath) : std::vector<std::wstring>();
    // A text that is already the one folder it completes to needs no list.
    if (entries.size() == 1 && entries[0] == typed) entries.clear();
    m_suggestions->Show(entries);
}

// The box's own keys come first: Backspace edits the text, and Alt+Up closes an open drop-down. While
// suggestions are shown, the arrows choose among them, Enter takes the one chosen and Esc closes them.
bool TShellComboBox::HandleShortcut(const MSG& message) {
    if (!HandleAllocated()) return false;
    if (m_suggestions && m_suggestions->Showing() && message.message == WM_KEYDOWN) {
        switch (message.wParam) {
        case VK_DOWN:
            m_suggestions->Choose(+1);
            return true;
        case VK_UP:
            m_suggestions->Choose(-1);
            return true;
        case VK_RETURN:
            if (int chosen = m_suggestions->Chosen(); chosen >= 0) {
                GoToLater(m_suggestions->Entry(chosen));
                return true;
            }
            break;
        case VK_ESCAPE:
            m_suggestions->Hide();
            return true;
        default:
            break;
        }
    }
    // F4 opens and closes the list, Alt+Down opens it: Wine's edit of an extended combo box passes
    // neither key on to its combo box.
    const bool dropped = SendMessageW(Handle(), CB_GETDROPPEDSTATE, 0, 0) != 0;
    const bool plain = GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_SHIFT) >= 0;
    if ((message.message == WM_KEYDOWN && message.wParam == VK_F4 && plain && GetKeyState(VK_MENU) >= 0) ||
        (message.message == WM_SYSKEYDOWN && message.wParam == VK_DOWN && (message.lParam & (1 << 29)) &&
         plain && !dropped)) {
        SendMessageW(Handle(), CB_SHOWDROPDOWN, !dropped, 0);
        return true;
    }
    if (dropped) return false;
    if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) return LeaveBox();
    // Down and Up in the closed box go to the next and the previous entry, as a pick does: left to
    // Wine's edit and combo box, they put the entry's name in the box and went nowhere.
    if (message.message == WM_KEYDOWN && (message.wParam == VK_DOWN || message.wParam == VK_UP) && plain &&
        GetKeyState(VK_MENU) >= 0 && m_current >= 0) {
        const int next = m_current + (message.wParam == VK_DOWN ? 1 : -1);
        if (next >= 0 && next < int(m_entries.size())) PostMessageW(Handle(), kPickPosted, WPARAM(next), 0);
        return true;
    }
    // F5 reads everything shown again from here too, as from the tree or the list.
    if (message.message == WM_KEYDOWN && message.wParam == VK_F5 && plain && GetKeyState(VK_MENU) >= 0 &&
        m_navigator) {
        m_navigator->RereadAll();
        return true;
    }
    return m_navigator && m_navigator->NavigationShortcut(message, true);
}

bool TShellComboBox::HandleFormShortcut(const MSG& message) {
    if (!HandleAllocated() || !IsWindowVisible(Handle()) || !IsWindowEnabled(Handle())) return false;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
    const bool alt = message.message == WM_SYSKEYDOWN && (message.lParam & (1 << 29));
    if (message.message == WM_SYSKEYDOWN) {
        if (!alt || ctrl || shift || message.wParam != 'D') return false;
        EnterBox();
        return true;
    }
    if (message.message != WM_KEYDOWN || GetKeyState(VK_MENU) < 0) return false;
    if (message.wParam == 'L' && ctrl && !shift) {
        EnterBox();
        return true;
    }
    if (message.wParam == VK_F4 && !ctrl && !shift && !Focused()) {
        EnterBox();
        SendMessageW(Handle(), CB_SHOWDROPDOWN, TRUE, 0);
        return true;
    }
    return false;
}

void TShellComboBox::EnterBox() {
    HWND edit = Edit();
    if (!edit) return;
    // From an edit inside a pane (a name being renamed), which is no control of ours, the pane itself.
    if (TWinControl* from = FindControl(GetFocus()); from && from != this) FocusCameFrom(from);
    if (GetFocus() != edit) ::SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 0, -1);
}

// A pane, not the form, which only passes the focus on to one.
void TShellComboBox::FocusCameFrom(TWinControl* from) {
    if (from && from->Parent() && from->HandleAllocated()) m_cameFrom = from->Handle();
}

// Esc gives up what was typed, and the focus goes back to the pane it came from, if it is still there.
bool TShellComboBox::LeaveBox() {
    m_keepTyped = false;
    ShowCurrentText();
    HWND back = std::exchange(m_cameFrom, nullptr);
    HWND form = GetAncestor(Handle(), GA_ROOT);
    if (back && IsWindow(back) && IsChild(form, back) && IsWindowVisible(back) && IsWindowEnabled(back))
        ::SetFocus(back);
    return true;
}

// A navigation that ends while the user types in the box (one that read its way for a while, or one
// started elsewhere) leaves what they typed and its selection alone: the box shows the new folder only
// while its text is still one it put there itself.
void TShellComboBox::FolderSelected(const TShellFolder& folder) {
    const bool typing = HandleAllocated() && TextIsTheUsers(Text());
    if (m_suggestions && !typing) m_suggestions->Hide();
    m_folder = folder.Copy();
    Rebuild();
    // A text relative to the folder shown completes differently from the new one.
    if (typing && m_suggestions && m_suggestions->Showing())
        SetTimer(Handle(), kSuggestTimer, kSuggestAfterMs, nullptr);
}

// While the focus is in the box, or on the message that refused its text; once the user has gone to
// another pane, the box names the folder shown again.
bool TShellComboBox::TextIsTheUsers(const std::wstring& text) {
    HWND focus = GetFocus();
    const bool refusing =
        m_keepTyped && (!focus || GetAncestor(focus, GA_ROOT) != GetAncestor(Handle(), GA_ROOT));
    return (focus == Edit() || refusing) && text != m_shownText;
}

// The desktop and its folders change seldom, and each costs the shell a name and an icon: they are read
// once, and again whenever the user drops the list down to look at them. So are the folders on the
// paths shown, which moving about a few folders asks for again and again.
void TShellComboBox::ReadDesktop() {
    m_known.clear();
    std::unique_ptr<TShellFolder> desktop = TShellFolder::Desktop();
    std::vector<Entry> entries;
    entries.push_back(MakeEntry(*desktop, 0));
    HRESULT enumerated = S_OK;
    for (const ChildPidl& child :
         EnumerateSorted(desktop->ShellFolder(), nullptr, SHCONTF_FOLDERS, enumerated))
        entries.push_back(MakeEntry(*desktop->Child(child.get()), 1));
    m_desktopEntries = std::move(entries);
}

void TShellComboBox::Rebuild() {
    if (!m_folder) return;
    if (m_desktopEntries.empty()) ReadDesktop();
    int current = -1;
    m_entries = EntriesFor(m_folder->AbsoluteID(), current);
    m_current = current;
    FillWindow();
}

// The desktop, its folders, and the path to `current` after the desktop's folder that it starts in.
std::vector<TShellComboBox::Entry> TShellComboBox::EntriesFor(const AbsolutePidl& current,
                                                              int& currentIndex) {
    std::vector<Entry> entries;
    entries.push_back(m_desktopEntries.front());
    int depth = current.Depth();
    currentIndex = depth == 0 ? 0 : -1;

    // The path below the first item of the current folder, inserted after that item.
    auto addPath = [&]() {
        for (int level = 2; level <= depth; ++level) entries.push_back(EntryOnThePath(current, level));
        currentIndex = int(entries.size()) - 1;
    };

    com_ptr<IShellFolder> desktopFolder = TShellFolder::DesktopFolder();
    ChildPidl first = depth > 0 ? current.ItemAt(0) : ChildPidl();
    bool pathPlaced = depth == 0;
    for (size_t i = 1; i < m_desktopEntries.size(); ++i) {
        const Entry& child = m_desktopEntries[i];
        entries.push_back(child);
        if (!pathPlaced) {
            // An equal name is not yet the same item (see TCustomShellTreeView::SelectFolder).
            // A folder of the desktop's own: its absolute ID is its ID within the desktop.
            auto id = reinterpret_cast<PCUITEMID_CHILD>(child.pidl.get());
            if (CompareItems(desktopFolder.get(), id, first.get()) == 0 &&
                child.pidl.Equals(current.Prefix(1))) {
                pathPlaced = true;
                currentIndex = int(entries.size()) - 1;
                addPath();
            }
        }
    }
    if (!pathPlaced) {
        // The first item is not one of the desktop's visible folders: show the path on its own.
        entries.push_back(EntryOnThePath(current, 1));
        currentIndex = int(entries.size()) - 1;
        addPath();
    }
    return entries;
}

void TShellComboBox::FillWindow() {
    if (!HandleAllocated()) return;
    HWND window = Handle(), edit = Edit();
    const std::wstring text = Text();
    const bool typed = edit && TextIsTheUsers(text);
    DWORD selStart = 0, selEnd = 0;
    if (typed) SendMessageW(edit, EM_GETSEL, WPARAM(&selStart), LPARAM(&selEnd));
    m_filling = true;
    SendMessageW(window, WM_SETREDRAW, FALSE, 0);
    SendMessageW(window, CB_RESETCONTENT, 0, 0);
    for (size_t i = 0; i < m_entries.size(); ++i) {
        COMBOBOXEXITEMW item{};
        item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_INDENT | CBEIF_LPARAM;
        item.iItem = INT_PTR(i);
        item.pszText = const_cast<wchar_t*>(m_entries[i].name.c_str());
        item.iImage = m_entries[i].image;
        item.iSelectedImage = m_entries[i].openImage;
        item.iIndent = m_entries[i].indent;
        item.lParam = LPARAM(i);
        SendMessageW(window, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    SendMessageW(window, WM_SETREDRAW, TRUE, 0);
    if (typed) {
        // Choosing the entry puts its name in the edit: what was typed goes back, as it was selected.
        if (m_current >= 0) SendMessageW(window, CB_SETCURSEL, WPARAM(m_current), 0);
        if (Text() != text) SetWindowTextW(edit, text.c_str());
        SendMessageW(edit, EM_SETSEL, selStart, selEnd);
    } else {
        ShowCurrentText();
        // Arrived with the focus in the box (an Enter there, say): the name is selected, and what is
        // typed next replaces it rather than joining it.
        if (edit && GetFocus() == edit) SendMessageW(edit, EM_SETSEL, 0, -1);
    }
    m_filling = false;
    InvalidateRect(window, nullptr, TRUE);
}

void TShellComboBox::ShowCurrentText() {
    if (!HandleAllocated() || m_current < 0) return;
    m_keepTyped = false;
    bool wasFilling = m_filling;
    m_filling = true;
    SendMessageW(Handle(), CB_SETCURSEL, WPARAM(m_current), 0);
    HWND edit = reinterpret_cast<HWND>(SendMessageW(Handle(), CBEM_GETEDITCONTROL, 0, 0));
    if (edit) SetWindowTextW(edit, m_entries[m_current].name.c_str());
    m_shownText = m_entries[m_current].name;
    m_filling = wasFilling;
}

void TShellComboBox::Navigate(const AbsolutePidl& target) {
    if (m_folder && m_folder->AbsoluteID().Equals(target)) {
        if (!TextIsTheUsers(Text())) ShowCurrentText();
        return;
    }
    if (m_navigator) {
        m_navigator->SelectFolder(target);
    } else {
        FolderSelected(*TShellFolder::FromPidl(target));
    }
}

void TShellComboBox::PickItem(int index) {
    if (index < 0 || index >= int(m_entries.size())) return;
    AbsolutePidl target = m_entries[index].pidl;
    // The entry's name, which the box put in its edit as it was chosen, is no text of the user's.
    if (Text() == m_entries[index].name) m_shownText = m_entries[index].name;
    Navigate(target);
}

// The text entered stays in the box while the way to its folder is read; what the user types meanwhile
// is theirs (FolderSelected), and a text refused is kept to be mended unless they have typed another.
void TShellComboBox::GoToPath(const std::wstring& typed) {
    m_keepTyped = false;
    std::wstring text = TrimmedLocationText(typed);
    const bool typedSince = TextIsTheUsers(Text()) && Text() != typed;
    if (text.empty() || (m_current >= 0 && text == m_entries[m_current].name)) {
        if (!typedSince) ShowCurrentText();
        return;
    }
    try {
        AbsolutePidl target = ResolveTypedLocation(typed, m_folder.get());
        if (!target) {
            if (!typedSince) ShowCurrentText();
            return;
        }
        Navigate(target);
    } catch (const Exception&) {
        if (!typedSince) KeepTypedText(typed);
        throw;
    }
}

// After a typed path fails, the text stays in the box, selected, so that it can be mended; the focus
// that the message takes away does not put the current folder back.
void TShellComboBox::KeepTypedText(const std::wstring& typed) {
    if (!HandleAllocated()) return;
    HWND edit = reinterpret_cast<HWND>(SendMessageW(Handle(), CBEM_GETEDITCONTROL, 0, 0));
    if (!edit) return;
    bool wasFilling = m_filling;
    m_filling = true;
    // The text is mostly there already: setting it again would shape it again (a second for 32,767
    // characters of many scripts).
    if (Text() != typed) SetWindowTextW(edit, typed.c_str());
    SendMessageW(edit, EM_SETSEL, 0, -1);
    m_filling = wasFilling;
    m_keepTyped = true;
    m_shownText.clear(); // the text is the user's again, to mend
}

LRESULT TShellComboBox::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kPickPosted) {
        PickItem(int(wParam));
        return 0;
    }
    if (message == kPathPosted) {
        if (m_typed.empty()) return 0;
        std::wstring typed = std::move(m_typed.front());
        m_typed.pop_front();
        // The text entered stays while its folder is found, selected: what is typed next replaces it.
        if (HWND edit = Edit(); edit && GetFocus() == edit && Text() == typed)
            SendMessageW(edit, EM_SETSEL, 0, -1);
        GoToPath(typed);
        return 0;
    }
    if (message == kFocusEditPosted) {
        HWND combo = reinterpret_cast<HWND>(SendMessageW(Handle(), CBEM_GETCOMBOCONTROL, 0, 0));
        if (HWND edit = Edit(); edit && combo && GetFocus() == combo) ::SetFocus(edit);
        if (!wParam) ListClosed();
        return 0;
    }
    if (message == WM_TIMER && wParam == kSuggestTimer) {
        Suggest();
        return 0;
    }
    return TWinControl::WndProc(message, wParam, lParam);
}

bool TShellComboBox::Command(WORD code, LRESULT& result) {
    if (m_filling) return false;
    switch (code) {
    case CBN_DROPDOWN:
        ReadDesktop();
        Rebuild();
        return true;
    case CBN_EDITCHANGE:
        // Mended by hand: leaving the box now puts the current folder back, as usual.
        m_keepTyped = false;
        SetTimer(Handle(), kSuggestTimer, kSuggestAfterMs, nullptr);
        return false;
    case CBN_CLOSEUP:
        // Wine's combo box takes the focus from the edit as its list drops down (tests/wine/
        // combo_box_ex_keys.cpp); this one, whose list is filled again as it drops, keeps it once the
        // list has closed, and the keys typed next would reach no edit.
        PostMessageW(Handle(), kFocusEditPosted, WPARAM(std::exchange(m_picked, false)), 0);
        return false;
    case CBN_SELENDOK:
        m_picked = true;
        PostMessageW(Handle(), kPickPosted, WPARAM(SendMessageW(Handle(), CB_GETCURSEL, 0, 0)), 0);
        return true;
    case CBN_SELCHANGE:
        // Arrow keys in the closed box move through the entries one by one, as the pick does.
        if (!SendMessageW(Handle(), CB_GETDROPPEDSTATE, 0, 0))
            PostMessageW(Handle(), kPickPosted, WPARAM(SendMessageW(Handle(), CB_GETCURSEL, 0, 0)), 0);
        return true;
    default:
        return false;
    }
}

// Shows the text in the box and goes there once the notification or key that asked for it is over.
void TShellComboBox::GoToLater(std::wstring typed) {
    if (m_suggestions) m_suggestions->Hide();
    KillTimer(Handle(), kSuggestTimer);
    if (HWND edit = Edit(); edit && Text() != typed) {
        bool wasFilling = std::exchange(m_filling, true);
        SetWindowTextW(edit, typed.c_str());
        m_filling = wasFilling;
    }
    m_shownText = typed;
    m_typed.push_back(std::move(typed));
    PostMessageW(Handle(), kPathPosted, 0, 0);
}

// The list closed with no entry picked (Esc, F4, F6, Tab, a click elsewhere): an entry the arrows
// chose in it is not the folder shown, and the box names the folder shown again.
void TShellComboBox::ListClosed() {
    const int chosen = int(SendMessageW(Handle(), CB_GETCURSEL, 0, 0));
    if (chosen >= 0 && chosen != m_current) ShowCurrentText();
}

bool TShellComboBox::Notify(NMHDR& header, LRESULT& result) {
    if (header.code != CBEN_ENDEDITW) return false;
    if (m_suggestions) m_suggestions->Hide();
    auto& info = reinterpret_cast<NMCBEENDEDITW&>(header);
    result = FALSE;
    switch (info.iWhy) {
    case CBENF_RETURN:
        // The notification's copy stops at CBEMAXSTRLEN; the box itself holds all that was typed.
        GoToLater(Text());
        break;
    case CBENF_ESCAPE:
        m_keepTyped = false;
        ShowCurrentText();
        break;
    case CBENF_KILLFOCUS:
        if (info.fChanged && !m_keepTyped) ShowCurrentText();
        break;
    default:
        break;
    }
    return true;
}
