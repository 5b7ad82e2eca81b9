// The folders in a folder, in its order, read a little at a time: the tree's node of a folder that holds
// 100,000 items reads them without keeping the window from answering for more than the directory's
// first read. The folder's listing of the list (reading/folder_listing.h), asked for folders only.
#pragma once

#include "reading/folder_listing.h"

#include <memory>
#include <string>
#include <vector>

class TShellFolder;

class ChildFolderReader {
public:
    // Reads the folders of `folder` (hidden ones too, when includeHidden); owner is the window that the
    // shell's enumerator may ask the user through. keptFolders: the folders that the list kept there of
    // the folder's directory, unchanged since, are taken instead (reading/kept_folders.h).
    ChildFolderReader(TShellFolder& folder, HWND owner, bool includeHidden,
                      KeptFolders* keptFolders = nullptr);
    ~ChildFolderReader();
    ChildFolderReader(const ChildFolderReader&) = delete;
    ChildFolderReader& operator=(const ChildFolderReader&) = delete;

    // Works until deadline (a SliceClockMs value); true once the folders are read and in order. Binding
    // the folder takes as long as it takes (under Wine it may read the whole directory); the directory's
    // read is waited for only until the deadline. Throws when the folder cannot be read.
    bool Step(double deadline) { return m_listing.Step(deadline); }
    bool Done() const noexcept { return m_listing.Done(); }
    // Once done: the folders, in the folder's order; beside them (TakePlainNames), when they came from
    // the file system's listing, the name of each folder that is not customized (neither read-only nor
    // system), which is the name the shell shows for it, empty for the others; none when the shell's
    // enumerator read them. TakeFolders first.
    std::vector<ChildPidl> TakeFolders();
    std::vector<std::wstring> TakePlainNames() { return std::move(m_names); }
    // Whether the folders came from the file system's own listing (rather than the shell's enumerator).
    bool ListedFileSystem() const noexcept { return m_listing.FromDirectory(); }
    // A folder left out because the shell cannot make an item of it (its path passes MAX_PATH under
    // Wine, say): why, and its full path. S_OK when none was.
    HRESULT Skipped(std::wstring& path) const { return m_listing.Skipped(path); }

private:
    FolderListing m_listing;
    std::vector<std::wstring> m_names;
};
