#include "commands/transfer_window/transfer_question_dialogs.h"

#include "dialog_template.h"
#include "error.h"
#include "list/detail_values.h"

#include <algorithm>
#include <string>

namespace {

// A dialog's result: an answer's index above this, with kForAll added when "Do this for all" was
// ticked. 0 and -1 are what a dialog destroyed without EndDialog returns, so no answer is near them.
constexpr INT_PTR kAnswerBase = 0x10;
constexpr INT_PTR kForAll = 0x100;
constexpr INT_PTR kWithdrawn = 0x1000;

constexpr WORD kForAllBox = 200;
constexpr WORD kFirstAnswer = 300; // the answers' buttons, in the order of their enum

// What the dialog procedure needs: which answer Esc gives, and where to tell that it is open.
struct DialogState {
    int escapeAnswer = 0;
    WORD defaultAnswer = kFirstAnswer;
    HWND* shown = nullptr;
};

// Over the owner's middle, where the eye is, rather than the screen's (DS_CENTER's place under Wine);
// kept whole on the owner's monitor.
void CenterOnOwner(HWND dialog) {
    HWND owner = GetWindow(dialog, GW_OWNER);
    if (!owner || !IsWindowVisible(owner) || IsIconic(owner)) return;
    RECT around{}, mine{};
    GetWindowRect(owner, &around);
    GetWindowRect(dialog, &mine);
    const int width = mine.right - mine.left, height = mine.bottom - mine.top;
    int x = (around.left + around.right - width) / 2, y = (around.top + around.bottom - height) / 2;
    MONITORINFO monitor{sizeof monitor};
    if (GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor)) {
        const RECT& area = monitor.rcWork;
        x = std::max(int(area.left), std::min(x, int(area.right) - width));
        y = std::max(int(area.top), std::min(y, int(area.bottom) - height));
    }
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK QuestionProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        auto* state = reinterpret_cast<DialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
        switch (message) {
        case WM_INITDIALOG: {
            state = reinterpret_cast<DialogState*>(lParam);
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            if (state->shown) *state->shown = dialog;
            CenterOnOwner(dialog);
            // The wrapped texts are edit boxes: without their margins they line up with the labels.
            for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
                wchar_t name[8] = L"";
                GetClassNameW(child, name, 8);
                if (lstrcmpiW(name, L"Edit") == 0)
                    SendMessageW(child, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
            }
            SetFocus(GetDlgItem(dialog, state->defaultAnswer));
            return FALSE; // the focus is set
        }
        case WM_COMMAND: {
            if (!state || HIWORD(wParam) != BN_CLICKED) return FALSE;
            const WORD id = LOWORD(wParam);
            int answer = -1;
            if (id == IDCANCEL) answer = state->escapeAnswer;
            else if (id >= kFirstAnswer && id < kFirstAnswer + 3) answer = id - kFirstAnswer;
            if (answer < 0) return FALSE;
            const bool forAll = IsDlgButtonChecked(dialog, kForAllBox) == BST_CHECKED;
            EndDialog(dialog, kAnswerBase + answer + (forAll ? kForAll : 0));
            return TRUE;
        }
        case WM_DESTROY:
            if (state && state->shown) *state->shown = nullptr;
            return FALSE;
        }
    } catch (...) {
        ReportException(nullptr);
    }
    return FALSE;
}

// The answer's index and "for all", or none for a dialog closed without an answer.
struct Answered {
    bool given = false;
    int answer = 0;
    bool forAll = false;
};

Answered Show(HWND owner, const DialogTemplate& layout, DialogState& state) {
    const INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), layout.Get(), owner,
                                                   QuestionProc, reinterpret_cast<LPARAM>(&state));
    if (result < kAnswerBase || result >= kWithdrawn) return {};
    return {true, int((result - kAnswerBase) % kForAll), (result & kForAll) != 0};
}

std::wstring FolderOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return {};
    return path.substr(0, slash == 2 && path[1] == L':' ? 3 : slash);
}

std::wstring LeafOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// "12 KB, modified 6/15/2010 12:00 PM", as the list's Size and Date modified columns word them.
std::wstring FactsText(const ItemFacts& item) {
    std::wstring text = item.folder ? L"Folder" : KilobyteText(item.size);
    const uint64_t written = (uint64_t(item.written.dwHighDateTime) << 32) | item.written.dwLowDateTime;
    const std::wstring date = LocalTimeText(written);
    if (!date.empty()) text += L", modified " + date;
    return text;
}

// Dialog units: the margin, the width of the text, the height of one line of it.
constexpr short kMargin = 7, kWidth = 250, kLine = 9;

// Lines enough for a text of this length (a name may take up to 255 characters), in a line of kWidth.
short LinesFor(const std::wstring& text, int least) {
    constexpr size_t kCharactersInALine = 55;
    return short(std::clamp<size_t>((text.size() + kCharactersInALine - 1) / kCharactersInALine, least, 6));
}

} // namespace

