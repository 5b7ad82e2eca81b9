// Lists a file-system folder a slice at a time. The shell's own enumerator of such a folder reads the
// whole directory inside one call (half a second for 100,000 entries under Wine), which would freeze
// the window; here the directory is read a block of entries at a time (reading/directory_entries.h), and each
// entry is turned into the same child PIDL the shell would give, from its find data, without touching the
// disk again.
#pragma once

#include "core/pidl.h"
#include "reading/directory_entries.h"

#include <shlobj.h>

#include <memory>
#include <string>

class TShellFolder;

// The path to read a folder's items from, when it has one that the file system lists (a drive's or a
// share's); empty for any other folder, which only the shell's enumerator lists.
std::wstring ListablePath(TShellFolder& folder);

class FileSystemListing {
public:
    // Starts reading `path` for items of `folder` (held while the listing lasts) (its folders only, when
    // foldersOnly: the others are passed over without making an item of them); throws when the directory
    // cannot be read.
    FileSystemListing(IShellFolder* folder, const std::wstring& path, bool includeHidden,
                      bool foldersOnly = false);
    ~FileSystemListing();
    FileSystemListing(const FileSystemListing&) = delete;
    FileSystemListing& operator=(const FileSystemListing&) = delete;

    // Waits for the directory's first block until deadline (a SliceClockMs value): true once it is in.
    // Throws when it could not be read.
    bool FirstBlockIn(double deadline) { return m_entries->FirstBlockIn(deadline); }
    // The next item: false at the end. isFolder tells a directory. Waits for the first block.
    bool Next(ChildPidl& item, bool& isFolder);
    // The entry of the item Next gave last, as the directory holds it.
    const WIN32_FIND_DATAW& Entry() const noexcept { return m_entry; }
    // An item of the folder for a file of this name, made as Next makes one but from no entry on the
    // disk (the file need not exist): null when the folder takes no such name.
    ChildPidl ItemNamed(const std::wstring& name);
    // Why the first entry left out was (S_OK: none was), and its full path.
    HRESULT Skipped(std::wstring& path) const {
        path = m_skippedPath;
        return m_skipped;
    }

private:
    bool Wanted(const WIN32_FIND_DATAW& data) const;
    HRESULT MakeItem(const WIN32_FIND_DATAW& data, ChildPidl& item);

    handles::com_ptr<IShellFolder> m_folder;
    std::wstring m_path;
    bool m_includeHidden;
    bool m_foldersOnly;
    std::unique_ptr<DirectoryEntries> m_entries;
    WIN32_FIND_DATAW m_entry{};
    HRESULT m_skipped = S_OK;
    std::wstring m_skippedPath;
    handles::com_ptr<IBindCtx> m_bind;
    handles::com_ptr<IFileSystemBindData> m_bindData;
};
