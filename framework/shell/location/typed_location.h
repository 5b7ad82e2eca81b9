// What a user types into the location box, made plain before the shell's parser sees it. Wine's
// parser dereferences a null pointer on a text that starts with "/", fails on forward slashes and on
// ".." inside a path that exists, and reads "C:\x\." as "C:\x\x", so it is given only clean, absolute
// paths of folders that are known to exist.
#pragma once

#include "core/pidl.h"

#include <string>

class TShellFolder;

// The text without the spaces and quotes around it.
std::wstring TrimmedLocationText(const std::wstring& typed);

// What the typed text asks for once it is plain.
struct PlainLocation {
    enum class Kind {
        Nothing,   // empty: the box shows the current folder again
        Path,      // `text` is an absolute file-system path, canonical (no "." or "..", "\" only)
        ShellName, // `text` is a name the shell resolves itself: "shell:..." or "::{...}"
        InFolder,  // `text` ("" for the folder itself) is a name inside the folder `levels` above the
                   // one shown, which parses it itself: the desktop, or a folder without a path
    };
    Kind kind = Kind::Nothing;
    std::wstring text;
    int levels = 0;
};

// Trims spaces and quotes, reads a file: URL as the shell reads it (or else expands environment
// variables), maps a Unix path ("/usr") to the drive Wine
// gives it, turns "/" into "\", drops a "\\?\" prefix and resolves "." and ".." against
// `currentPath`, the file-system path of the folder shown ("" when it has none). `atDesktop`: ".."
// stays at the desktop. Throws Exception with a message naming the text when it cannot be a place.
PlainLocation MakeLocationPlain(const std::wstring& typed, const std::wstring& currentPath, bool atDesktop);

// The item that the typed text names, relative to the folder shown (`current`, may be null). Throws
// Exception naming the text and the part that is missing ("There is no drive Q:.") when it names
// nothing, or names something that is not a folder. Dots and spaces that end the path's last name are
// dropped, as Windows drops them, when no folder has the name with them and one has it without.
AbsolutePidl ResolveTypedLocation(const std::wstring& typed, TShellFolder* current);
