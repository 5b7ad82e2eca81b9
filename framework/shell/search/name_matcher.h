// Which names a search's text finds. A name matches when it holds the text, whatever the case; a text
// with `*` or `?` matches the whole name as a wildcard (`*.log`, `report-??.txt`). Case is ignored as
// the file system ignores it when it compares names (CompareStringOrdinal with its case ignored, the
// rule the panes use for names): each UTF-16 unit folded by the system's own upper-case table, with no
// locale's rules (no Turkish dotless i, no "ß" for "ss"), so that a text finds exactly the names that
// the file system would take for it.
#pragma once

#include <string>
#include <string_view>

class NameMatcher {
public:
    // An empty text matches every name.
    explicit NameMatcher(std::wstring_view text);

    bool Matches(std::wstring_view name) const;
    bool IsWildcard() const noexcept { return m_wildcard; }

    // A UTF-16 unit as the file system's comparison sees it, case folded away.
    static wchar_t Folded(wchar_t unit) noexcept;

private:
    bool Holds(const wchar_t* name, size_t length) const;
    bool Fits(const wchar_t* name, size_t length) const;

    std::wstring m_text; // folded
    bool m_wildcard = false;
};
