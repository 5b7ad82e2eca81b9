/*
 * Paints a window through an off-screen 32-bit bitmap that is kept between paints and only
 * replaced when the client area outgrows it: Paint reserves the buffer, has the caller draw the
 * invalid part into it, then copies that part to the screen.
 */
#include "buffered_paint.h"

#include <algorithm>

BufferedPaint::~BufferedPaint() { Release(); }

void BufferedPaint::Release() {
    m_selection.reset();
    m_dc.reset();
    m_bitmap.reset();
    m_width = m_height = 0;
}

bool BufferedPaint::Reserve(HDC screen, int width, int height) {
    if (m_dc && width <= m_width && height <= m_height) return true;
    Release();
    // Grown only: a window resized back and forth keeps one buffer.
    width = std::max(width, 1);
    height = std::max(height, 1);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height makes the bitmap top-down, so its pixel coordinates match the window's
    // client coordinates.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    handles::unique_hbitmap bitmap(CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    handles::unique_hdc dc(CreateCompatibleDC(screen));
    // The locals free whatever was made, and the members stay released, so the next paint tries
    // again.
    if (!bitmap || !dc) return false;
    m_selection = handles::selected_object(dc.get(), bitmap.get());
    m_dc = std::move(dc);
    m_bitmap = std::move(bitmap);
    m_width = width;
    m_height = height;
    return true;
}

void BufferedPaint::Paint(HWND window, const std::function<void(HDC)>& draw) {
    handles::paint_dc paint(window);
    const RECT& area = paint.area();
    if (IsRectEmpty(&area)) return;
    RECT client{};
    GetClientRect(window, &client);
    // The client rectangle starts at 0,0, so right and bottom are its width and height.
    if (!Reserve(paint.get(), client.right, client.bottom)) {
        draw(paint.get());
        return;
    }
    {
        // The control may leave fonts, colours and clipping in the buffer's context; each paint starts clean.
        handles::saved_dc_state state(m_dc.get());
        IntersectClipRect(m_dc.get(), area.left, area.top, area.right, area.bottom);
        draw(m_dc.get());
    }
    // The buffer spans the client area, so the invalid part is copied from and to the same
    // coordinates.
    BitBlt(paint.get(), area.left, area.top, area.right - area.left, area.bottom - area.top, m_dc.get(),
           area.left, area.top, SRCCOPY);
}
