// The system's plain controls as framework controls: a line of text, a push button and a progress bar.
// Each keeps what it was last given, so that setting the same value again costs no call to the window
// (a progress window sets its figures several times a second, most of them unchanged).
#pragma once

#include "control.h"
#include "events.h"

#include <string>

class TLabel : public TWinControl {
public:
    // `ellipsis` is the static control's style that shortens a text too long to fit (SS_ENDELLIPSIS,
    // or SS_PATHELLIPSIS for a path, which keeps its end).
    explicit TLabel(TComponent* owner, DWORD ellipsis = SS_ENDELLIPSIS);
    std::wstring ClassName() const override { return L"TLabel"; }

    const std::wstring& Caption() const noexcept { return m_caption; }
    void SetCaption(const std::wstring& caption);

protected:
    void CreateParams(TCreateParams& params) override;
    void HandleCreated() override;

private:
    DWORD m_ellipsis;
    std::wstring m_caption;
};

class TButton : public TWinControl {
public:
    explicit TButton(TComponent* owner);
    std::wstring ClassName() const override { return L"TButton"; }

    const std::wstring& Caption() const noexcept { return m_caption; }
    void SetCaption(const std::wstring& caption);
    bool Enabled() const noexcept { return m_enabled; }
    void SetEnabled(bool enabled);
    // What a click (or Space on the focused button) does.
    TNotifyEvent OnClick;
    // Clicks the button as the user does, through its window.
    void Click();

protected:
    void CreateParams(TCreateParams& params) override;
    void HandleCreated() override;
    bool Command(WORD code, LRESULT& result) override;

private:
    std::wstring m_caption;
    bool m_enabled = true;
};

// The common controls' own progress bar, in thousandths.
class TProgressBar : public TWinControl {
public:
    explicit TProgressBar(TComponent* owner);
    std::wstring ClassName() const override { return L"TProgressBar"; }

    int Position() const noexcept { return m_position; }
    // 0 to 1000.
    void SetPosition(int permille);

protected:
    void CreateParams(TCreateParams& params) override;
    void HandleCreated() override;

private:
    int m_position = 0;
};
