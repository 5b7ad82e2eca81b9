#include "search/name_matcher.h"

#include <windows.h>

#include <array>
#include <cwchar>
#include <memory>

namespace {
// Longer names than the file system keeps (255 units) are folded a part at a time.
const size_t kFoldedAtOnce = 256;

using FoldTable = std::array<wchar_t, 0x10000>;

// The system's upper-case table, which CompareStringOrdinal applies to both sides when it ignores
// case: RtlUpcaseUnicodeChar gives it a unit at a time. Where ntdll did not have it, CharUpperBuffW's
// answer is taken for each unit that CompareStringOrdinal agrees is the same letter.
std::unique_ptr<FoldTable> MakeFoldTable() {
    auto table = std::make_unique<FoldTable>();
    using Upcase = WCHAR(WINAPI*)(WCHAR);
    auto upcase = reinterpret_cast<Upcase>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlUpcaseUnicodeChar")));
    for (size_t unit = 0; unit < table->size(); ++unit) (*table)[unit] = wchar_t(unit);
    if (upcase) {
        for (size_t unit = 0; unit < table->size(); ++unit) (*table)[unit] = upcase(wchar_t(unit));
        return table;
    }
    FoldTable upper = *table;
    CharUpperBuffW(upper.data(), DWORD(upper.size()));
    for (size_t unit = 0; unit < table->size(); ++unit) {
        const wchar_t original = wchar_t(unit);
        if (CompareStringOrdinal(&original, 1, &upper[unit], 1, TRUE) == CSTR_EQUAL)
            (*table)[unit] = upper[unit];
    }
    return table;
}

const FoldTable& Table() {
    static const std::unique_ptr<FoldTable> table = MakeFoldTable();
    return *table;
}

bool IsLeadSurrogate(wchar_t unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool IsTrailSurrogate(wchar_t unit) { return unit >= 0xDC00 && unit < 0xE000; }

// The units of the character that starts at `at`: a surrogate pair is one character to `?`.
size_t CharacterAt(const wchar_t* text, size_t length, size_t at) {
    return at + 1 < length && IsLeadSurrogate(text[at]) && IsTrailSurrogate(text[at + 1]) ? 2 : 1;
}
} // namespace

wchar_t NameMatcher::Folded(wchar_t unit) noexcept { return Table()[unit]; }

NameMatcher::NameMatcher(std::wstring_view text) {
    const FoldTable& table = Table();
    m_text.reserve(text.size());
    for (wchar_t unit : text) {
        m_text.push_back(table[unit]);
        if (unit == L'*' || unit == L'?') m_wildcard = true;
    }
}

bool NameMatcher::Matches(std::wstring_view name) const {
    if (m_text.empty()) return true;
    const FoldTable& table = Table();
    wchar_t folded[kFoldedAtOnce];
    std::unique_ptr<wchar_t[]> longer;
    wchar_t* into = folded;
    if (name.size() > kFoldedAtOnce) {
        longer.reset(new wchar_t[name.size()]);
        into = longer.get();
    }
    for (size_t at = 0; at < name.size(); ++at) into[at] = table[name[at]];
    return m_wildcard ? Fits(into, name.size()) : Holds(into, name.size());
}

bool NameMatcher::Holds(const wchar_t* name, size_t length) const {
    const size_t textLength = m_text.size();
    if (length < textLength) return false;
    const wchar_t first = m_text[0];
    for (size_t at = 0; at + textLength <= length; ++at)
        if (name[at] == first && std::wmemcmp(name + at + 1, m_text.data() + 1, textLength - 1) == 0)
            return true;
    return false;
}

// The whole name against the pattern: `*` any run of characters, `?` one character. After a `*`, a
// part that fails moves that star's start on by one character and tries again, so no name takes more
// than its length times the pattern's.
bool NameMatcher::Fits(const wchar_t* name, size_t length) const {
    const wchar_t* pattern = m_text.data();
    const size_t patternLength = m_text.size();
    size_t p = 0, n = 0;
    size_t starAt = std::wstring::npos, resumeAt = 0;
    while (n < length) {
        if (p < patternLength && pattern[p] == L'*') {
            starAt = p++;
            resumeAt = n;
        } else if (p < patternLength && pattern[p] == L'?') {
            ++p;
            n += CharacterAt(name, length, n);
        } else if (p < patternLength && pattern[p] == name[n]) {
            ++p;
            ++n;
        } else if (starAt != std::wstring::npos) {
            p = starAt + 1;
            resumeAt += CharacterAt(name, length, resumeAt);
            n = resumeAt;
        } else {
            return false;
        }
    }
    while (p < patternLength && pattern[p] == L'*') ++p;
    return p == patternLength;
}
