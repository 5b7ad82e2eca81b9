#include "commands/progress/progress_row.h"

#include "commands/progress/progress_text.h"

namespace {
// Sizes at 96 DPI, scaled to the row's own.
const int kMargin = 10, kGap = 4, kLine = 18, kButtonWidth = 80, kButtonHeight = 24, kBarHeight = 18;
} // namespace

TProgressRow::TProgressRow(TComponent* owner, TransferJob& job, int ppi) : TWinControl(owner), m_job(job) {
    SetPPI(ppi);
    SetTabStop(false);
    SetAlign(alTop);
    m_title = new TLabel(this);
    m_bar = new TProgressBar(this);
    m_pause = new TButton(this);
    m_cancel = new TButton(this);
    m_counts = new TLabel(this);
    m_current = new TLabel(this);
    m_speed = new TLabel(this);
    // Tab order is the order of joining the row: the buttons come first, the texts take no focus.
    for (TWinControl* child :
         std::initializer_list<TWinControl*>{m_title, m_bar, m_pause, m_cancel, m_counts, m_current, m_speed})
        child->SetParent(this);
    m_title->SetCaption(OperationTitle(job.Request(), job.Undoing()));
    m_pause->SetCaption(L"&Pause");
    m_cancel->SetCaption(L"Cancel");
    m_pause->OnClick = [this](TObject*) { TogglePause(); };
    m_cancel->OnClick = [this](TObject*) { CancelJob(); };
    Update();
}

int TProgressRow::HeightAt(int ppi) {
    return MulDiv(2 * kMargin + 4 * kLine + 2 * kGap + kButtonHeight, ppi, 96);
}

void TProgressRow::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    params.SystemClass = false;
    params.WindowClass = L"FolvaneProgressRow";
    params.Style |= WS_CLIPCHILDREN;
}

void TProgressRow::Update() {
    const TransferProgress progress = m_job.Progress();
    m_counts->SetCaption(ItemsAndBytes(progress));
    m_current->SetCaption(CurrentItem(progress.current));
    m_speed->SetCaption(m_cancelling ? L"Cancelling..." : SpeedAndTimeLeft(progress));
    m_bar->SetPosition(ProgressPermille(progress));
}

void TProgressRow::TogglePause() {
    if (m_cancelling) return;
    m_paused = !m_paused;
    m_job.Pause(m_paused);
    m_pause->SetCaption(m_paused ? L"&Resume" : L"&Pause");
    Update();
}

void TProgressRow::CancelJob() {
    if (m_cancelling) return;
    m_cancelling = true;
    // A paused job is let go too: Cancel alone ends it, but it would show "Paused" until it has.
    m_job.Cancel();
    m_pause->SetEnabled(false);
    m_cancel->SetEnabled(false);
    Update();
}

LRESULT TProgressRow::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ERASEBKGND) {
        RECT r;
        GetClientRect(Handle(), &r);
        FillRect(reinterpret_cast<HDC>(wParam), &r, GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    return TWinControl::WndProc(message, wParam, lParam);
}

// The row's own layout, from its width: the title on top, the bar beside the two buttons, then a line
// each for the figures, the name in hand and the speed.
void TProgressRow::AlignControls(RECT& rect) {
    const int ppi = CurrentPPI();
    auto px = [ppi](int at96) { return MulDiv(at96, ppi, 96); };
    const int width = rect.right - rect.left, margin = px(kMargin), line = px(kLine), gap = px(kGap);
    const int inner = std::max(0, width - 2 * margin);
    const int buttonWidth = px(kButtonWidth), buttonHeight = px(kButtonHeight);
    int y = margin;
    m_title->SetBounds(margin, y, inner, line);
    y += line + gap;
    const int barWidth = std::max(0, inner - 2 * (buttonWidth + gap));
    m_bar->SetBounds(margin, y + (buttonHeight - px(kBarHeight)) / 2, barWidth, px(kBarHeight));
    m_pause->SetBounds(margin + barWidth + gap, y, buttonWidth, buttonHeight);
    m_cancel->SetBounds(margin + barWidth + gap + buttonWidth + gap, y, buttonWidth, buttonHeight);
    y += buttonHeight + gap;
    for (TLabel* label : {m_counts, m_current, m_speed}) {
        label->SetBounds(margin, y, inner, line);
        y += line;
    }
}
