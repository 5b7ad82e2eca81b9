/*
 * Paints a window through an off-screen 32-bit bitmap. Paint begins the window's paint, makes sure
 * the buffer covers the client area, and lets the caller draw into the buffer clipped to the area
 * to repaint. It then copies just that area to the screen. The buffer's context and bitmap are
 * kept between paints and only grow, and Release puts the context's first bitmap back before
 * freeing both. When no buffer can be made, the caller draws straight on the paint's context.
 */
#include "buffered_paint.h"

#include <algorithm>

namespace {

// BeginPaint when built and EndPaint when destroyed, so each return from Paint, even the early
// ones, ends the paint.
class PaintScope {
public:
    explicit PaintScope(HWND window) : m_window(window), m_dc(BeginPaint(window, &m_paint)) {}
    ~PaintScope() { EndPaint(m_window, &m_paint); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    HDC dc() const { return m_dc; }
    const RECT& area() const { return m_paint.rcPaint; }

private:
    HWND m_window;
    // Declared before m_dc: members are built in this order, so m_paint is zeroed before
    // BeginPaint in m_dc's initializer fills it.
    PAINTSTRUCT m_paint{};
    HDC m_dc;
};

// The control may leave fonts, colours and clipping in the buffer's context; each paint starts clean.
class SavedState {
public:
    // SaveDC returns a level, and RestoreDC pops back to exactly that level.
    explicit SavedState(HDC dc) : m_dc(dc), m_saved(SaveDC(dc)) {}
    ~SavedState() { RestoreDC(m_dc, m_saved); }
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;

private:
    HDC m_dc;
    int m_saved;
};

} // namespace

BufferedPaint::~BufferedPaint() { Release(); }

void BufferedPaint::Release() {
    // A bitmap still selected into a context cannot be deleted.
    if (m_dc && m_original) SelectObject(m_dc.get(), m_original);
    m_original = nullptr;
    m_dc.reset();
    m_bitmap.reset();
    m_width = m_height = 0;
}

bool BufferedPaint::Reserve(HDC screen, int width, int height) {
    // A buffer at least this large in both directions is used as it is.
    if (m_dc && width <= m_width && height <= m_height) return true;
    Release();
    // Grown only: a window resized back and forth keeps one buffer.
    width = std::max(width, 1);
    height = std::max(height, 1);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height makes a top-down bitmap, so its rows run like the window's, row 0 at the
    // top.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    handles::unique_hbitmap bitmap(CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    handles::unique_hdc dc(CreateCompatibleDC(screen));
    // Whichever handle was made is freed by its owner here, and m_dc stays null, so the next paint
    // tries again.
    if (!bitmap || !dc) return false;
    // The context's first bitmap is kept so that Release can select it back.
    m_original = SelectObject(dc.get(), bitmap.get());
    m_dc = std::move(dc);
    m_bitmap = std::move(bitmap);
    m_width = width;
    m_height = height;
    return true;
}

void BufferedPaint::Paint(HWND window, const std::function<void(HDC)>& draw) {
    PaintScope paint(window);
    const RECT& area = paint.area();
    if (IsRectEmpty(&area)) return;
    RECT client{};
    GetClientRect(window, &client);
    // The client rectangle starts at 0,0, so right and bottom are its width and height.
    if (!Reserve(paint.dc(), client.right, client.bottom)) {
        draw(paint.dc());
        return;
    }
    {
        SavedState state(m_dc.get());
        IntersectClipRect(m_dc.get(), area.left, area.top, area.right, area.bottom);
        draw(m_dc.get());
    }
    // The buffer holds client coordinates one to one, so the same rectangle is copied from it to
    // the screen.
    BitBlt(paint.dc(), area.left, area.top, area.right - area.left, area.bottom - area.top, m_dc.get(), area.left,
           area.top, SRCCOPY);
}
