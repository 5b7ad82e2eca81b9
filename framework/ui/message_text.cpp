#include "message_text.h"

namespace {
bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
} // namespace

std::wstring ShortForMessage(const std::wstring& text, size_t most) {
    std::wstring shown = text;
    if (most < 3) most = 3;
    if (shown.size() > most) {
        size_t head = (most - 1) / 2, tail = most - 1 - head;
        if (IsLowSurrogate(shown[head])) --head;
        size_t tailStart = shown.size() - tail;
        if (IsLowSurrogate(shown[tailStart])) ++tailStart;
        shown = shown.substr(0, head) + L"\u2026" + shown.substr(tailStart);
    }
    for (wchar_t& c : shown)
        if (c < L' ' || c == 0x7F) c = L'?';
    return shown;
}

std::wstring Quoted(const std::wstring& text) { return L"\"" + ShortForMessage(text) + L"\""; }
