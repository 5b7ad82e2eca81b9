// The items of one folder read a slice at a time, with no window: bind the folder, open its listing (the
// file system's own for a folder with a real path, else the shell's enumerator), read the items (folders
// and files apart), then sort each in the folder's order. The list runs one per listing, a slice per
// message, and the tree one per node it reads (reading/child_folder_reader.h); what it reads does not
// depend on how long a slice may take.
#pragma once

#include "core/pidl.h"
#include "navigation/shell_navigation.h"
#include "reading/file_system_listing.h"
#include "reading/listed_items.h"
#include "reading/name_keys.h"
#include "reading/sliced_sort.h"

#include <shlobj.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class KeptFolders;
class TShellFolder;

class FolderListing {
public:
    struct Options {
        TShellObjectTypes types = otFolders | otNonFolders; // which items (and otHidden: hidden ones too)
        bool sorted = true;                                 // in the folder's order, or as read
        // Binding is a step of its own however short it is (the list's first slice); else binding and
        // opening each end a step only once its deadline has passed (a node opened at once, when it can).
        bool bindAlone = true;
        // The items of the shell's enumerator are of the kinds it is asked for, without asking each (the
        // tree's folders); else each is asked whether it is a folder.
        bool kindsAsAsked = false;
        // What a failure says was being done.
        const wchar_t* operation = L"Listing the folder";
        // The folders that the list kept of this directory here, unchanged since (reading/kept_folders.h),
        // are taken instead of reading it: a node opened, not one read again by F5. Null: none taken.
        KeptFolders* keptFolders = nullptr;
    };
    // owner: the window the shell's enumerator may ask the user through.
    FolderListing(TShellFolder& folder, HWND owner, const Options& options);
    ~FolderListing();
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;

    // Works until deadline (a SliceClockMs value); true once the items are read and in order. Binding the
    // folder (under Wine it may read the whole directory) ends a step once the deadline has passed, and
    // with bindAlone always. The directory's read is waited for only until the deadline. Throws when the
    // folder cannot be listed.
    bool Step(double deadline);
    bool Done() const noexcept { return m_phase == Phase::Done; }
    // Once bound: the folder's own IShellFolder, which names the items.
    IShellFolder* Folder() const noexcept { return m_shellFolder.get(); }
    // Once opened: whether the folder is one of the file system's (its items named by their file names).
    bool Opened() const noexcept { return m_phase > Phase::Open; }
    bool FileSystem() const noexcept { return m_fileSystem; }
    // Once opened: whether the items come from the file system's own listing (not the shell's enumerator).
    bool FromDirectory() const noexcept { return m_fromDirectory; }
    // Once opened: whether the items are put in order by their names' keys (reading/name_keys.h), not by
    // a CompareIDs call per pair: a file-system folder read from its directory whose CompareIDs orders
    // as the keys do.
    bool SortsByKeys() const noexcept { return m_byKeys; }
    // How far it has got: the items read so far, and whether they are being sorted.
    size_t ItemsRead() const noexcept { return m_folders.Size() + m_files.Size(); }
    bool Sorting() const noexcept { return m_phase == Phase::SortFolders || m_phase == Phase::SortFiles; }
    // Once done, before TakeFolders: keeps a copy of the folders for the tree's node of this folder
    // (reading/kept_folders.h), when they were read in order from the whole directory.
    void KeepFolders(KeptFolders& kept) const;
    // Once done: the folders, then the files, each in the folder's order.
    ListedItems TakeFolders() { return std::move(m_folders); }
    ListedItems TakeFiles() { return std::move(m_files); }
    // The first entry left out because the shell could not make an item of it: why, and its path.
    HRESULT Skipped(std::wstring& path) const {
        path = m_skippedName;
        return m_skipped;
    }

private:
    enum class Phase { Bind, Open, Enumerate, SortFolders, SortFiles, Done };
    void OpenListing();
    bool ReadDirectory(double deadline);
    bool ReadEnumerator(double deadline);
    void StartSorting();
    SlicedSort::Less NameOrder(const ListedItems& items, const NameKeys& keys) const;
    void SortInto(ListedItems& items, NameKeys& keys);

    TShellFolder& m_folder;
    HWND m_owner;
    Options m_options;
    bool m_fromDirectory = false;
    std::wstring m_path;         // of the directory read
    bool m_writtenKnown = false; // its last-write time when the reading began, and that time
    FILETIME m_written{}, m_readStarted{};
    Phase m_phase = Phase::Bind;
    handles::com_ptr<IShellFolder> m_shellFolder;
    bool m_fileSystem = false;
    handles::com_ptr<IEnumIDList> m_enumerator;
    std::unique_ptr<FileSystemListing> m_fileListing;
    ListedItems m_folders, m_files;
    bool m_byKeys = false;
    NameKeys m_folderKeys, m_fileKeys; // while they are read and sorted, by index in m_folders, m_files
    SlicedSort m_sort;
    HRESULT m_skipped = S_OK;
    std::wstring m_skippedName;
};
