#pragma once
// Painting a control that draws itself (a common control) through a bitmap in memory.
//
// Under Wine, an icon with an alpha channel drawn straight onto a window costs a round trip to the
// X server (about half a millisecond each: a page of a big list spent 100-150 ms on its icons alone);
// drawn into a device-independent bitmap it is blended inside the process. The page is then copied to
// the screen at once, which also keeps it from flickering.

#include "handles.h"

#include <windows.h>

#include <functional>

class BufferedPaint {
public:
    BufferedPaint() = default;
    BufferedPaint(const BufferedPaint&) = delete;
    BufferedPaint& operator=(const BufferedPaint&) = delete;
    ~BufferedPaint();

    // Answers WM_PAINT for `window`: `draw` paints the invalid part (background included) into the
    // device context it is given, clipped to that part. Without memory for the buffer it paints on
    // the screen instead.
    void Paint(HWND window, const std::function<void(HDC)>& draw);

private:
    bool Reserve(HDC screen, int width, int height);
    void Release();

    // In this order: the bitmap outlives the context it is selected into, and the selection is undone first.
    handles::unique_hbitmap m_bitmap;
    handles::unique_hdc m_dc;
    handles::selected_object m_selection;
    int m_width = 0;
    int m_height = 0;
};