Choice<NameTakenAnswer> AskNameTaken(HWND owner, const NameTakenQuestion& question, HWND* shown) {
    const wchar_t* kind = question.existing.folder ? L"folder" : L"file";
    DialogTemplate layout(L"Replace or Skip", kMargin * 2 + kWidth, 0, DS_CENTER);
    short y = kMargin;
    const std::wstring headline =
        std::wstring(L"The destination already has a ") + kind + L" named \"" + question.name + L"\".";
    layout.AddWrappedText(100, headline, kMargin, y, kWidth, kLine * LinesFor(headline, 1));
    y += kLine * LinesFor(headline, 1) + 8;
    constexpr short kLabel = 72;
    const struct {
        const wchar_t* label;
        const ItemFacts& item;
    } sides[] = {{L"The new one:", question.source}, {L"The one there:", question.existing}};
    WORD id = 101;
    for (const auto& side : sides) {
        layout.AddText(id++, side.label, kMargin, y, kLabel, kLine);
        layout.AddText(id++, FactsText(side.item), kMargin + kLabel, y, kWidth - kLabel, kLine);
        layout.AddText(id++, FolderOf(side.item.path), kMargin + kLabel, y + kLine, kWidth - kLabel, kLine,
                       SS_LEFT | SS_PATHELLIPSIS);
        y += kLine * 2 + 5;
    }
    // No mnemonics: a caption holds its words whole, for a reader of the screen as for a test.
    constexpr short kButton = 15;
    const std::wstring captions[] = {std::wstring(L"Replace the ") + kind + L" in the destination",
                                     std::wstring(L"Skip this ") + kind,
                                     std::wstring(L"Keep both ") + kind + L"s"};
    for (int answer = 0; answer < 3; ++answer) {
        const bool isDefault = answer == int(NameTakenAnswer::Skip);
        layout.AddButton(WORD(kFirstAnswer + answer), captions[answer], kMargin, y, kWidth, kButton,
                         isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        y += kButton + 3;
    }
    y += 2;
    layout.AddButton(kForAllBox, L"Do this for all", kMargin, y, kWidth, 10, BS_AUTOCHECKBOX);
    y += 10 + kMargin;
    layout.SetHeight(y);

    // Esc, and Enter on the default button, skip: neither loses a file.
    DialogState state{int(NameTakenAnswer::Skip), WORD(kFirstAnswer + int(NameTakenAnswer::Skip)), shown};
    const Answered answered = Show(owner, layout, state);
    if (!answered.given) return {NameTakenAnswer::Skip, true};
    return {NameTakenAnswer(answered.answer), answered.forAll};
}

Choice<FailureAnswer> AskFailure(HWND owner, const FailureQuestion& question, HWND* shown) {
    const std::wstring operation = question.operation.empty() ? L"Working on" : question.operation;
    DialogTemplate layout(operation + L" failed", kMargin * 2 + kWidth, 0, DS_CENTER);
    short y = kMargin;
    const std::wstring headline = operation + L" \"" + LeafOf(question.path) + L"\" failed.";
    layout.AddWrappedText(100, headline, kMargin, y, kWidth, kLine * LinesFor(headline, 1));
    y += kLine * LinesFor(headline, 1) + 4;
    layout.AddText(101, L"In " + FolderOf(question.path), kMargin, y, kWidth, kLine,
                   SS_LEFT | SS_PATHELLIPSIS);
    y += kLine + 4;
    const std::wstring reason =
        !question.reason.empty() ? question.reason : SystemMessage(HRESULT_FROM_WIN32(question.error));
    layout.AddWrappedText(102, reason, kMargin, y, kWidth, kLine * LinesFor(reason, 2));
    y += kLine * LinesFor(reason, 2) + 6;
    constexpr short kButton = 14, kButtonWidth = 50;
    const wchar_t* captions[] = {L"Try again", L"Skip", L"Cancel"};
    short x = kMargin + kWidth - 3 * kButtonWidth - 2 * 4;
    for (int answer = 0; answer < 3; ++answer) {
        const bool isDefault = answer == int(FailureAnswer::TryAgain);
        layout.AddButton(WORD(kFirstAnswer + answer), captions[answer], x, y, kButtonWidth, kButton,
                         isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        x += kButtonWidth + 4;
    }
    layout.AddButton(kForAllBox, L"Do this for all", kMargin, y + 2, kWidth - 3 * kButtonWidth - 3 * 4, 10,
                     BS_AUTOCHECKBOX);
    y += kButton + kMargin;
    layout.SetHeight(y);

    DialogState state{int(FailureAnswer::Cancel), WORD(kFirstAnswer + int(FailureAnswer::TryAgain)), shown};
    const Answered answered = Show(owner, layout, state);
    if (!answered.given) return {FailureAnswer::Cancel, true};
    return {FailureAnswer(answered.answer), answered.forAll};
}

void WithdrawQuestion(HWND dialog) {
    if (IsWindow(dialog)) EndDialog(dialog, kWithdrawn);
}
