/*
 * Makes one fuzz input per call from a single mt19937, so the same seed and paths always give the
 * same sequence. Next picks one of four makers. Printable, RandomUnicode, MutatedPath and Hostile
 * each build a text from the fixed tables here. MutatedPath also reuses RandomUnicode, and both
 * MutatedPath and Hostile draw on the real paths given. Hex turns any text into code units that
 * can be reported.
 */
#include "support/LocationFuzzTexts.h"

#include <cstdio>
#include <cwctype>
#include <iterator>

namespace location_fuzz {
namespace {

// Code-point ranges to draw from, each as [first, last].
struct Range {
    wchar_t first, last;
};
// A pick first chooses a range with equal chance, then a code point within it. A range of a single
// point is therefore chosen as often as a wide one.
constexpr Range kMarks[] = {{0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05C7}, {0x0610, 0x061A},
                            {0x064B, 0x065F}, {0x0670, 0x0670}, {0x06D6, 0x06ED}, {0x0900, 0x0903},
                            {0x093A, 0x094F}, {0x0E31, 0x0E3A}, {0x20D0, 0x20F0}, {0xFE20, 0xFE2F}};
constexpr Range kRightToLeft[] = {{0x05D0, 0x05EA}, {0x0620, 0x064A}, {0x0671, 0x06D3}, {0x0700, 0x074F}};
constexpr Range kBidiControls[] = {{0x200E, 0x200F}, {0x202A, 0x202E}, {0x2066, 0x2069}, {0x061C, 0x061C}};
constexpr Range kOddities[] = {{0x0001, 0x001F}, {0x007F, 0x009F}, {0xFFFE, 0xFFFF},
                               {0xFEFF, 0xFEFF}, {0x200B, 0x200D}, {0xFFF9, 0xFFFD}};
// std::size counts the literal's terminating null, so every draw uses size minus one. That gives
// 21 characters, indices 0 to 20, and the null is never drawn.
constexpr wchar_t kPathCharacters[] = L"\\/:.*?\"<>|% ~$;,[]#&'";

const wchar_t* const kHostile[] = {
    L"CON",
    L"NUL",
    L"COM1",
    L"LPT1",
    L"aux.txt",
    L"C:\\CON",
    L"C:\\windows\\NUL",
    L"\\\\.\\C:",
    L"\\\\.\\",
    L"\\\\.\\PhysicalDrive0",
    L"\\\\.\\pipe\\x",
    L"\\\\?\\C:\\",
    L"\\\\?\\C:\\windows\\.",
    L"\\\\?\\UNC\\server\\share",
    L"\\\\server\\share",
    L"\\\\server",
    L"\\\\",
    L"\\\\\\\\x",
    L"\\\\localhost\\C$",
    L"\\\\?\\",
    L"\\??\\C:\\",
    L"%TEMP%",
    L"%NOPE%",
    L"%%",
    L"%",
    L"%TEMP%\\..\\..",
    L"%PATH%",
    L"%SystemRoot%\\system32",
    L"%TEMP%%TEMP%",
    L"shell:Personal",
    L"shell:::{20D04FE0-3AEA-1069-A2D8-08002B30309D}",
    L"shell:bogus",
    L"shell:",
    L"shell:::",
    L"::{645FF040-5081-101B-9F08-00AA002F954E}",
    L"::{00000000-0000-0000-0000-000000000000}",
    L"::{",
    L"::",
    L"http://example.invalid/",
    L"file:///C:/windows",
    L"file://",
    L"ftp://x/y",
    L"mailto:x",
    L"javascript:x",
    L"C:",
    L"C:..",
    L"C:.",
    L"..\\..\\..\\..",
    L"/",
    L"/usr/../..",
    L"//",
    L"Z:/usr/lib",
    L"~",
    L"~root",
    L"C:\\windows\\.",
    L"C:\\windows.",
    L"C:\\windows ",
    L"C:\\\\\\windows",
    L"Q:\\",
    L"1:\\",
    L"\"C:\\users\"",
    L"\"",
    L"''",
    L" ",
    L"\t",
    L"C:\\windows\\win.ini",
    L"C:\\windows\\system32\\notepad.exe",
    L"*",
    L"?",
    L"C:\\*",
};

} // namespace

Generator::Generator(std::uint32_t seed, std::vector<std::wstring> paths)
    : m_random(seed), m_paths(std::move(paths)) {}

std::wstring Generator::Printable() {
    std::wstring text;
    // From 0 to 40 units, so an empty text is possible. One unit in three is a path character. The
    // rest are 0x20 plus Below(0x5F), which is 0x20 to 0x7E.
    for (size_t n = Below(41); n > 0; --n) {
        if (Below(3) == 0) text += kPathCharacters[Below(std::size(kPathCharacters) - 1)];
        else text += wchar_t(0x20 + Below(0x7F - 0x20));
    }
    return text;
}

std::wstring Generator::RandomUnicode() {
    auto pick = [this](const auto& ranges) {
        const Range& r = ranges[Below(std::size(ranges))];
        // Both ends are inclusive. For example, {0x0483, 0x0489} gives 0x0483 plus Below(7), which
        // is 0x0483 to 0x0489.
        return wchar_t(r.first + Below(size_t(r.last - r.first) + 1));
    };
    std::wstring text;
    // From 1 to 12 picks. Of the eight cases, marks and right-to-left letters take two each. Bidi
    // controls, oddities, surrogates and other code points take one each.
    for (size_t n = 1 + Below(12); n > 0; --n) {
        switch (Below(8)) {
        case 0:
        case 1:
            text += pick(kMarks);
            break;
        case 2:
        case 3:
            text += pick(kRightToLeft);
            break;
        case 4:
            text += pick(kBidiControls);
            break;
        case 5:
            text += pick(kOddities);
            break;
        case 6:
            // A surrogate: a pair, or one alone of either half.
            switch (Below(3)) {
            case 0:
                // A high half from D800 to DBFF followed by a low half from DC00 to DFFF: a valid
                // pair.
                text += wchar_t(0xD800 + Below(0x400)), text += wchar_t(0xDC00 + Below(0x400));
                break;
            case 1:
                text += wchar_t(0xD800 + Below(0x400));
                break;
            default:
                text += wchar_t(0xDC00 + Below(0x400));
                break;
            }
            break;
        default:
            // 1 to 0xD7FF: below the surrogate halves and never U+0000.
            text += wchar_t(1 + Below(0xD7FF));
            break;
        }
        // After each pick, one chance in six of adding a path character.
        if (Below(6) == 0) text += kPathCharacters[Below(std::size(kPathCharacters) - 1)];
    }
    return text;
}

std::wstring Generator::MutatedPath() {
    std::wstring text = m_paths.empty() ? L"C:\\users" : m_paths[Below(m_paths.size())];
    for (size_t n = 1 + Below(3); n > 0; --n) {
        // `at` runs from 0 to the size itself, so an insert or a cut at the very end is possible.
        const size_t at = text.empty() ? 0 : Below(text.size() + 1);
        switch (Below(8)) {
        case 0:
            if (!text.empty() && at < text.size()) text.erase(at, 1 + Below(text.size() - at));
            break;
        case 1:
            text.insert(at, 1, kPathCharacters[Below(std::size(kPathCharacters) - 1)]);
            break;
        case 2:
            text.insert(at, RandomUnicode());
            break;
        case 3:
            text += L"\\..";
            break;
        case 4:
            for (wchar_t& c : text)
                if (c == L'\\') c = L'/';
            break;
        case 5:
            text.resize(at);
            break;
        case 6:
            // Repeats the tail. "abc" with at = 1 becomes "abcbc".
            text += text.substr(at);
            break;
        default:
            // Each unit is uppercased with an even chance.
            for (wchar_t& c : text) c = Below(2) ? wchar_t(std::towupper(c)) : c;
            break;
        }
    }
    return text;
}

std::wstring Generator::Hostile() {
    switch (Below(8)) {
    case 0:
        // 32,767 copies of one of 'a', '\' and '.'.
        return std::wstring(32767, L"a\\."[Below(3)]);
    case 1: {
        std::wstring deep = m_paths.empty() ? L"C:" : m_paths[0];
        while (deep.size() < 250 + Below(60)) deep += L"\\" + std::wstring(1 + Below(30), L'd');
        return deep;
    }
    case 2: {
        std::wstring up;
        for (size_t n = 1 + Below(2000); n > 0; --n) up += L"..\\";
        return up;
    }
    default:
        return kHostile[Below(std::size(kHostile))];
    }
}

Input Generator::Next() {
    // Each kind is chosen one time in four. Within Hostile, five cases in eight come from the
    // fixed table.
    switch (Below(4)) {
    case 0:
        return {"printable", Printable()};
    case 1:
        return {"unicode", RandomUnicode()};
    case 2:
        return {"mutated path", MutatedPath()};
    default:
        return {"hostile", Hostile()};
    }
}

// Each UTF-16 unit becomes four hex digits, separated by spaces, so a surrogate pair shows as two
// units. L"C:" gives "0043 003A". Past `most` units, only the total count is added.
std::string Hex(const std::wstring& text, size_t most) {
    std::string out;
    char unit[8];
    for (size_t i = 0; i < text.size() && i < most; ++i) {
        std::snprintf(unit, sizeof unit, "%s%04X", out.empty() ? "" : " ", unsigned(text[i]));
        out += unit;
    }
    if (text.size() > most) out += " ... (" + std::to_string(text.size()) + " units)";
    return out;
}

} // namespace location_fuzz
