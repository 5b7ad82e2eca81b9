#include "commands/progress/progress_window.h"

#include "commands/progress/progress_row.h"
#include "under_wine.h"

#include <algorithm>
#include <stdexcept>

namespace {
const UINT kJobMessage = WM_APP + 30; // from the jobs' listeners: lParam 1 when one has ended
const UINT_PTR kUpdateTimer = 1;
const int kClientWidth = 480; // at 96 DPI
} // namespace

TProgressWindow::TProgressWindow(TComponent* owner) : TForm(owner) {
    SetCaption(L"Folvane: operations running");
    SetClientWidth(kClientWidth);
    SetClientHeight(TProgressRow::HeightAt(CurrentPPI()));
    // A form made in code is laid out at 96 DPI: it takes the monitor's, as one from a resource does.
    ScaleForPPI(DefaultMonitorPPI());
}

TProgressWindow::~TProgressWindow() {
    SetTimerRunning(false);
    // The rows go before the jobs they show; each job that goes cancels its work and waits for it.
    for (Entry& entry : m_entries) delete std::exchange(entry.row, nullptr);
    m_entries.clear();
}

// Owned by the window it comes up over, so that it stays above that window while the user works there.
// Under Wine with a window manager, a window shown with SW_SHOWNOACTIVATE takes the foreground all the
// same, and the keys typed in the main window would go to it (tests/wine/show_no_activate.cpp): there it
// is a window that is never activated, its buttons taken by the mouse.
void TProgressWindow::CreateParams(TCreateParams& params) {
    TForm::CreateParams(params);
    if (m_placeOver && IsWindow(m_placeOver)) params.WndParent = m_placeOver;
    if (RunningUnderWine()) params.ExStyle |= WS_EX_NOACTIVATE;
}

void TProgressWindow::Add(std::unique_ptr<TransferJob> job) {
    if (!job) return;
    m_entries.push_back(Entry{std::move(job), std::chrono::steady_clock::now(), nullptr});
    SetTimerRunning(true);
}

TransferListener TProgressWindow::Listener() { return PostTo(Handle(), kJobMessage, 0); }

bool TProgressWindow::AnyRunning() const {
    return std::any_of(m_entries.begin(), m_entries.end(), [](const Entry& e) { return !e.job->Finished(); });
}

bool TProgressWindow::ConfirmClose(HWND owner) {
    if (!AnyRunning()) return true;
    const int answer = MessageBoxW(owner,
                                   L"Operations are still running. Cancel them and close?\n\n"
                                   L"What is done stays done; a file halfway is removed, so that none is "
                                   L"left cut in half.",
                                   L"Folvane", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    if (answer != IDYES) return false;
    CancelAll();
    return true;
}

void TProgressWindow::CancelAll() {
    for (Entry& entry : m_entries) entry.job->Cancel();
    // Each stops within a second; a question it had open was withdrawn by the Cancel.
    for (Entry& entry : m_entries) entry.job->Wait();
    UpdateRows();
}

int TProgressWindow::RowCount() const noexcept {
    return int(
        std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.row != nullptr; }));
}

TProgressRow& TProgressWindow::Row(int index) const {
    for (const Entry& entry : m_entries) {
        if (entry.row && index-- == 0) return *entry.row;
    }
    throw std::out_of_range("no such row in the progress window");
}

void TProgressWindow::UpdateRows() {
    const auto now = std::chrono::steady_clock::now();
    std::vector<std::unique_ptr<TransferJob>> ended;
    bool rowsChanged = false;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->job->Finished()) {
            if (it->row) {
                delete it->row;
                rowsChanged = true;
            }
            ended.push_back(std::move(it->job));
            it = m_entries.erase(it);
            continue;
        }
        if (!it->row && now - it->added >= kShowAfter) {
            it->row = new TProgressRow(this, *it->job, CurrentPPI());
            it->row->SetParent(this);
            it->row->SetHeight(TProgressRow::HeightAt(CurrentPPI()));
            rowsChanged = true;
        } else if (it->row) {
            it->row->Update();
        }
        ++it;
    }
    if (rowsChanged) FitRows();
    if (m_entries.empty()) SetTimerRunning(false);
    // Last: a handler may start another operation and add it.
    for (std::unique_ptr<TransferJob>& job : ended) {
        if (OnFinished) OnFinished(std::move(job));
    }
}

// The window is as high as its rows, and shows while it has any. It comes up without taking the focus
// from the window the user is working in.
void TProgressWindow::FitRows() {
    const int rows = RowCount();
    if (!rows) {
        Hide();
        return;
    }
    SetClientHeight(rows * TProgressRow::HeightAt(CurrentPPI()));
    Realign();
    if (Visible() && IsWindowVisible(Handle())) return;
    RECT over{};
    if (m_placeOver && IsWindow(m_placeOver) && GetWindowRect(m_placeOver, &over)) {
        RECT own{};
        GetWindowRect(Handle(), &own);
        const int width = own.right - own.left, height = own.bottom - own.top;
        SetWindowPos(Handle(), nullptr, over.left + (over.right - over.left - width) / 2,
                     over.top + (over.bottom - over.top - height) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    Show(SW_SHOWNOACTIVATE);
}

void TProgressWindow::SetTimerRunning(bool running) {
    if (running == m_timerRunning) return;
    if (running) {
        if (!SetTimer(Handle(), kUpdateTimer, kUpdateMilliseconds, nullptr)) return;
    } else if (HandleAllocated()) {
        KillTimer(Handle(), kUpdateTimer);
    }
    m_timerRunning = running;
}

LRESULT TProgressWindow::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TIMER:
        if (wParam != kUpdateTimer) break;
        UpdateRows();
        return 0;
    case kJobMessage:
        // Progress is read on the timer, at its own pace; only an end is taken at once.
        if (lParam == 1) UpdateRows();
        return 0;
    case WM_CLOSE:
        // The close box stops the operations, as Explorer's does; each row goes once its job has ended.
        for (Entry& entry : m_entries) {
            if (entry.row) entry.row->CancelButton().Click();
        }
        return 0;
    default:
        break;
    }
    return TForm::WndProc(message, wParam, lParam);
}
