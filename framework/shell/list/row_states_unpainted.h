// Many rows' selection (or places) changed at once without a redraw of each row.
//
// Wine's list view redraws every row whose state changes, and each redraw is an InvalidateRect, a
// request to the wineserver even for a row out of sight: 100,000 rows selected at once (Ctrl+A), or
// deselected by the click after it, kept the window from answering for 6.5 to 6.7 s, and so did the
// rows placed anew in the large icons. With redraw off the control only records the states, and the
// page is painted once when redraw comes back on.
#pragma once

#include <windows.h>

#include <commctrl.h>

// More selected rows than this are cheaper to deselect with redraw off and a repaint of the page after.
inline constexpr UINT kManySelectedRows = 64;

inline bool ManyRowsSelected(HWND list) { return ListView_GetSelectedCount(list) > kManySelectedRows; }

class RowStatesUnpainted {
public:
    // quiet: false leaves redraw as it is (a change of a few rows redraws just them).
    explicit RowStatesUnpainted(HWND list, bool quiet = true) : m_list(quiet ? list : nullptr) {
        if (m_list) SendMessageW(m_list, WM_SETREDRAW, FALSE, 0);
    }
    ~RowStatesUnpainted() {
        if (m_list) SendMessageW(m_list, WM_SETREDRAW, TRUE, 0);
    }
    RowStatesUnpainted(const RowStatesUnpainted&) = delete;
    RowStatesUnpainted& operator=(const RowStatesUnpainted&) = delete;

private:
    HWND m_list;
};
