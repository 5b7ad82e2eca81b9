/*
 * Wraps one shell namespace item: the folder it was found in, and the folder of its own contents,
 * bound only when first needed. The wrapper answers attribute and name questions through the
 * parent folder. ShellFolder binds the item's own folder once and stores it in a BoundFolder that
 * all copies share, and Child passes that bound folder on as the child's parent. The test fault
 * hook is consulted after a name is read, after a bind succeeds and after attributes are read, so
 * a test can turn a success into a failure. Free helpers enumerate, compare and name items, using
 * ordinal comparison that counts case.
 */
#include "core/shell_folder.h"

#include "core/file_system_path.h"
#include "core/shell_faults.h"
#include "error.h"

#include <shlwapi.h>

#include <algorithm>
#include <cstring>

using handles::com_ptr;

std::wstring StrRetToString(STRRET& value, PCUITEMID_CHILD child) {
    wchar_t* text = nullptr;
    HRESULT hr = StrRetToStrW(&value, child, &text);
    // Takes ownership of the returned string so that it is freed even when CheckHResult throws on
    // the next line.
    handles::unique_cotaskmem owned(text);
    CheckHResult(hr, L"Reading a shell item's name");
    return text ? std::wstring(text) : std::wstring();
}

std::wstring NameOf(IShellFolder* folder, PCUITEMID_CHILD child, SHGDNF flags) {
    STRRET value{};
    CheckHResult(folder->GetDisplayNameOf(child, flags, &value), L"Reading the name of a shell item");
    std::wstring name = StrRetToString(value, child);
    // The hook is given the name just read, so a test can make the call fail for one path only.
    CheckHResult(ShellFault(ShellCall::Name, name), L"Reading the name of a shell item", name);
    return name;
}

bool SameChildItem(IShellFolder* folder, PCUITEMID_CHILD a, PCUITEMID_CHILD b) {
    const UINT size = ILGetSize(a);
    // The same bytes mean the same item, and no names need to be read.
    if (size == ILGetSize(b) && std::memcmp(a, b, size) == 0) return true;
    std::wstring mine, theirs;
    try {
        mine = NameOf(folder, a, SHGDN_INFOLDER | SHGDN_FORPARSING);
        theirs = NameOf(folder, b, SHGDN_INFOLDER | SHGDN_FORPARSING);
    } catch (const Exception&) {
        // A name that cannot be read leaves the two items ranked alike, so they count as one.
        return true; // nothing to tell them apart by
    }
    if (mine.empty() || theirs.empty()) return true;
    // FALSE makes case count, so "Case" and "CASE" are two items.
    return CompareStringOrdinal(mine.c_str(), int(mine.size()), theirs.c_str(), int(theirs.size()), FALSE) ==
           CSTR_EQUAL;
}

com_ptr<IShellFolder> TShellFolder::DesktopFolder() {
    com_ptr<IShellFolder> desktop;
    CheckHResult(SHGetDesktopFolder(desktop.put()), L"Opening the desktop folder");
    return desktop;
}

TShellFolder::TShellFolder(AbsolutePidl absolute, com_ptr<IShellFolder> parent)
    : m_absolute(std::move(absolute)), m_parent(std::move(parent)), m_self(std::make_shared<BoundFolder>()) {}

std::unique_ptr<TShellFolder> TShellFolder::Desktop() {
    auto desktop = std::make_unique<TShellFolder>(AbsolutePidl::Desktop(), DesktopFolder());
    // The desktop holds its own contents, so the one folder from DesktopFolder serves as both its
    // parent and its bound folder.
    desktop->m_self->folder = desktop->m_parent;
    return desktop;
}

