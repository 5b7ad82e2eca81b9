#include "location/typed_location.h"

#include "core/file_system_path.h"
#include "core/shell_folder.h"
#include "error.h"
#include "message_text.h"

#include <shlobj.h>
#include <shlwapi.h>
#include <shobjidl.h>

#include <algorithm>
#include <vector>

using handles::com_ptr;
using Kind = PlainLocation::Kind;

namespace {

[[noreturn]] void Refuse(const std::wstring& typed, const std::wstring& reason) {
    throw Exception(L"Cannot go to \"" + ShortForMessage(typed) + L"\". " + reason);
}

bool IsBlankOrQuote(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\u00A0' || c == L'\u3000' || c == L'"';
}

bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
    size_t n = wcslen(prefix);
    return text.size() >= n && CompareStringOrdinal(text.c_str(), int(n), prefix, int(n), TRUE) == CSTR_EQUAL;
}

std::wstring ExpandedVariables(const std::wstring& text) {
    if (text.find(L'%') == std::wstring::npos) return text;
    DWORD size = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
    if (size == 0) return text;
    std::wstring expanded(size, L'\0');
    size = ExpandEnvironmentStringsW(text.c_str(), expanded.data(), size);
    if (size == 0) return text;
    expanded.resize(size - 1);
    return expanded;
}

// Wine maps the Unix file system into its drives and has a call for that mapping; Windows has none,
// and there a leading "/" is no path at all.
std::wstring DosPathOfUnixPath(const std::wstring& typed, const std::wstring& unixPath) {
    using WineGetDosFileName = WCHAR*(CDECL*)(LPCSTR);
    auto map = reinterpret_cast<WineGetDosFileName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    if (!map) Refuse(typed, L"A path here starts with a drive, such as C:\\.");
    handles::unique_process_heap mapped(map(ToUtf8(unixPath).c_str()));
    if (!mapped) Refuse(typed, L"The Unix path has no Windows drive.");
    return static_cast<const wchar_t*>(mapped.get());
}

int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

// A URL's escapes spell the UTF-8 bytes of its characters, and Wine's reader takes each byte for a
// character of its own ("%C3%A9" became "Ã©"): each run of escapes that is UTF-8 is decoded here, the
// plain characters in it escaped again for the shell to read as it does. A %00 would end the path
// where it stands, opening another folder than the one typed: it is refused.
std::wstring WithUtf8EscapesDecoded(const std::wstring& typed, const std::wstring& url) {
    std::wstring out;
    for (size_t i = 0; i < url.size();) {
        std::string bytes;
        size_t end = i;
        while (end + 2 < url.size() && url[end] == L'%' && HexDigit(url[end + 1]) >= 0 &&
               HexDigit(url[end + 2]) >= 0) {
            bytes += char(HexDigit(url[end + 1]) * 16 + HexDigit(url[end + 2]));
            end += 3;
        }
        if (end == i) {
            out += url[i++];
            continue;
        }
        if (bytes.find('\0') != std::string::npos)
            Refuse(typed, L"It holds %00, which stands for no character a name can hold.");
        const bool plain = std::all_of(bytes.begin(), bytes.end(), [](char b) { return (b & 0x80) == 0; });
        const int length = plain ? 0
                                 : MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                                                       int(bytes.size()), nullptr, 0);
        if (length <= 0) {
            out.append(url, i, end - i); // plain, or no UTF-8: the shell's own reading
        } else {
            std::wstring decoded(size_t(length), L'\0');
            MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()),
                                decoded.data(), length);
            for (wchar_t c : decoded) {
                if (c >= 0x80) {
                    out += c;
                    continue;
                }
                const wchar_t digits[] = L"0123456789ABCDEF";
                out += L'%';
                out += digits[c >> 4];
                out += digits[c & 15];
            }
        }
        i = end;
    }
    return out;
}

// The shell's own reading of a file: URL ("file:///C:/My%20Files" is C:\My Files), as Explorer takes
// one typed into its address bar.
std::wstring PathOfFileUrl(const std::wstring& typed, const std::wstring& typedUrl) {
    const std::wstring url = WithUtf8EscapesDecoded(typed, typedUrl);
    // A URL's path, its escapes decoded, is never longer than the URL.
    std::wstring path(url.size() + MAX_PATH, L'\0');
    DWORD length = DWORD(path.size());
    if (FAILED(PathCreateFromUrlW(url.c_str(), path.data(), &length, 0)) || length == 0)
        Refuse(typed, L"It is not a file URL the shell can read, such as file:///C:/folder.");
    path.resize(wcsnlen(path.c_str(), length));
    if (path.empty()) Refuse(typed, L"It is not a file URL the shell can read, such as file:///C:/folder.");
    return path;
}

