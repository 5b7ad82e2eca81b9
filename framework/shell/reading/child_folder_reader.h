// The folders in a folder, in its order, read a little at a time: the tree's node of a folder that holds
// 100,000 items reads them without keeping the window from answering for more than the directory's
// first read.
#pragma once

#include "reading/file_system_listing.h"
#include "reading/sliced_sort.h"

#include <memory>
#include <string>
#include <vector>

class TShellFolder;

class ChildFolderReader {
public:
    // Reads the folders of `folder` (hidden ones too, when includeHidden); owner is the window that the
    // shell's enumerator may ask the user through.
    ChildFolderReader(TShellFolder& folder, HWND owner, bool includeHidden);
    ~ChildFolderReader();
    ChildFolderReader(const ChildFolderReader&) = delete;
    ChildFolderReader& operator=(const ChildFolderReader&) = delete;

    // Works until deadline (a SliceClockMs value); true once the folders are read and in order. Binding
    // the folder and the directory's first read are a step each, however long they take (under Wine
    // each reads the whole directory). Throws when the folder cannot be read.
    bool Step(double deadline);
    bool Done() const noexcept { return m_phase == Phase::Done; }
    // Once done: the folders, in the folder's order.
    std::vector<ChildPidl> TakeFolders();
    // Beside them, when they came from the file system's listing: the name of each folder that is not
    // customized (neither read-only nor system), which is the name the shell shows for it; empty for
    // the others. Empty when the shell's enumerator read them.
    std::vector<std::wstring> TakePlainNames();
    // Whether the folders came from the file system's own listing (rather than the shell's enumerator).
    bool ListedFileSystem() const noexcept { return m_listed; }
    // A folder left out because the shell cannot make an item of it (its path passes MAX_PATH under
    // Wine, say): why, and its full path. S_OK when none was.
    HRESULT Skipped(std::wstring& path) const {
        path = m_skippedPath;
        return m_skipped;
    }

private:
    enum class Phase { Bind, Open, Read, Sort, Done };
    void Open();

    TShellFolder& m_folder;
    HWND m_owner;
    bool m_includeHidden;
    bool m_listed = false;
    Phase m_phase = Phase::Bind;
    std::unique_ptr<FileSystemListing> m_listing;
    std::vector<ChildPidl> m_read;
    std::vector<std::wstring> m_names;
    SlicedSort m_sort;
    HRESULT m_skipped = S_OK;
    std::wstring m_skippedPath;
};