std::unique_ptr<TShellFolder> TShellFolder::FromPidl(const AbsolutePidl& absolute) {
    // The desktop has no parent to bind, so Desktop() builds it instead.
    if (absolute.IsDesktop()) return Desktop();
    com_ptr<IShellFolder> parent;
    CheckHResult(SHBindToParent(absolute.get(), IID_IShellFolder, parent.put_void(), nullptr),
                 L"Opening the folder that holds a shell item");
    return std::make_unique<TShellFolder>(absolute, std::move(parent));
}

std::unique_ptr<TShellFolder> TShellFolder::Copy() const { return std::make_unique<TShellFolder>(*this); }

PCUITEMID_CHILD TShellFolder::RelativeID() const noexcept { return m_absolute.Last(); }

IShellFolder* TShellFolder::ShellFolder() {
    // This is a reference into the shared BoundFolder, so a folder bound here is seen by every
    // copy.
    com_ptr<IShellFolder>& self = m_self->folder;
    if (!self) {
        if (m_absolute.IsDesktop()) {
            self = DesktopFolder();
        } else {
            com_ptr<IShellFolder> bound;
            HRESULT hr = m_parent->BindToObject(RelativeID(), nullptr, IID_IShellFolder, bound.put_void());
            // The hook runs only after a real bind has succeeded. PathName is worked out only when
            // a hook is set.
            if (SUCCEEDED(hr) && ShellFaultsSet()) hr = ShellFault(ShellCall::Bind, PathName());
            if (FAILED(hr)) throw EOSError(hr, L"Opening the folder", PathName());
            self = std::move(bound);
        }
    }
    return self.get();
}

std::unique_ptr<TShellFolder> TShellFolder::Child(PCUITEMID_CHILD child) {
    // Binds this item's own folder if it is not bound yet. The child takes that folder as its
    // parent.
    ShellFolder();
    return std::make_unique<TShellFolder>(m_absolute.Append(child), m_self->folder);
}

SFGAOF TShellFolder::Attributes(SFGAOF wanted) const {
    // The desktop is not asked of a parent. It is reported as a folder that has subfolders and is
    // in the file system, limited to the bits in wanted.
    if (m_absolute.IsDesktop()) return wanted & (SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_FILESYSTEM);
    SFGAOF attributes = wanted;
    PCUITEMID_CHILD child = RelativeID();
    // A failure of the shell call or of the hook answers 0, with no attribute set.
    if (FAILED(m_parent->GetAttributesOf(1, &child, &attributes))) return 0;
    if (ShellFaultsSet() && FAILED(ShellFault(ShellCall::Attributes, PathName()))) return 0;
    return attributes & wanted;
}

std::wstring TShellFolder::DisplayName(SHGDNF flags) const {
    if (m_absolute.IsDesktop()) {
        com_ptr<IShellFolder> desktop = DesktopFolder();
        // The desktop's own list is handed to the desktop folder as one of its children.
        // SHGDN_INFOLDER is cleared from the flags.
        return NameOf(desktop.get(), reinterpret_cast<PCUITEMID_CHILD>(m_absolute.get()),
                      flags & ~SHGDN_INFOLDER);
    }
    return NameOf(m_parent.get(), RelativeID(), flags);
}

std::wstring TShellFolder::PathName() const {
    // Without SHGDN_INFOLDER a folder names its item in full, as the desktop would; asked of the desktop
    // instead, a full list has Wine bind every folder on the way again.
    std::wstring parsing =
        m_absolute.IsDesktop() ? std::wstring() : NameOf(m_parent.get(), RelativeID(), SHGDN_FORPARSING);
    // A name that begins with "::{" is a class identifier, not a path, so the desktop is asked for
    // the name instead.
    if (!parsing.empty() && parsing.rfind(L"::{", 0) != 0) return parsing;
    com_ptr<IShellFolder> desktop = DesktopFolder();
    // The desktop folder takes any full list as if it were a child of its own.
    auto full = reinterpret_cast<PCUITEMID_CHILD>(m_absolute.get());
    parsing = NameOf(desktop.get(), full, SHGDN_FORPARSING);
    // If the desktop also gives a class identifier, the normal display name is returned instead.
    if (parsing.rfind(L"::{", 0) == 0) return NameOf(desktop.get(), full, SHGDN_NORMAL);
    return parsing;
}

