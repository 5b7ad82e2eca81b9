// Text put into a message for the user: a name or a path of any length (a typed 32,767-character text,
// a network path of thousands) is cut to a length one line of a message box can show, keeping both
// ends, since the drive or server and the last name are what a reader recognises.
#pragma once

#include <string>

// The text cut to at most `most` characters with an ellipsis in the middle, its control characters shown
// as "?". A pair of surrogates is never split.
std::wstring ShortForMessage(const std::wstring& text, size_t most = 80);

// The text cut as above, in double quotes.
std::wstring Quoted(const std::wstring& text);
