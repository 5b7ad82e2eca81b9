// What a message does with the text it is given: a name or a path of any length keeps both its ends
// around an ellipsis, and the lines a message box is given are never wider or more than it can show,
// whatever the text (one word of 32,767 characters, thousands of lines, pairs of surrogates).
#include "error.h"
#include "message_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::string U8(const std::wstring& text) { return ToUtf8(text); }

std::vector<std::wstring> LinesOf(const std::wstring& text) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (size_t end; (end = text.find(L'\n', start)) != std::wstring::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

bool SplitsAPair(const std::wstring& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const bool high = text[i] >= 0xD800 && text[i] <= 0xDBFF,
                   low = text[i] >= 0xDC00 && text[i] <= 0xDFFF;
        if (high && (i + 1 == text.size() || !(text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF))) return true;
        if (low && (i == 0 || !(text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF))) return true;
    }
    return false;
}

TEST(MessageText, ALongNameKeepsBothEnds) {
    const std::wstring path = L"C:\\users\\someone\\" + std::wstring(300, L'd') + L"\\the last folder";
    const std::wstring shown = ShortForMessage(path);
    EXPECT_EQ(shown.size(), 80u);
    EXPECT_EQ(shown.find(L"C:\\users\\someone\\"), 0u) << U8(shown);
    EXPECT_EQ(shown.substr(shown.size() - 16), L"\\the last folder") << U8(shown);
    EXPECT_NE(shown.find(L"\u2026"), std::wstring::npos);
    EXPECT_EQ(U8(ShortForMessage(L"short\ttext")), "short?text") << "control characters shown as ?";
    EXPECT_EQ(U8(Quoted(L"beta.txt")), "\"beta.txt\"");
    // A pair of surrogates at either cut stays whole.
    std::wstring pairs;
    for (int i = 0; i < 100; ++i) pairs += L"\U0001F600";
    for (size_t most : {80u, 81u, 7u}) {
        std::wstring cut = ShortForMessage(pairs, most);
        EXPECT_FALSE(SplitsAPair(cut)) << most;
        EXPECT_LE(cut.size(), most + 1) << most;
    }
}

TEST(MessageText, AFittedMessageIsNeverWiderOrTallerThanAsked) {
    // Seven pixels a character, as a 9-point font near enough; a box of 440 pixels of text.
    auto width = [](const std::wstring& line) { return int(line.size()) * 7; };
    const int maxWidth = 440;
    const size_t maxLines = 40;
    std::wstring manyLines;
    for (int i = 0; i < 3000; ++i) manyLines += L"line " + std::to_wstring(i) + L"\n";
    std::wstring pairs;
    for (int i = 0; i < 2000; ++i) pairs += L"\U0001F600";
    const struct {
        const char* what;
        std::wstring message;
    } cases[] = {
        {"a typed text of 32,767 characters", L"Cannot go to \"" + std::wstring(32767, L'x') + L"\"."},
        {"a long sentence", std::wstring(L"word ") + std::wstring(L"and another word ").append(400, L'a')},
        {"thousands of lines", manyLines},
        {"pairs of surrogates without a space", pairs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring fitted = FitMessage(c.message, width, maxWidth, maxLines);
        const std::vector<std::wstring> lines = LinesOf(fitted);
        EXPECT_LE(lines.size(), maxLines);
        for (const std::wstring& line : lines) EXPECT_LE(width(line), maxWidth) << U8(line);
        EXPECT_FALSE(SplitsAPair(fitted));
    }
    // What fits is left as it is, its own lines included.
    const std::wstring plain = L"Renaming \"beta.txt\" failed: a name cannot be empty.\nTry again.";
    EXPECT_EQ(U8(FitMessage(plain, width, maxWidth, maxLines)), U8(plain));
    // Words are kept whole where they fit, and both ends of what is cut stay.
    const std::wstring fitted = FitMessage(manyLines, width, maxWidth, maxLines);
    EXPECT_EQ(fitted.find(L"line 0\nline 1\n"), 0u);
    EXPECT_NE(fitted.find(L"\u2026"), std::wstring::npos);
    EXPECT_NE(fitted.find(L"line 2999"), std::wstring::npos);
    const std::wstring sentence =
        FitMessage(L"The folder is there, but the shell cannot open it.", width, 140, 9);
    for (const std::wstring& line : LinesOf(sentence))
        EXPECT_TRUE(line.empty() || (line.front() != L' ' && line.back() != L' ')) << U8(line);
}

} // namespace
