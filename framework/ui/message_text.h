// Text put into a message for the user: a name or a path of any length (a typed 32,767-character text,
// a network path of thousands) is cut to a length one line of a message box can show, keeping both
// ends, since the drive or server and the last name are what a reader recognises.
#pragma once

#include <functional>
#include <string>

// The text cut to at most `most` characters with an ellipsis in the middle, its control characters shown
// as "?". A pair of surrogates is never split.
std::wstring ShortForMessage(const std::wstring& text, size_t most = 80);

// The text cut as above, in double quotes: for a name, or a text as typed.
std::wstring Quoted(const std::wstring& text);

// A path is shown whole up to this length: every path the shell opens (259 characters) and an entry
// just past that, which a user needs whole to find it; only longer ones (a typed network form of
// thousands of characters) are cut.
inline constexpr size_t kLongestWholePath = 300;
// The path in double quotes, cut when longer than kLongestWholePath.
std::wstring QuotedPath(const std::wstring& path);

// The message in lines that a message box shows whole: no line wider than `maxWidth` as `width`
// measures it (a word too long for a line, a path of thousands of characters, is broken inside it,
// never inside a pair of surrogates), and no more than `maxLines` lines (the middle ones give way to
// an ellipsis). The message's own line breaks stay. A message box makes itself as wide as its longest
// unbroken run of text, and as tall as its lines: off the screen, for a long typed text.
std::wstring FitMessage(const std::wstring& message, const std::function<int(const std::wstring&)>& width,
                        int maxWidth, size_t maxLines);