std::vector<std::wstring> SplitPath(const std::wstring& text) {
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (;;) {
        size_t slash = text.find(L'\\', start);
        parts.push_back(text.substr(start, slash == std::wstring::npos ? std::wstring::npos : slash - start));
        if (slash == std::wstring::npos) break;
        start = slash + 1;
    }
    return parts;
}

// Applies the parts to a list of folder names: "." and empty parts stay, ".." goes up one. Returns
// how many ".." went above the list's start.
int ApplyParts(std::vector<std::wstring>& names, const std::vector<std::wstring>& parts) {
    int above = 0;
    for (const std::wstring& part : parts) {
        if (part.empty() || part == L".") continue;
        if (part == L"..") {
            if (names.empty()) ++above;
            else names.pop_back();
        } else {
            names.push_back(part);
        }
    }
    return above;
}

std::wstring PathFrom(const std::wstring& root, const std::vector<std::wstring>& names) {
    std::wstring path = root;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) path += L'\\';
        path += names[i];
    }
    return path;
}

bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// An absolute path made canonical: "C:\" or "\\server\share\" and the folder names below it.
std::wstring CanonicalAbsolute(const std::wstring& typed, const std::wstring& path) {
    std::wstring root;
    std::vector<std::wstring> parts;
    if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == L':') {
        root = std::wstring(1, wchar_t(towupper(path[0]))) + L":\\";
        parts = SplitPath(path.substr(2));
    } else {
        // \\server\share\...
        parts = SplitPath(path.substr(2));
        if (parts.size() < 2 || parts[0].empty() || parts[1].empty() || parts[0] == L"." ||
            parts[0] == L".." || parts[1] == L"." || parts[1] == L"..")
            Refuse(typed, L"A network path names a server and a share: \\\\server\\share.");
        root = L"\\\\" + parts[0] + L"\\" + parts[1] + L"\\";
        parts.erase(parts.begin(), parts.begin() + 2);
    }
    std::vector<std::wstring> names;
    ApplyParts(names, parts);
    return PathFrom(root, names);
}

} // namespace

