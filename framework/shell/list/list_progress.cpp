// The list's line of progress, drawn over its top while a big folder is read.
#include "list/shell_list_view.h"

#include <algorithm>
#include <utility>

namespace {
// A folder listed faster than this shows no progress: it would only flicker.
const double kProgressAfterMs = 300;
const double kProgressEveryMs = 100;

std::wstring WithThousands(size_t count) {
    std::wstring digits = std::to_wstring(count), grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += L',';
        grouped += digits[i];
    }
    return grouped;
}
} // namespace

std::wstring TCustomShellListView::ProgressText() const {
    if (!m_progressShown) return {};
    const FolderListing* listing = m_model->Listing();
    if (!listing)
        return m_model->Sorting() ? L"Sorting " + WithThousands(size_t(Rows().Count())) + L" items\u2026"
                                  : L"";
    size_t read = listing->ItemsRead();
    if (listing->Sorting()) return L"Sorting " + WithThousands(read) + L" items\u2026";
    return L"Reading the folder\u2026 " + WithThousands(read) + (read == 1 ? L" item" : L" items");
}

// Asked between slices: once the listing has taken a while, the line that tells how far it has got is
// drawn again every so often (and only that line).
void TCustomShellListView::UpdateProgress() {
    if (m_model->Refreshing()) return; // the rows shown are the progress
    double now = SliceClockMs();
    if (now - m_model->BusySince() < kProgressAfterMs || now - m_progressPaintedAt < kProgressEveryMs) return;
    m_progressShown = true;
    m_progressPaintedAt = now;
    RECT line = ProgressRect();
    InvalidateRect(Handle(), &line, TRUE);
}

void TCustomShellListView::HideProgress() {
    if (std::exchange(m_progressShown, false) && HandleAllocated()) {
        RECT line = ProgressRect();
        InvalidateRect(Handle(), &line, TRUE);
    }
    m_progressPaintedAt = 0;
}

RECT TCustomShellListView::ProgressRect() {
    RECT client{};
    GetClientRect(Handle(), &client);
    // In the details view the columns' header, a child window, covers the top of the page, and the page
    // is painted around it: the line goes under it.
    LONG top = 0;
    if (HWND header = ListView_GetHeader(Handle());
        header && m_viewStyle == vsReport && (GetWindowLongW(header, GWL_STYLE) & WS_VISIBLE)) {
        RECT place{};
        GetWindowRect(header, &place);
        MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&place), 2);
        top = std::clamp(place.bottom, LONG(0), client.bottom);
    }
    const LONG height = MulDiv(24, CurrentPPI(), 96);
    return RECT{0, top, client.right, std::min(top + height, client.bottom)};
}

void TCustomShellListView::PaintProgress(HDC dc) {
    std::wstring text = ProgressText();
    if (text.empty()) return;
    RECT line = ProgressRect();
    int margin = MulDiv(6, CurrentPPI(), 96);
    line.left += margin;
    HGDIOBJ font = SelectObject(dc, FontHandle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    DrawTextW(dc, text.c_str(), int(text.size()), &line,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, font);
}
