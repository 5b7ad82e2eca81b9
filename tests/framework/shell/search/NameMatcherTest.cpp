// Which names a search's text finds: the text anywhere in the name, case ignored as the file system
// ignores it; a text with `*` or `?` against the whole name. Names in other scripts fold by the same
// table, so a text finds exactly the names CompareStringOrdinal (the file system's comparison, case
// ignored) takes for it.
#include "search/name_matcher.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string U8(const std::wstring& text) {
    std::string out(
        size_t(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr)),
        '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), out.data(), int(out.size()), nullptr,
                        nullptr);
    return out;
}

bool ShellTakesSame(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), int(a.size()), b.c_str(), int(b.size()), TRUE) == CSTR_EQUAL;
}

TEST(NameMatcher, FindsTheTextInANameOrTheNameByAWildcard) {
    struct Case {
        const wchar_t* text;
        const wchar_t* name;
        bool matches;
    };
    const Case cases[] = {
        // Anywhere in the name, whatever the case.
        {L"report", L"Annual REPORT 2024.txt", true},
        {L"RePoRt", L"report.txt", true},
        {L"report.txt", L"report.tx", false},
        {L".txt", L"notes.TXT", true},
        {L"aab", L"aaab", true}, // a false start does not hide a later match
        {L"", L"anything", true},
        // Wildcards: the whole name.
        {L"*.log", L"server.LOG", true},
        {L"*.log", L"server.log.txt", false},
        {L"*.log", L".log", true},
        {L"report-??.txt", L"Report-07.txt", true},
        {L"report-??.txt", L"report-7.txt", false},
        {L"report-??.txt", L"report-123.txt", false},
        {L"a*b*c", L"aXXbYYc", true},
        {L"a*b*c", L"aXXbYY", false},
        {L"a*b*c", L"abcabc", true},
        {L"*", L"x", true},
        {L"?", L"xy", false},
        {L"?", L"\U0001F600", true}, // a character beyond the first plane is one character
        {L"*ab", L"aaab", true},     // a star tries again after a part that failed
        {L"ab*", L"xab", false},
        // Greek, Cyrillic, CJK: their letters fold as the file system folds them.
        {L"ΑΛΦΑ", L"αλφα.txt", true},
        {L"αλφα", L"ΆΛΦΑ", false}, // an accent is a letter of its own
        {L"alpha", L"αλφα", false},
        {L"ПРИВЕТ", L"привет мир.txt", true},
        {L"ёж", L"ЁЖИК", true},
        {L"日本", L"日本語フォルダ", true},
        {L"日本", L"中文文件夹", false},
        {L"*フォルダ", L"日本語フォルダ", true},
        {L"ＡＢＣ", L"ａｂｃ", true}, // fullwidth letters have their case
        {L"abc", L"ＡＢＣ", false},   // but are not the narrow ones
        // No locale's rules: no "ss" for "ß", no Turkish dotted capital I for "i".
        {L"strasse", L"STRAßE", false},
        {L"i", L"\u0130", false},
    };
    for (const Case& c : cases) {
        const NameMatcher matcher(c.text);
        EXPECT_EQ(matcher.Matches(c.name), c.matches) << U8(c.text) << " in " << U8(c.name);
        // A text without wildcards and of the name's length holds it exactly when the file system takes
        // the two for one name.
        const std::wstring text = c.text, name = c.name;
        if (!matcher.IsWildcard() && text.size() == name.size()) {
            EXPECT_EQ(matcher.Matches(name), ShellTakesSame(text, name))
                << U8(text) << " against " << U8(name);
        }
    }
}

// Every UTF-16 unit folds to one the file system takes for the same letter, and every pair of units it
// takes for one letter (a unit and its upper- and lower-case forms) folds alike.
TEST(NameMatcher, FoldsEveryUnitAsTheFileSystemComparesNames) {
    for (unsigned u = 1; u < 0x10000; ++u) {
        const wchar_t unit = wchar_t(u), folded = NameMatcher::Folded(unit);
        ASSERT_EQ(CompareStringOrdinal(&unit, 1, &folded, 1, TRUE), CSTR_EQUAL) << std::hex << u;
        ASSERT_EQ(NameMatcher::Folded(folded), folded) << std::hex << u;
        wchar_t forms[2] = {unit, unit};
        CharUpperBuffW(&forms[0], 1);
        CharLowerBuffW(&forms[1], 1);
        for (wchar_t form : forms) {
            if (CompareStringOrdinal(&unit, 1, &form, 1, TRUE) == CSTR_EQUAL) {
                ASSERT_EQ(NameMatcher::Folded(form), folded) << std::hex << u << " and " << unsigned(form);
            }
        }
    }
}

// A name longer than the matcher folds at once is matched whole.
TEST(NameMatcher, MatchesNamesOfAnyLength) {
    const std::wstring name = std::wstring(300, L'x') + L"Needle";
    EXPECT_TRUE(NameMatcher(L"NEEDLE").Matches(name));
    EXPECT_TRUE(NameMatcher(L"*needle").Matches(name));
    EXPECT_FALSE(NameMatcher(L"*needle?").Matches(name));
}

} // namespace
