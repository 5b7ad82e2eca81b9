/*
 * Turns form resource text into a FormDescription, one line at a time: blank lines and lines
 * starting with # are skipped, a single [Name: Class] header must come first, and each later "Name
 * = value" line becomes a FormProperty that keeps its line number. A LineParser is made for each
 * line and holds the resource name and line number, so any failure throws an EFormResourceError
 * that names both. ParseValue picks the value's kind from its first character.
 */
#include "form_resource.h"

#include <cwctype>
#include <sstream>

// A line of 0 or less leaves ", line N" out of the message; this is used for problems with the
// whole resource, such as a missing header.
EFormResourceError::EFormResourceError(const std::wstring& resource, int line, const std::wstring& problem)
    : Exception(L"The form resource " + resource + (line > 0 ? L", line " + std::to_wstring(line) : L"") +
                L", is not valid: " + problem + L".") {}

namespace {

bool IsNameStart(wchar_t c) { return std::iswalpha(c) || c == L'_'; }
bool IsNameChar(wchar_t c) { return std::iswalnum(c) || c == L'_'; }

// Strips \r as well as spaces and tabs, so CRLF text split on \n still gives clean lines; a line
// of only blanks gives an empty string.
std::wstring Trim(const std::wstring& s) {
    size_t b = s.find_first_not_of(L" \t\r");
    if (b == std::wstring::npos) return {};
    size_t e = s.find_last_not_of(L" \t\r");
    return s.substr(b, e - b + 1);
}

bool IsIdentifier(const std::wstring& s) {
    if (s.empty() || !IsNameStart(s[0])) return false;
    for (wchar_t c : s)
        if (!IsNameChar(c)) return false;
    return true;
}

// A property name: identifiers joined by dots (Font.Height).
bool IsPropertyName(const std::wstring& s) {
    // Each dot-separated part must be an identifier: "Font.Height" checks "Font" and then
    // "Height", while "Font." and "Font..Height" fail on an empty part.
    size_t start = 0;
    for (;;) {
        size_t dot = s.find(L'.', start);
        if (!IsIdentifier(s.substr(start, dot == std::wstring::npos ? std::wstring::npos : dot - start)))
            return false;
        if (dot == std::wstring::npos) return true;
        start = dot + 1;
    }
}

class LineParser {
public:
    // m_resource is a reference, so a parser must not outlive the resource string it was given.
    LineParser(const std::wstring& resource, int line) : m_resource(resource), m_line(line) {}

    [[noreturn]] void Fail(const std::wstring& problem) const {
        throw EFormResourceError(m_resource, m_line, problem);
    }

    FormValue ParseValue(const std::wstring& text) const {
        FormValue value;
        if (text.empty()) Fail(L"a property has no value");
        if (text[0] == L'"') {
            value.kind = FormValue::String;
            size_t i = 1;
            for (; i < text.size() && text[i] != L'"'; ++i) {
                if (text[i] == L'\\') {
                    if (++i == text.size()) break;
                    if (text[i] != L'"' && text[i] != L'\\')
                        Fail(L"unknown escape \\" + std::wstring(1, text[i]));
                }
                value.text += text[i];
            }
            if (i >= text.size()) Fail(L"a string is not closed");
            if (!Trim(text.substr(i + 1)).empty()) Fail(L"unexpected text after a string");
            return value;
        }
        if (text[0] == L'{') {
            value.kind = FormValue::Set;
            // For "{ fsBold , fsItalic }" the items are fsBold and fsItalic; "{}" gives a set with
            // no items.
            if (text.back() != L'}') Fail(L"a set is not closed with }");
            std::wstring inner = Trim(text.substr(1, text.size() - 2));
            std::wstringstream items(inner);
            std::wstring item;
            while (!inner.empty() && std::getline(items, item, L',')) {
                item = Trim(item);
                if (!IsIdentifier(item)) Fail(L"a set holds something that is not a name");
                value.items.push_back(item);
            }
            return value;
        }
        // stoll throws for "-" alone or a number out of range, and both become Fail. The used
        // check rejects a value such as "12px". A leading + is not a number here and fails as a
        // value.
        if (text[0] == L'-' || std::iswdigit(text[0])) {
            value.kind = FormValue::Integer;
            size_t used = 0;
            try {
                value.integer = std::stoll(text, &used, 10);
            } catch (...) {
                Fail(L"\"" + text + L"\" is not a number");
            }
            if (used != text.size()) Fail(L"\"" + text + L"\" is not a number");
            return value;
        }
        if (!IsIdentifier(text)) Fail(L"\"" + text + L"\" is not a value");
        value.kind = FormValue::Identifier;
        value.text = text;
        return value;
    }

private:
    const std::wstring& m_resource;
    int m_line;
};

} // namespace

FormDescription ParseFormResource(const std::wstring& text, const std::wstring& resource) {
    FormDescription form;
    bool haveHeader = false;
    std::wstringstream lines(text);
    std::wstring raw;
    int number = 0;
    while (std::getline(lines, raw)) {
        ++number;
        // A byte-order mark is only removed from the first line.
        if (number == 1 && !raw.empty() && raw[0] == 0xFEFF) raw.erase(0, 1);
        std::wstring line = Trim(raw);
        if (line.empty() || line[0] == L'#') continue;
        LineParser parser(resource, number);
        if (line[0] == L'[') {
            if (haveHeader) parser.Fail(L"it describes more than one form");
            size_t colon = line.find(L':');
            if (line.back() != L']' || colon == std::wstring::npos)
                parser.Fail(L"the header must read [Name: Class]");
            // For "[Form1: TForm1]" the colon is at 6, so the name is the text at 1 to 5
            // ("Form1"), and the class is the text between the colon and the closing bracket,
            // trimmed to "TForm1".
            form.objectName = Trim(line.substr(1, colon - 1));
            form.className = Trim(line.substr(colon + 1, line.size() - colon - 2));
            if (!IsIdentifier(form.objectName) || !IsIdentifier(form.className))
                parser.Fail(L"the header must read [Name: Class]");
            haveHeader = true;
            continue;
        }
        if (!haveHeader) parser.Fail(L"a property comes before the [Name: Class] header");
        // The split is at the first '=', so a string value may itself contain '='.
        size_t equals = line.find(L'=');
        if (equals == std::wstring::npos) parser.Fail(L"expected Name = value");
        FormProperty property;
        property.name = Trim(line.substr(0, equals));
        if (!IsPropertyName(property.name)) parser.Fail(L"\"" + property.name + L"\" is not a property name");
        property.value = parser.ParseValue(Trim(line.substr(equals + 1)));
        // The line number is kept so that later errors about this property can point at its line.
        property.line = number;
        form.properties.push_back(std::move(property));
    }
    if (!haveHeader) throw EFormResourceError(resource, 0, L"it has no [Name: Class] header");
    return form;
}
