// A dialog laid out in code, as the template DialogBoxIndirectParamW takes: no resource script to keep
// in step with the code that fills it. Positions are in dialog units, so the dialog manager scales the
// whole dialog with its font and the screen's DPI.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class DialogTemplate {
public:
    // The font is the main window's, at the size a form gives it (-12 px at 96 DPI is 9 pt).
    DialogTemplate(const std::wstring& title, short width, short height, DWORD style = 0,
                   const std::wstring& font = L"Segoe UI", WORD points = 9);

    // Predefined classes only.
    void AddButton(WORD id, const std::wstring& caption, short x, short y, short width, short height,
                   DWORD style = BS_PUSHBUTTON);
    void AddText(WORD id, const std::wstring& text, short x, short y, short width, short height,
                 DWORD style = SS_LEFT);

    // Text that breaks wherever the line ends, inside a long word too (a static text cuts a word wider
    // than itself): a read-only edit box without a frame, which a click can select from.
    void AddWrappedText(WORD id, const std::wstring& text, short x, short y, short width, short height);

    // Once the items are laid out, so that the dialog ends below the last of them.
    void SetHeight(short height) { m_words[m_countAt + 4] = WORD(height); }

    // The template itself: valid until the next Add, DWORD-aligned as DialogBoxIndirect needs.
    const DLGTEMPLATE* Get() const;

private:
    void AddItem(WORD classAtom, WORD id, const std::wstring& text, short x, short y, short width,
                 short height, DWORD style);
    void Put(const std::wstring& text);
    void PutDword(DWORD value);
    void Align();

    std::vector<WORD> m_words;
    size_t m_countAt = 0; // where the template's item count is kept
};
