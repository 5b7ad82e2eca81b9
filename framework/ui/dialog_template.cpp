/*
 * Builds an in-memory dialog template as a vector of 16-bit words. The constructor writes the
 * header with an item count of zero, and each Add appends one item and increments that count. The
 * title and font follow the header as null-terminated strings. Get hands the words to the dialog
 * manager.
 */
#include "dialog_template.h"

namespace {
constexpr WORD kButtonClass = 0x0080;
constexpr WORD kEditClass = 0x0081;
constexpr WORD kStaticClass = 0x0082;
} // namespace

DialogTemplate::DialogTemplate(const std::wstring& title, short width, short height, DWORD style,
                               const std::wstring& font, WORD points) {
    PutDword(style | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT);
    PutDword(0); // extended style
    // The count sits at the start of the x, y, cx, cy run, so SetHeight finds cy four words later.
    m_countAt = m_words.size();
    m_words.push_back(0);
    // The dialog's x and y are zero, so its position is left to the dialog manager.
    for (short value : {short(0), short(0), width, height}) m_words.push_back(WORD(value));
    m_words.push_back(0); // no menu
    m_words.push_back(0); // the dialog's own class
    Put(title);
    m_words.push_back(points);
    Put(font);
}

void DialogTemplate::AddButton(WORD id, const std::wstring& caption, short x, short y, short width,
                               short height, DWORD style) {
    AddItem(kButtonClass, id, caption, x, y, width, height, style | WS_TABSTOP);
}

void DialogTemplate::AddText(WORD id, const std::wstring& text, short x, short y, short width, short height,
                             DWORD style) {
    // A name's "&" is a character of the name, not a mnemonic.
    AddItem(kStaticClass, id, text, x, y, width, height, style | SS_NOPREFIX);
}

void DialogTemplate::AddWrappedText(WORD id, const std::wstring& text, short x, short y, short width,
                                    short height) {
    AddItem(kEditClass, id, text, x, y, width, height, ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL);
}

const DLGTEMPLATE* DialogTemplate::Get() const {
    return reinterpret_cast<const DLGTEMPLATE*>(m_words.data());
}

void DialogTemplate::AddItem(WORD classAtom, WORD id, const std::wstring& text, short x, short y, short width,
                             short height, DWORD style) {
    // Each item must start on a DWORD boundary. With the header at 11 words, a one-letter title (2
    // words), the point size (1) and "Segoe UI" (9), 23 words are written, so one zero word pads
    // the total to 24 (48 bytes).
    Align();
    PutDword(style | WS_CHILD | WS_VISIBLE);
    PutDword(0); // extended style
    for (short value : {x, y, width, height}) m_words.push_back(WORD(value));
    m_words.push_back(id);
    // 0xFFFF followed by a word names the class by its predefined atom rather than by a string.
    m_words.push_back(0xFFFF);
    m_words.push_back(classAtom);
    Put(text);
    m_words.push_back(0); // no creation data
    // The count is stored as a single word, so each item increments it in place.
    ++m_words[m_countAt];
}

void DialogTemplate::Put(const std::wstring& text) {
    m_words.insert(m_words.end(), text.begin(), text.end());
    m_words.push_back(0);
}

void DialogTemplate::PutDword(DWORD value) {
    m_words.push_back(LOWORD(value));
    m_words.push_back(HIWORD(value));
}

void DialogTemplate::Align() {
    if (m_words.size() % 2) m_words.push_back(0);
}
