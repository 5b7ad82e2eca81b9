// A font as a form describes it: a face name and a pixel height at some DPI. The GDI font is made on
// demand and remade when anything changes.
#pragma once

#include "handles.h"

#include <cstdint>
#include <string>

// Colours: an RGB value, or a system colour index with the top bit set.
enum TColor : uint32_t {
    clBtnFace = 0x80000000u | COLOR_BTNFACE,
    clWindow = 0x80000000u | COLOR_WINDOW,
    clWindowText = 0x80000000u | COLOR_WINDOWTEXT,
    clBlack = 0x000000u,
    clWhite = 0xFFFFFFu,
};
COLORREF ColorToRGB(TColor color);

enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

class TFont {
public:
    std::wstring Name() const { return m_name; }
    void SetName(const std::wstring& name);
    // Negative: character height; positive: cell height; in pixels at PixelsPerInch.
    int Height() const { return m_height; }
    void SetHeight(int height);
    BYTE Charset() const { return m_charset; }
    void SetCharset(BYTE charset);
    TColor Color() const { return m_color; }
    void SetColor(TColor color) { m_color = color; }
    uint8_t Style() const { return m_style; }
    void SetStyle(uint8_t style);
    int PixelsPerInch() const { return m_ppi; }
    // Rescales the height to another DPI, as when a window moves to another monitor.
    void ScaleTo(int ppi);

    HFONT Handle();
    // Hands the current GDI font to the caller, so that it can stay alive until every window that
    // uses it has been given the new one.
    handles::unique_hfont TakeHandle() { return std::move(m_handle); }

private:
    std::wstring m_name = L"Segoe UI";
    int m_height = -12;
    int m_ppi = 96;
    BYTE m_charset = DEFAULT_CHARSET;
    TColor m_color = clWindowText;
    uint8_t m_style = 0;
    handles::unique_hfont m_handle;
};
