#include "location/search_bar.h"

#include "core/file_system_path.h"
#include "core/shell_folder.h"
#include "error.h"
#include "list/list_model.h"
#include "list/shell_list_view.h"
#include "search/search_status.h"

#include <commctrl.h>

namespace {
const UINT kSearchMessage = WM_APP + 40; // from the search's thread: lParam 1 once it has ended
// Sizes at 96 DPI, scaled to the bar's own.
const int kHeight = 28, kMargin = 3, kFieldWidth = 320, kGap = 8;

bool Plain(bool ctrl, bool shift, bool alt) {
    return !ctrl && !shift && !alt && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_SHIFT) >= 0;
}
} // namespace

// ---- the field ----

void TSearchField::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    params.WindowClass = L"EDIT";
    params.Style |= ES_AUTOHSCROLL;
    params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TSearchField::HandleCreated() {
    if (!m_cue.empty()) SendMessageW(Handle(), EM_SETCUEBANNER, TRUE, LPARAM(m_cue.c_str()));
}

std::wstring TSearchField::Text() const {
    if (!HandleAllocated()) return {};
    std::wstring text(size_t(GetWindowTextLengthW(Handle())) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(Handle(), text.data(), int(text.size()))));
    return text;
}

void TSearchField::SetText(const std::wstring& text) {
    if (HandleAllocated()) SetWindowTextW(Handle(), text.c_str());
}

void TSearchField::SetCue(const std::wstring& cue) {
    if (cue == m_cue) return;
    m_cue = cue;
    if (HandleAllocated()) SendMessageW(Handle(), EM_SETCUEBANNER, TRUE, LPARAM(m_cue.c_str()));
}

// ---- the bar ----

TSearchBar::TSearchBar(TComponent* owner) : TWinControl(owner) {
    SetTabStop(false);
    SetVisible(false); // with no search asked for, the window is its three panes
    SetHeight(kHeight);
    m_field = new TSearchField(this);
    m_status = new TLabel(this);
    m_field->SetParent(this);
    m_status->SetParent(this);
}

// The search lets go before the list it fills: its thread tells no one once this returns. The list,
// made before the bar, is freed after it, and asks it no more.
TSearchBar::~TSearchBar() {
    m_search.reset();
    SetShellListView(nullptr);
}

void TSearchBar::SetShellListView(TCustomShellListView* list) {
    if (m_list) {
        m_list->OnResultsKey = nullptr;
        m_list->OnResultsLeft = nullptr;
    }
    m_list = list;
    if (!m_list) return;
    m_list->OnResultsKey = [this](const MSG& message) { return ResultsKey(message); };
    m_list->OnResultsLeft = [this](TObject*) { FolderShown(); };
}

void TSearchBar::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    params.SystemClass = false;
    params.WindowClass = L"FolvaneSearchBar";
    params.Style |= WS_CLIPCHILDREN;
}

LRESULT TSearchBar::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(Handle(), &r);
        FillRect(reinterpret_cast<HDC>(wParam), &r, GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    case kSearchMessage:
        // A message of a search let go (or replaced) is stale.
        if (m_search && wParam == m_searchId) TakeResults(lParam == 1);
        return 0;
    default:
        return TWinControl::WndProc(message, wParam, lParam);
    }
}

void TSearchBar::AlignControls(RECT& rect) {
    const int ppi = CurrentPPI();
    auto px = [ppi](int at96) { return MulDiv(at96, ppi, 96); };
    const int margin = px(kMargin), height = std::max(0, int(rect.bottom - rect.top) - 2 * margin);
    const int fieldWidth = std::min(px(kFieldWidth), std::max(0, int(rect.right - rect.left) / 2));
    m_field->SetBounds(margin, margin, fieldWidth, height);
    // The status's line in the middle of the field's height.
    const int line = std::min(height, px(18));
    m_status->SetBounds(margin + fieldWidth + px(kGap), margin + (height - line) / 2,
                        std::max(0, int(rect.right) - margin - fieldWidth - px(kGap) - margin), line);
}

bool TSearchBar::HandleFormShortcut(const MSG& message) {
    if (message.message != WM_KEYDOWN || GetKeyState(VK_MENU) < 0 || !m_list) return false;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
    // The bar open with no search run yet: Esc in the list puts it away too (with results shown, the
    // list hands its Esc to ResultsKey; a name edited in the list keeps its own Esc).
    if (message.wParam == VK_ESCAPE && !ctrl && !shift && Visible() && m_list->HandleAllocated() &&
        message.hwnd == m_list->Handle()) {
        End();
        return true;
    }
    const bool asked = (message.wParam == VK_F3 && !ctrl && !shift) ||
                       ((message.wParam == 'F' || message.wParam == 'E') && ctrl && !shift);
    if (!asked) return false;
    Open();
    return true;
}

