// The window that shows the copies, moves and deletes running in the background, one row each. It is
// not modal: the main window goes on meanwhile, and another operation can start and get its own row.
// An operation shows only once it has run a second; its row goes when it ends, and the window hides
// when no row is left. The window owns each job while it runs and hands it back when it has ended, so
// that the caller keeps its result and its undo record:
//
//   window->OnFinished = [](std::unique_ptr<TransferJob> job) { undo.push_back(job->Result().undo); };
//   window->Add(TransferJob::Start(request, questions, window->Listener()));
#pragma once

#include "commands/transfer/transfer_job.h"
#include "form.h"

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class TProgressRow;

class TProgressWindow : public TForm {
public:
    // An operation that ends sooner never shows.
    static constexpr std::chrono::milliseconds kShowAfter{1000};
    // How often the rows read their figures: a few times a second, whatever the engine posts.
    static constexpr UINT kUpdateMilliseconds = 250;

    explicit TProgressWindow(TComponent* owner);
    ~TProgressWindow() override;
    std::wstring ClassName() const override { return L"TProgressWindow"; }

    // Takes over a job that has started.
    void Add(std::unique_ptr<TransferJob> job);
    // A listener to start a job with, so that the window learns at once that it ended (without one it
    // finds out at its next update, within a quarter of a second).
    TransferListener Listener();
    // A job that has ended, handed back on the window's thread. Without a handler it is freed.
    std::function<void(std::unique_ptr<TransferJob> job)> OnFinished;

    // The window it belongs to and comes up over, centred, when it shows (none: where the system puts
    // it): the window the operations were started from, so that it neither hides that window's location
    // box nor shows far from it, and stays above it. Before the window is made.
    void SetPlaceOver(HWND window) noexcept { m_placeOver = window; }

    // Some operation has not ended yet (shown or not).
    bool AnyRunning() const;
    // For the main window's close: true when it may close. With operations still running it asks
    // first, over `owner`; on Yes it cancels each and waits until each has stopped (a file halfway is
    // removed first, so none is left cut in half), and hands the jobs back.
    bool ConfirmClose(HWND owner);
    // Cancels every operation, waits for each to stop and hands them back.
    void CancelAll();

    // The rows shown, in the order their operations started.
    int RowCount() const noexcept;
    TProgressRow& Row(int index) const;

    // Looks at every job now: shows the ones that have run long enough, updates the rows, and hands
    // back the jobs that have ended. The window's timer calls it.
    void UpdateRows();

protected:
    void CreateParams(TCreateParams& params) override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct Entry {
        std::unique_ptr<TransferJob> job;
        std::chrono::steady_clock::time_point added;
        TProgressRow* row = nullptr; // owned by the window as its component, made once shown
    };
    void FitRows();
    void SetTimerRunning(bool running);

    std::vector<Entry> m_entries;
    bool m_timerRunning = false;
    HWND m_placeOver = nullptr;
};