std::wstring TrimmedLocationText(const std::wstring& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsBlankOrQuote(text[begin])) ++begin;
    while (end > begin && IsBlankOrQuote(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

PlainLocation MakeLocationPlain(const std::wstring& typed, const std::wstring& currentPath, bool atDesktop) {
    std::wstring text = TrimmedLocationText(typed);
    if (text.empty()) return {};
    for (wchar_t c : text)
        if (c < L' ' || c == 0x7F) Refuse(typed, L"It holds a control character, which no name can hold.");
    if (StartsWithNoCase(text, L"shell:") || text.rfind(L"::", 0) == 0) return {Kind::ShellName, text};

    // What a URL's escapes spell is a name as it stands: no variables in it are expanded.
    if (StartsWithNoCase(text, L"file:")) {
        text = PathOfFileUrl(typed, text);
    } else {
        text = ExpandedVariables(text);
        if (text[0] == L'/' && (text.size() == 1 || text[1] != L'/')) text = DosPathOfUnixPath(typed, text);
    }
    for (wchar_t& c : text)
        if (c == L'/') c = L'\\';
    if (StartsWithNoCase(text, L"\\\\?\\UNC\\")) text = L"\\\\" + text.substr(8);
    else if (text.rfind(L"\\\\?\\", 0) == 0) text = text.substr(4);
    if (text.rfind(L"\\\\.\\", 0) == 0) Refuse(typed, L"It names a device, not a folder.");
    if (text.empty()) Refuse(typed, L"It names no folder.");

    if (text.size() >= 2 && IsDriveLetter(text[0]) && text[1] == L':') {
        // "C:" and "C:folder" are taken from the drive's root.
        if (text.size() > 2 && text[2] != L'\\') text.insert(2, L"\\");
        return {Kind::Path, CanonicalAbsolute(typed, text)};
    }
    if (text.rfind(L"\\\\", 0) == 0) return {Kind::Path, CanonicalAbsolute(typed, text)};
    if (text[0] == L'\\') {
        // From the root of the drive of the folder shown.
        if (currentPath.size() < 2 || currentPath[1] != L':')
            Refuse(typed, L"The folder shown is on no drive.");
        return {Kind::Path, CanonicalAbsolute(typed, currentPath.substr(0, 2) + text)};
    }

    // A name relative to the folder shown.
    std::vector<std::wstring> parts = SplitPath(text);
    if (!atDesktop && !currentPath.empty()) {
        std::wstring joined = currentPath;
        if (joined.back() != L'\\') joined += L'\\';
        return {Kind::Path, CanonicalAbsolute(typed, joined + text)};
    }
    // The desktop, or a folder without a path: ".." goes up the namespace and the rest is a name
    // the folder parses itself.
    std::vector<std::wstring> names;
    int levels = ApplyParts(names, parts);
    return {Kind::InFolder, PathFrom(L"", names), atDesktop ? 0 : levels};
}

namespace {

// Device names (CON, NUL) are no folders here, and trailing dots are kept.
DWORD AttributesOf(const std::wstring& path) { return GetFileAttributesW(ExactPath(path).c_str()); }

// Whether what is at a path that the file system gives no attributes for is a device: under Wine a
// Unix device file (Z:\dev\null) has none (ERROR_INVALID_PARAMETER), or no device behind it
// (ERROR_NO_SUCH_DEVICE), and opens as a character device or a pipe.
bool IsDeviceFile(const std::wstring& path, DWORD attributesError) {
    const DWORD noSuchDevice = 433; // ERROR_NO_SUCH_DEVICE, which mingw-w64's headers lack
    if (attributesError == noSuchDevice) return true;
    handles::unique_hfile file =
        handles::adopt_file(CreateFileW(ExactPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file) return false;
    const DWORD type = GetFileType(file.get());
    return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
}

// Refuses a path whose drive, or one of whose folders, does not exist, naming the first missing part.
void CheckPathExists(const std::wstring& typed, const std::wstring& path) {
    if (path[1] == L':') {
        int drive = towupper(path[0]) - L'A';
        if (!(GetLogicalDrives() & (1u << drive)))
            Refuse(typed, L"There is no drive " + path.substr(0, 2) + L".");
    }
    size_t rootLength = path[1] == L':' ? 3 : path.find(L'\\', path.find(L'\\', 2) + 1) + 1;
    if (rootLength > path.size()) rootLength = path.size();
    for (size_t end = rootLength; end < path.size();) {
        size_t next = path.find(L'\\', end);
        if (next == std::wstring::npos) next = path.size();
        std::wstring prefix = path.substr(0, next);
        DWORD attributes = AttributesOf(prefix);
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            DWORD error = GetLastError();
            const std::wstring name = path.substr(end, next - end);
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                error == ERROR_INVALID_NAME || error == ERROR_BAD_NETPATH || error == ERROR_BAD_NET_NAME ||
                error == ERROR_DIRECTORY)
                Refuse(typed, L"There is no folder " + Quoted(name) + L" in " +
                                  Quoted(path.substr(0, end == rootLength ? end : end - 1)) + L"." +
                                  (IsDeviceName(name) ? L" " + Quoted(name) + L" is a device, not a folder."
                                                      : std::wstring()));
            if (IsDeviceFile(prefix, error)) Refuse(typed, Quoted(prefix) + L" is a device, not a folder.");
            return; // access refused, say: the shell's own answer will tell
        }
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
            Refuse(typed, Quoted(prefix) + L" is a file, not a folder.");
        end = next + 1;
    }
}

// Wine's parser refuses some paths that exist (names that end in a dot, say); the folders themselves
// still parse their children's names, so the path is parsed one name at a time from its root.
AbsolutePidl ParsePathByNames(const std::wstring& path) {
    size_t rootLength = path[1] == L':' ? 3 : path.find(L'\\', path.find(L'\\', 2) + 1) + 1;
    AbsolutePidl target;
    CheckHResult(SHParseDisplayName(path.substr(0, rootLength).c_str(), nullptr, target.put(), 0, nullptr),
                 L"Opening the folder", path);
    std::vector<std::wstring> names;
    if (rootLength < path.size()) names = SplitPath(path.substr(rootLength));
    for (const std::wstring& name : names) {
        std::unique_ptr<TShellFolder> folder = TShellFolder::FromPidl(target);
        PIDLIST_RELATIVE child = nullptr;
        HRESULT hr = folder->ShellFolder()->ParseDisplayName(
            nullptr, nullptr, const_cast<wchar_t*>(name.c_str()), nullptr, &child, nullptr);
        handles::unique_cotaskmem owned(child);
        CheckHResult(SUCCEEDED(hr) && !child ? E_FAIL : hr, L"Opening the folder", path);
        target = AbsolutePidl(AbsolutePidl::Adopt(ILCombine(target.get(), child)));
    }
    return target;
}

// Windows drops the dots and spaces that end a path's last name ("C:\windows." is C:\windows); a
// folder whose name really ends in one (Wine's file system can hold it) is kept as typed.
std::wstring WithoutTrailingDotsAndSpaces(const std::wstring& path) {
    size_t nameStart = path.find_last_of(L'\\') + 1;
    size_t end = path.size();
    while (end > nameStart && (path[end - 1] == L'.' || path[end - 1] == L' ')) --end;
    if (end == path.size() || end == nameStart) return path;
    std::wstring dropped = path.substr(0, end);
    if (AttributesOf(path) != INVALID_FILE_ATTRIBUTES || AttributesOf(dropped) == INVALID_FILE_ATTRIBUTES)
        return path;
    return dropped;
}

// Wine's parsers drop the dot or space that ends a name, and so reach the folder beside it that has
// none: such a name is found among its folder's items as it stands.
AbsolutePidl ChildNamedExactly(const AbsolutePidl& parent, const std::wstring& name) {
    std::unique_ptr<TShellFolder> folder = TShellFolder::FromPidl(parent);
    HRESULT enumerated = S_OK;
    for (const ChildPidl& child : EnumerateSorted(folder->ShellFolder(), nullptr,
                                                  SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN, enumerated)) {
        try {
            if (NameOf(folder->ShellFolder(), child.get(), SHGDN_INFOLDER | SHGDN_FORPARSING) == name)
                return parent.Append(child.get());
        } catch (const Exception&) {} // a name the shell cannot read is not the one typed
    }
    return {};
}

AbsolutePidl ParsePath(const std::wstring& typed, const std::wstring& typedPath) {
    const std::wstring path = WithoutTrailingDotsAndSpaces(typedPath);
    CheckPathExists(typed, path);
    // Past the length the shell opens, its parser says only "File not found".
    if (path.size() > kLongestShellPath)
        Refuse(typed, Quoted(path) + L" has " + std::to_wstring(path.size()) +
                          L" characters: it is longer than the " + std::to_wstring(kLongestShellPath) +
                          L" characters the shell can open.");
    const size_t rootLength = path[1] == L':' ? 3 : path.find(L'\\', path.find(L'\\', 2) + 1) + 1;
    const size_t lastName = path.find_last_of(L'\\') + 1;
    if (lastName >= rootLength && lastName < path.size() && (path.back() == L'.' || path.back() == L' ')) {
        const std::wstring parent = path.substr(0, std::max(lastName - 1, rootLength));
        AbsolutePidl exact;
        try {
            exact = ChildNamedExactly(ParsePath(typed, parent), path.substr(lastName));
        } catch (const Exception&) {} // the parent is there (checked above): the usual way will say why
        if (exact) return exact;
    }
    AbsolutePidl target;
    HRESULT hr = SHParseDisplayName(path.c_str(), nullptr, target.put(), 0, nullptr);
    if (SUCCEEDED(hr) && target) return target;
    try {
        return ParsePathByNames(path);
    } catch (const EOSError& failure) {
        // Wine's drives leave some Unix folders out (/dev, /proc, /sys): there, and yet not in the shell.
        // (A path the file system could not look at, a server that does not answer, say, is not there.)
        if (AttributesOf(path) != INVALID_FILE_ATTRIBUTES)
            Refuse(typed, L"The folder " + Quoted(path) + L" is there, but the shell cannot open it: " +
                              SystemMessage(failure.Code()) + L".");
        Refuse(typed, failure.Message());
    } catch (const Exception& failure) {
        Refuse(typed, failure.Message());
    }
}

AbsolutePidl KnownFolder(const std::wstring& typed, const std::wstring& name) {
    com_ptr<IKnownFolderManager> manager;
    com_ptr<IKnownFolder> folder;
    AbsolutePidl target;
    // The identifier list reaches `target` only when its put() adapter goes, after the full expression.
    bool found = SUCCEEDED(CoCreateInstance(CLSID_KnownFolderManager, nullptr, CLSCTX_INPROC_SERVER,
                                            IID_PPV_ARGS(manager.put()))) &&
                 SUCCEEDED(manager->GetFolderByName(name.c_str(), folder.put())) &&
                 SUCCEEDED(folder->GetIDList(KF_FLAG_DEFAULT, target.put()));
    if (!found || !target) Refuse(typed, L"The shell knows no folder called " + Quoted(name) + L".");
    return target;
}

AbsolutePidl ParseShellName(const std::wstring& typed, const std::wstring& text) {
    if (StartsWithNoCase(text, L"shell:")) return KnownFolder(typed, text.substr(6));
    // "::{class id}", checked before the parser sees it: Wine's makes an item of any text there.
    CLSID id;
    std::wstring guid = text.substr(2, 38);
    if (guid.size() != 38 || FAILED(CLSIDFromString(guid.c_str(), &id)))
        Refuse(typed, Quoted(guid) + L" is not a class identifier.");
    AbsolutePidl target;
    HRESULT hr = SHParseDisplayName(text.c_str(), nullptr, target.put(), 0, nullptr);
    if (FAILED(hr) || !target) Refuse(typed, L"The shell has no such folder: " + SystemMessage(hr) + L".");
    return target;
}

// A name that the folder shown parses itself (the desktop, or a folder without a path).
AbsolutePidl ParseInFolder(const std::wstring& typed, const AbsolutePidl& start, const std::wstring& name) {
    std::unique_ptr<TShellFolder> folder = TShellFolder::FromPidl(start);
    PIDLIST_RELATIVE child = nullptr;
    HRESULT hr = folder->ShellFolder()->ParseDisplayName(nullptr, nullptr, const_cast<wchar_t*>(name.c_str()),
                                                         nullptr, &child, nullptr);
    handles::unique_cotaskmem owned(child);
    std::wstring missing =
        L"There is no folder " + Quoted(name) + L" in " + Quoted(folder->PathName()) + L".";
    if (FAILED(hr) || !child) Refuse(typed, missing);
    AbsolutePidl target(AbsolutePidl::Adopt(ILCombine(start.get(), child)));
    // The desktop's parser makes an item of any name; one of the file system must be there.
    std::unique_ptr<TShellFolder> item = TShellFolder::FromPidl(target);
    if (item->IsFileSystem() && AttributesOf(item->DisplayName(SHGDN_FORPARSING)) == INVALID_FILE_ATTRIBUTES)
        Refuse(typed, missing);
    return target;
}

} // namespace

AbsolutePidl ResolveTypedLocation(const std::wstring& typed, TShellFolder* current) {
    AbsolutePidl here = current ? current->AbsoluteID() : AbsolutePidl::Desktop();
    bool atDesktop = here.IsDesktop();
    std::wstring currentPath;
    if (current && current->IsFileSystem()) currentPath = current->DisplayName(SHGDN_FORPARSING);
    PlainLocation plain = MakeLocationPlain(typed, currentPath, atDesktop);

    AbsolutePidl target;
    bool directory = false;
    switch (plain.kind) {
    case Kind::Nothing:
        return {};
    case Kind::Path:
        target = ParsePath(typed, plain.text);
        // A directory is a folder: asking the shell would bind the folder that holds it again, which
        // costs Wine a pass over that folder's whole directory (60 ms for 100,000 items).
        if (const DWORD attributes = AttributesOf(WithoutTrailingDotsAndSpaces(plain.text));
            attributes != INVALID_FILE_ATTRIBUTES)
            directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        break;
    case Kind::ShellName:
        target = ParseShellName(typed, plain.text);
        break;
    case Kind::InFolder:
        for (int i = 0; i < plain.levels && !here.IsDesktop(); ++i) here = here.Parent();
        if (plain.text.empty()) return here;
        target = ParseInFolder(typed, here, plain.text);
        break;
    }
    if (!directory && !TShellFolder::FromPidl(target)->IsFolder()) Refuse(typed, L"It is not a folder.");
    return target;
}
