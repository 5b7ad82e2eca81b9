// One item of the shell namespace: its full identifier list, the folder it was found in and, on
// demand, the IShellFolder of its own contents.
#pragma once

#include "core/pidl.h"

#include <shlobj.h>

#include <memory>
#include <string>
#include <vector>

class TShellFolder {
public:
    // The item whose absolute list is `absolute`, found in `parent` (the folder of absolute's parent).
    TShellFolder(AbsolutePidl absolute, handles::com_ptr<IShellFolder> parent);
    static std::unique_ptr<TShellFolder> Desktop();
    // Any item, by its absolute list: its parent folder is bound from the desktop.
    static std::unique_ptr<TShellFolder> FromPidl(const AbsolutePidl& absolute);
    // The same item, sharing the folders bound for it, now and later: whichever copy binds the item's
    // own folder first binds it for all. Binding a folder again costs Wine a pass over its whole
    // directory (it looks for a desktop.ini there: some 60 to 90 ms for 100,000 entries), so a pane told
    // of a folder takes it this way rather than by FromPidl, and the tree's node of the folder that the
    // list has read opens without binding it again.
    std::unique_ptr<TShellFolder> Copy() const;

    const AbsolutePidl& AbsoluteID() const noexcept { return m_absolute; }
    // The item's own identifier within its parent (the empty list for the desktop).
    PCUITEMID_CHILD RelativeID() const noexcept;
    IShellFolder* ParentShellFolder() const noexcept { return m_parent.get(); }
    // The folder of this item's contents; throws when the item cannot be opened as a folder.
    IShellFolder* ShellFolder();
    std::unique_ptr<TShellFolder> Child(PCUITEMID_CHILD child);

    SFGAOF Attributes(SFGAOF wanted) const;
    bool IsFolder() const { return Attributes(SFGAO_FOLDER) != 0; }
    bool IsFileSystem() const { return Attributes(SFGAO_FILESYSTEM) != 0; }
    bool HasSubFolder() const { return Attributes(SFGAO_HASSUBFOLDER) != 0; }

    // The name of the item as its parent folder gives it (SHGDN_INFOLDER and more).
    std::wstring DisplayName(SHGDNF flags = SHGDN_INFOLDER) const;
    // The parsing name for the full list (a full path for a file-system item), asked of the folder it
    // was found in, which needs no folder bound again; for an item named by a class identifier
    // ("::{...}") the normal display name instead.
    std::wstring PathName() const;
    // The item's path on a disk or a share, for a file-system item that has one (the desktop's is its
    // folder of files); empty for any other item.
    std::wstring FileSystemPath() const;

    // The desktop's IShellFolder, which names every item by its full list.
    static handles::com_ptr<IShellFolder> DesktopFolder();

private:
    // The folder of the item's contents, once bound; one for the item and its copies.
    struct BoundFolder {
        handles::com_ptr<IShellFolder> folder;
    };
    AbsolutePidl m_absolute;
    handles::com_ptr<IShellFolder> m_parent;
    std::shared_ptr<BoundFolder> m_self;
};

// Whether a place seen earlier is still there: false for a file-system folder removed or renamed since,
// or an item the shell can no longer bind to.
bool ItemStillThere(const AbsolutePidl& item);
// The nearest folder above `item` that is still there (the desktop at last).
AbsolutePidl NearestExistingAncestor(const AbsolutePidl& item);
// What the user is told when the folder shown was gone and the panes moved above it, whichever move
// found it: "The folder "<gone>" is no longer there. Showing "<shown>", the nearest folder above it,
// instead."
std::wstring GoneFolderMessage(const std::wstring& gone, const std::wstring& shown);

// A STRRET as a string (and the STRRET's memory freed).
std::wstring StrRetToString(STRRET& value, PCUITEMID_CHILD child);
// The order the folder gives for names: negative, zero or positive, as CompareIDs says.
inline int CompareItems(IShellFolder* folder, PCUITEMID_CHILD a, PCUITEMID_CHILD b) {
    HRESULT hr = folder->CompareIDs(0, a, b);
    return SUCCEEDED(hr) ? short(HRESULT_CODE(hr)) : 0;
}
// Whether two items of one folder, which its name order ranks alike, are the very same item: under Wine
// two non-ASCII names of one length rank alike, and Z: is case-sensitive (Case and CASE are two
// folders). Their in-folder parsing names decide, compared with case; cheaper than comparing their
// absolute lists (AbsolutePidl::Equals), which asks each item's full parsing name and so binds its
// folder (some 160 µs a pair under Wine, where a read of a folder again makes items whose bytes differ).
bool SameChildItem(IShellFolder* folder, PCUITEMID_CHILD a, PCUITEMID_CHILD b);
// The items of a folder, in its name order. The HRESULT of EnumObjects is returned through result
// (S_FALSE and no items when the folder offers no enumeration).
std::vector<ChildPidl> EnumerateSorted(IShellFolder* folder, HWND owner, SHCONTF flags, HRESULT& result);

// The find data kept in a file-system folder's item, when the item is a folder that is neither read-only
// nor system: those marks are what make the shell heed a desktop.ini, which gives a folder an icon of
// its own. Known without asking the disk. (Wine gives the name in it through the ANSI code page: the
// attributes and times are what it is good for.)
bool PlainFolderFindData(IShellFolder* parent, PCUITEMID_CHILD child, WIN32_FIND_DATAW& data);

// A name as a folder gives it; throws with the operation named.
std::wstring NameOf(IShellFolder* folder, PCUITEMID_CHILD child, SHGDNF flags);

// The Trash (the recycle bin's own folder), whose shell under Wine needs routing round in places: its
// order (list/list_sort.h) and its menu's verbs (commands/shell_context_menu.cpp).
bool IsRecycleBin(IShellFolder* folder);
