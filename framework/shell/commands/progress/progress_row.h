// One operation's row in the progress window: what it does and where to, a bar, the items and bytes
// done, the name in hand, the speed and the time left, and Pause and Cancel. The row only shows the job
// and passes the buttons on to it: the window owns the job.
#pragma once

#include "commands/transfer/transfer_job.h"
#include "control.h"
#include "std_controls.h"

class TProgressRow : public TWinControl {
public:
    // `ppi`: the window's, for the row's sizes from the start.
    TProgressRow(TComponent* owner, TransferJob& job, int ppi);
    std::wstring ClassName() const override { return L"TProgressRow"; }

    // Reads the job's progress and shows it; a text or a position that has not changed costs nothing.
    void Update();
    TransferJob& Job() const noexcept { return m_job; }
    bool Cancelling() const noexcept { return m_cancelling; }

    // The row's height at a DPI: every row is as high.
    static int HeightAt(int ppi);

    TLabel& Title() const noexcept { return *m_title; }
    TLabel& Counts() const noexcept { return *m_counts; }
    TLabel& Current() const noexcept { return *m_current; }
    TLabel& SpeedAndTime() const noexcept { return *m_speed; }
    TProgressBar& Bar() const noexcept { return *m_bar; }
    TButton& PauseButton() const noexcept { return *m_pause; }
    TButton& CancelButton() const noexcept { return *m_cancel; }

protected:
    void CreateParams(TCreateParams& params) override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void AlignControls(RECT& rect) override;

private:
    void TogglePause();
    void CancelJob();

    TransferJob& m_job;
    bool m_paused = false, m_cancelling = false;
    // Owned by the row as its components; plain pointers to reach them.
    TLabel *m_title, *m_counts, *m_current, *m_speed;
    TProgressBar* m_bar;
    TButton *m_pause, *m_cancel;
};