bool TSearchBar::HandleShortcut(const MSG& message) {
    if (!m_field->HandleAllocated() || message.hwnd != m_field->Handle()) return false;
    const bool alt = message.message == WM_SYSKEYDOWN && (message.lParam & (1 << 29));
    if (alt && message.wParam == VK_LEFT) {
        End();
        return true;
    }
    if (message.message != WM_KEYDOWN || !Plain(false, false, false)) return false;
    switch (message.wParam) {
    case VK_RETURN:
        Search(false);
        return true;
    case VK_ESCAPE:
        End();
        return true;
    case VK_F5:
        if (m_text.empty()) return false;
        m_field->SetText(m_text);
        Search(true);
        return true;
    default:
        return false;
    }
}

// What the list hears while it shows results, before its own keys.
bool TSearchBar::ResultsKey(const MSG& message) {
    const bool alt = message.message == WM_SYSKEYDOWN && (message.lParam & (1 << 29));
    if (alt && message.wParam == VK_LEFT) {
        End();
        return true;
    }
    if (message.message != WM_KEYDOWN || !Plain(false, false, false)) return false;
    if (message.wParam == VK_ESCAPE) {
        End();
        return true;
    }
    if (message.wParam == VK_F5 && !m_text.empty()) {
        m_field->SetText(m_text);
        Search(true);
        return true;
    }
    return false;
}

void TSearchBar::ShowCue() {
    TShellFolder* folder = m_list ? m_list->RootFolder() : nullptr;
    std::wstring name;
    try {
        if (folder) name = folder->DisplayName();
    } catch (const Exception&) {} // the cue says less; the search says why it cannot run, if it cannot
    std::wstring cue = L"Search";
    if (!name.empty()) cue += L" in " + name;
    m_field->SetCue(cue);
}

void TSearchBar::Open() {
    if (!m_list) return;
    ShowCue();
    SetVisible(true);
    HWND field = m_field->Handle();
    ::SetFocus(field);
    SendMessageW(field, EM_SETSEL, 0, -1);
}

void TSearchBar::Search(bool readDisk) {
    if (!m_list) return;
    const std::wstring text = m_field->Text();
    if (text.empty()) return;
    TShellFolder* folder = m_list->RootFolder();
    const std::wstring path = folder ? folder->PathName() : std::wstring();
    if (!IsFileSystemPath(path)) {
        m_status->SetCaption(L"Only a folder on a disk can be searched.");
        return;
    }
    m_search.reset();
    ++m_searchId;
    if (!m_list->ShowingResults()) m_folderModel = m_list->Model();
    m_list->SetModel(ListModel::ForResults(folder->Copy()));
    m_text = text;
    m_status->SetCaption(SearchStatusText(0, true));
    const bool hidden = (m_list->ObjectTypes() & otHidden) != 0;
    m_search = FolderSearch::Start({path, text, readDisk, hidden},
                                   PostSearchTo(Handle(), kSearchMessage, m_searchId));
}

void TSearchBar::TakeResults(bool finished) {
    FoundItems batch;
    m_search->TakeResults(batch);
    if (m_list && m_list->ShowingResults()) m_list->AddResults(std::move(batch));
    if (finished)
        m_status->SetCaption(
            SearchStatusText(m_search->Found(), false, m_search->Skipped(), m_search->Cancelled()));
    else m_status->SetCaption(SearchStatusText(m_search->Found(), true));
}

void TSearchBar::End() {
    m_search.reset();
    m_text.clear();
    m_status->SetCaption(L"");
    const bool hadFocus = Focused();
    if (m_list && m_list->ShowingResults() && m_folderModel) m_list->SetModel(std::move(m_folderModel));
    m_folderModel.reset();
    SetVisible(false);
    if (m_list && (hadFocus || m_list->Focused() || !GetFocus())) m_list->SetFocus();
}

// The list is to show a folder while it shows results: the folder's own model comes back first, the
// search lets go and the bar hides.
void TSearchBar::FolderShown() {
    m_search.reset();
    m_text.clear();
    m_status->SetCaption(L"");
    if (m_list && m_folderModel) m_list->SetModel(std::move(m_folderModel));
    m_folderModel.reset();
    const bool hadFocus = Focused();
    SetVisible(false);
    if (hadFocus && m_list) m_list->SetFocus();
}
