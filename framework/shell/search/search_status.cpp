/*
 * Words the line of text that reports a search: the count found, with whether the search is still
 * running, then how it ended and how many folders were skipped.
 */
#include "search/search_status.h"

namespace {
// Puts a comma before each group of three digits, counting from the right: 1234567 has 7 digits,
// so commas go before indexes 1 and 4, giving "1,234,567".
std::wstring Grouped(size_t count) {
    const std::wstring digits = std::to_wstring(count);
    std::wstring grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += L',';
        grouped += digits[i];
    }
    return grouped;
}
} // namespace

std::wstring SearchStatusText(size_t found, bool running, size_t skipped, bool cancelled) {
    std::wstring text = (running ? L"Searching\u2026 " : L"") + Grouped(found) + L" found";
    // While the search runs, only the count is shown, so skipped folders and a stop appear only at
    // its end.
    if (running) return text;
    if (cancelled) text += L" (stopped)";
    if (skipped == 1) text += L"; 1 folder could not be read";
    else if (skipped > 1) text += L"; " + Grouped(skipped) + L" folders could not be read";
    return text;
}