std::wstring TShellFolder::FileSystemPath() const {
    if (!IsFileSystem()) return {};
    std::wstring path = PathName();
    return IsFileSystemPath(path) ? path : std::wstring();
}

bool ItemStillThere(const AbsolutePidl& item) {
    if (item.IsDesktop()) return true;
    try {
        std::unique_ptr<TShellFolder> folder = TShellFolder::FromPidl(item);
        std::wstring path = folder->DisplayName(SHGDN_FORPARSING);
        return !IsFileSystemPath(path) ||
               GetFileAttributesW(ExactPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
    } catch (const Exception&) {
        // Any failure to bind the item or read its name counts as gone.
        return false;
    }
}

std::wstring GoneFolderMessage(const std::wstring& gone, const std::wstring& shown) {
    return L"The folder " + QuotedPath(gone) + L" is no longer there. Showing " + QuotedPath(shown) +
           L", the nearest folder above it, instead.";
}

AbsolutePidl NearestExistingAncestor(const AbsolutePidl& item) {
    AbsolutePidl above = item;
    do {
        // The search starts from the parent, never from the item itself. It ends at the desktop at
        // the latest, even when nothing below it is still there.
        above = above.Parent();
    } while (!above.IsDesktop() && !ItemStillThere(above));
    return above;
}

std::vector<ChildPidl> EnumerateSorted(IShellFolder* folder, HWND owner, SHCONTF flags, HRESULT& result) {
    std::vector<ChildPidl> children;
    com_ptr<IEnumIDList> items;
    result = folder->EnumObjects(owner, flags, items.put());
    // S_FALSE, any failure, or a missing enumerator gives no items; the caller learns why through
    // result.
    if (result != S_OK || !items) return children;
    for (;;) {
        ChildPidl child;
        // The loop ends at the first Next that is not S_OK, whether that means the end or an
        // error.
        if (items->Next(1, child.put(), nullptr) != S_OK) break;
        if (child) children.push_back(std::move(child));
    }
    // stable_sort keeps enumeration order among items the folder ranks alike, including pairs for
    // which CompareIDs failed and CompareItems returned 0.
    std::stable_sort(children.begin(), children.end(), [folder](const ChildPidl& a, const ChildPidl& b) {
        return CompareItems(folder, a.get(), b.get()) < 0;
    });
    return children;
}

bool PlainFolderFindData(IShellFolder* parent, PCUITEMID_CHILD child, WIN32_FIND_DATAW& data) {
    data = {};
    // An empty child is the terminator and names no item.
    if (!parent || !child || !child->mkid.cb) return false;
    if (FAILED(SHGetDataFromIDListW(parent, child, SHGDFIL_FINDDATA, &data, sizeof(data)))) return false;
    const DWORD marks = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM;
    // Only a directory with neither mark qualifies. A read-only folder returns false even though
    // data has been filled in.
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(data.dwFileAttributes & marks);
}

bool IsRecycleBin(IShellFolder* folder) {
    static const CLSID kRecycleBin = {
        0x645ff040, 0x5081, 0x101b, {0x9f, 0x08, 0x00, 0xaa, 0x00, 0x2f, 0x95, 0x4e}};
    if (!folder) return false;
    IPersist* persist = nullptr;
    // A folder without IPersist cannot give its class, so it is taken not to be the recycle bin.
    if (FAILED(folder->QueryInterface(IID_PPV_ARGS(&persist))) || !persist) return false;
    CLSID clsid{};
    const bool trash = SUCCEEDED(persist->GetClassID(&clsid)) && IsEqualCLSID(clsid, kRecycleBin);
    // The pointer is released by hand, and the result of the class comparison was taken before the
    // release.
    persist->Release();
    return trash;
}
