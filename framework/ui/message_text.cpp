/*
 * Shortens names and paths for messages and breaks a whole message into lines a message box can
 * show. ShortForMessage keeps both ends of a long text around one ellipsis, and Quoted and
 * QuotedPath add quotes with their own limits. FitMessage splits the message at its own breaks and
 * hands each paragraph to WrapParagraph, which fills lines word by word and calls FittingStart to
 * break a word wider than a line; the middle lines then give way to an ellipsis.
 */
#include "message_text.h"

#include <vector>

namespace {
// This is the second half of a surrogate pair, so a cut just before it would leave its first half
// alone.
bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
} // namespace

std::wstring ShortForMessage(const std::wstring& text, size_t most) {
    std::wstring shown = text;
    if (most < 3) most = 3;
    if (shown.size() > most) {
        // One character goes to the ellipsis and the odd one to the tail: for 80, head is 39 and
        // tail is 40. A cut on a low surrogate drops the whole pair, so the result can be one
        // character shorter.
        size_t head = (most - 1) / 2, tail = most - 1 - head;
        if (IsLowSurrogate(shown[head])) --head;
        size_t tailStart = shown.size() - tail;
        if (IsLowSurrogate(shown[tailStart])) ++tailStart;
        shown = shown.substr(0, head) + L"\u2026" + shown.substr(tailStart);
    }
    // This runs after the cut, so a line break or tab inside a name shows as "?" and cannot break
    // the message's layout.
    for (wchar_t& c : shown)
        if (c < L' ' || c == 0x7F) c = L'?';
    return shown;
}

std::wstring Quoted(const std::wstring& text) { return L"\"" + ShortForMessage(text) + L"\""; }

std::wstring QuotedPath(const std::wstring& path) {
    return L"\"" + ShortForMessage(path, kLongestWholePath) + L"\"";
}

namespace {
// The longest start of `text` that fits, at least one character (two for a pair of surrogates).
size_t FittingStart(const std::wstring& text, const std::function<int(const std::wstring&)>& width,
                    int maxWidth) {
    // The search starts at one, so a single character is taken even when none fits, and the
    // caller's loop always moves on.
    size_t low = 1, high = text.size();
    while (low < high) {
        // Rounding up keeps middle above low, so setting low to middle always makes progress.
        size_t middle = (low + high + 1) / 2;
        if (width(text.substr(0, middle)) <= maxWidth) low = middle;
        else high = middle - 1;
    }
    if (low < text.size() && IsLowSurrogate(text[low])) {
        if (low > 1) --low;
        else ++low;
    }
    return low;
}

void WrapParagraph(const std::wstring& paragraph, const std::function<int(const std::wstring&)>& width,
                   int maxWidth, std::vector<std::wstring>& lines) {
    std::wstring line;
    size_t at = 0;
    do {
        size_t space = paragraph.find(L' ', at);
        std::wstring word =
            paragraph.substr(at, space == std::wstring::npos ? std::wstring::npos : space - at);
        // After the last word this points past the end, which ends the loop; an empty paragraph
        // still adds one empty line.
        at = space == std::wstring::npos ? paragraph.size() + 1 : space + 1;
        std::wstring joined = line.empty() ? word : line + L' ' + word;
        if (width(joined) <= maxWidth) {
            line = std::move(joined);
            continue;
        }
        if (!line.empty()) lines.push_back(line);
        line = std::move(word);
        while (!line.empty() && width(line) > maxWidth) {
            size_t fits = FittingStart(line, width, maxWidth);
            lines.push_back(line.substr(0, fits));
            line.erase(0, fits);
        }
    } while (at <= paragraph.size());
    lines.push_back(line);
}
} // namespace

std::wstring FitMessage(const std::wstring& message, const std::function<int(const std::wstring&)>& width,
                        int maxWidth, size_t maxLines) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (;;) {
        size_t end = message.find(L'\n', start);
        std::wstring paragraph =
            message.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (!paragraph.empty() && paragraph.back() == L'\r') paragraph.pop_back();
        WrapParagraph(paragraph, width, maxWidth, lines);
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    if (maxLines < 3) maxLines = 3;
    if (lines.size() > maxLines) {
        const size_t head = (maxLines - 1) / 2, tail = maxLines - 1 - head;
        lines.erase(lines.begin() + std::ptrdiff_t(head), lines.end() - std::ptrdiff_t(tail));
        lines.insert(lines.begin() + std::ptrdiff_t(head), L"\u2026");
    }
    std::wstring fitted;
    for (size_t i = 0; i < lines.size(); ++i) fitted += (i ? L"\n" : L"") + lines[i];
    return fitted;
}
