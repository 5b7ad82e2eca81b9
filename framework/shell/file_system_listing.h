// Lists a file-system folder a slice at a time. The shell's own enumerator of such a folder reads the
// whole directory inside one call (half a second for 100,000 entries under Wine), which would freeze
// the window; here the directory is read with FindNextFile in slices, and each entry is turned into the
// same child PIDL the shell would give, from its find data, without touching the disk again.
#pragma once

#include "pidl.h"

#include <shlobj.h>

#include <string>

class FileSystemListing {
public:
    // Starts reading `path` for items of `folder`; throws when the directory cannot be read.
    FileSystemListing(IShellFolder* folder, const std::wstring& path, bool includeHidden);
    ~FileSystemListing();
    FileSystemListing(const FileSystemListing&) = delete;
    FileSystemListing& operator=(const FileSystemListing&) = delete;

    // The next item: false at the end. isFolder tells a directory.
    bool Next(ChildPidl& item, bool& isFolder);
    // Why the first entry left out was (S_OK: none was), and its full path.
    HRESULT Skipped(std::wstring& path) const {
        path = m_skippedPath;
        return m_skipped;
    }

private:
    bool Wanted(const WIN32_FIND_DATAW& data) const;

    IShellFolder* m_folder;
    std::wstring m_path;
    bool m_includeHidden;
    handles::unique_hfind m_find;
    WIN32_FIND_DATAW m_data{};
    bool m_pending = false;
    HRESULT m_skipped = S_OK;
    std::wstring m_skippedPath;
    handles::com_ptr<IBindCtx> m_bind;
    handles::com_ptr<IFileSystemBindData> m_bindData;
};
