// A notice that does not block: a balloon at the top of a window, gone by itself after a while or when
// it is hidden. For problems the user did not cause by an action and need not answer.
#pragma once

#include "handles.h"

#include <string>

class NoticeBalloon {
public:
    NoticeBalloon() = default;
    NoticeBalloon(const NoticeBalloon&) = delete;
    NoticeBalloon& operator=(const NoticeBalloon&) = delete;

    // Shows text in a balloon pointing into the top left of anchor (replacing one shown already).
    // ppi is the anchor's pixels per inch, for the balloon's width.
    void Show(HWND anchor, const std::wstring& title, const std::wstring& text, int ppi);
    void Hide();
    // The text shown now, or "" when no balloon is showing.
    std::wstring Text() const;
    HWND Handle() const noexcept { return m_tip.get(); }

private:
    void Create(HWND anchor);

    handles::unique_hwnd m_tip;
    HWND m_anchor = nullptr;
    std::wstring m_title, m_text;
    std::wstring m_shown; // the text as the balloon draws it, in lines
};
