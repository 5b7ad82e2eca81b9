/*
 * A form's font is described by face, height in pixels at m_ppi, charset and style. Every setter
 * discards the cached HFONT, and Handle rebuilds it from those fields on its next call.
 */
#include "font.h"

COLORREF ColorToRGB(TColor color) {
    // With the top bit set, the low byte is a system colour index, so clWindow resolves to the
    // current window colour.
    if (color & 0x80000000u) return GetSysColor(int(color & 0xFF));
    return COLORREF(color);
}

void TFont::SetName(const std::wstring& name) {
    m_name = name;
    m_handle.reset();
}

void TFont::SetHeight(int height) {
    m_height = height;
    m_handle.reset();
}

void TFont::SetCharset(BYTE charset) {
    m_charset = charset;
    m_handle.reset();
}

void TFont::SetStyle(uint8_t style) {
    m_style = style;
    m_handle.reset();
}

void TFont::ScaleTo(int ppi) {
    if (ppi == m_ppi) return;
    // Rescaling a height of -12 from 96 to 144 DPI gives MulDiv(-12, 144, 96) = -18. A height
    // stays a character height or a cell height as its sign was.
    m_height = MulDiv(m_height, ppi, m_ppi);
    m_ppi = ppi;
    m_handle.reset();
}

HFONT TFont::Handle() {
    if (!m_handle) {
        LOGFONTW lf{};
        lf.lfHeight = m_height;
        lf.lfWeight = (m_style & fsBold) ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = (m_style & fsItalic) != 0;
        lf.lfUnderline = (m_style & fsUnderline) != 0;
        lf.lfStrikeOut = (m_style & fsStrikeOut) != 0;
        lf.lfCharSet = m_charset;
        lf.lfQuality = DEFAULT_QUALITY;
        // lstrcpynW stops at LF_FACESIZE, so at most 31 characters of the name are kept.
        lstrcpynW(lf.lfFaceName, m_name.c_str(), LF_FACESIZE);
        m_handle.reset(CreateFontIndirectW(&lf));
    }
    return m_handle.get();
}
