#include "reading/folder_listing.h"

#include "core/file_system_path.h"
#include "core/shell_faults.h"
#include "core/shell_folder.h"
#include "error.h"
#include "reading/kept_folders.h"

namespace {
const ULONG kBatch = 64;
} // namespace

FolderListing::FolderListing(TShellFolder& folder, HWND owner, const Options& options)
    : m_folder(folder), m_owner(owner), m_options(options) {}

FolderListing::~FolderListing() = default;

// Each phase returns whether this step may go on.
bool FolderListing::Step(double deadline) {
    bool goOn = true;
    while (goOn && m_phase != Phase::Done) {
        switch (m_phase) {
        case Phase::Bind: {
            // Binding may cost Wine a pass over the whole directory (it looks for a desktop.ini, and a
            // name that is not there is searched for in every case). The directory's own read is made
            // by a worker (reading/directory_entries.h) and waits for no slice of its own.
            m_shellFolder = handles::com_ptr<IShellFolder>::share(m_folder.ShellFolder());
            m_phase = Phase::Open;
            if (m_options.bindAlone || SliceClockMs() >= deadline) return false;
            break;
        }
        case Phase::Open:
            OpenListing();
            if (!m_options.bindAlone && SliceClockMs() >= deadline) return false;
            break;
        case Phase::Enumerate:
            goOn = m_fileListing ? ReadDirectory(deadline) : ReadEnumerator(deadline);
            break;
        case Phase::SortFolders:
            if (!(goOn = m_sort.Step(deadline))) break;
            SortInto(m_folders, m_folderKeys);
            m_phase = Phase::SortFiles;
            m_sort.Start(uint32_t(m_options.sorted ? m_files.Size() : 0), NameOrder(m_files, m_fileKeys));
            break;
        case Phase::SortFiles:
            if (!(goOn = m_sort.Step(deadline))) break;
            SortInto(m_files, m_fileKeys);
            m_phase = Phase::Done;
            break;
        case Phase::Done:
            break;
        }
    }
    return m_phase == Phase::Done;
}

// A folder with a real path is read from the file system in slices; any other through the shell's
// enumerator.
void FolderListing::OpenListing() {
    m_fileSystem = m_folder.IsFileSystem() && !m_folder.AbsoluteID().IsDesktop();
    std::wstring path = ListablePath(m_folder);
    if (ShellFaultsSet())
        CheckHResult(ShellFault(ShellCall::Enumerate, m_folder.PathName()), m_options.operation,
                     m_folder.PathName());
    if (!path.empty()) {
        m_fromDirectory = true;
        m_path = path;
        if (m_options.keptFolders && m_options.keptFolders->Take(path, (m_options.types & otHidden) != 0,
                                                                 m_folders)) { // in order already
            m_phase = Phase::Done;
            return;
        }
        m_writtenKnown = DirectoryWritten(path, m_written, m_readStarted);
        // With no files asked for, the file system's listing passes over them without making items.
        m_fileListing = std::make_unique<FileSystemListing>(
            m_shellFolder.get(), path, (m_options.types & otHidden) != 0, !(m_options.types & otNonFolders));
        m_byKeys =
            m_options.sorted && KeysOrderLikeFolder(m_shellFolder.get(), [this](const std::wstring& name) {
                return m_fileListing->ItemNamed(name);
            });
    } else {
        SHCONTF flags = 0;
        if (m_options.types & otFolders) flags |= SHCONTF_FOLDERS;
        if (m_options.types & otNonFolders) flags |= SHCONTF_NONFOLDERS;
        if (m_options.types & otHidden) flags |= SHCONTF_INCLUDEHIDDEN;
        HRESULT hr = m_shellFolder->EnumObjects(m_owner, flags, m_enumerator.put());
        if (FAILED(hr)) throw EOSError(hr, m_options.operation, m_folder.PathName());
    }
    m_phase = Phase::Enumerate;
}

void FolderListing::KeepFolders(KeptFolders& kept) const {
    if (Done() && m_writtenKnown && m_options.sorted && (m_options.types & otFolders))
        kept.Keep(m_path, (m_options.types & otHidden) != 0, m_written, m_readStarted, m_folders);
}

bool FolderListing::ReadDirectory(double deadline) {
    // The first block is read by a worker (reading/directory_entries.h): the window answers meanwhile.
    if (!m_fileListing->FirstBlockIn(deadline)) return false;
    while (m_phase == Phase::Enumerate) {
        bool more = true;
        for (ULONG i = 0; i < kBatch && more; ++i) {
            ChildPidl child;
            bool isFolder = false;
            more = m_fileListing->Next(child, isFolder);
            if (!more) break;
            bool wanted = isFolder ? (m_options.types & otFolders) : (m_options.types & otNonFolders);
            if (!wanted) continue;
            const WIN32_FIND_DATAW& entry = m_fileListing->Entry();
            (isFolder ? m_folders : m_files).Add(child.get(), ItemRecord::Of(entry));
            if (m_byKeys) (isFolder ? m_folderKeys : m_fileKeys).Add(entry.cFileName);
        }
        if (!more) {
            m_skipped = m_fileListing->Skipped(m_skippedName);
            m_fileListing.reset();
            StartSorting();
        }
        if (SliceClockMs() >= deadline) return false;
    }
    return true;
}

bool FolderListing::ReadEnumerator(double deadline) {
    while (m_phase == Phase::Enumerate) {
        PITEMID_CHILD batch[kBatch] = {};
        ULONG got = 0;
        HRESULT hr = m_enumerator ? m_enumerator->Next(kBatch, batch, &got) : S_FALSE;
        for (ULONG i = 0; i < got; ++i) {
            ChildPidl child = ChildPidl::Adopt(batch[i]);
            if (!child) continue;
            // Asked for one kind only, the enumerator gives that kind (the tree's folders).
            const bool folders = (m_options.types & otFolders) != 0,
                       files = (m_options.types & otNonFolders) != 0;
            bool isFolder = folders;
            if (!m_options.kindsAsAsked || folders == files) {
                PCUITEMID_CHILD raw = child.get();
                SFGAOF attributes = SFGAO_FOLDER;
                if (FAILED(m_shellFolder->GetAttributesOf(1, &raw, &attributes))) attributes = 0;
                isFolder = (attributes & SFGAO_FOLDER) != 0;
            }
            (isFolder ? m_folders : m_files).Add(child.get(), ItemRecord());
        }
        if (FAILED(hr)) throw EOSError(hr, m_options.operation, m_folder.PathName());
        if (hr != S_OK || got == 0) {
            m_enumerator.reset();
            // A file-system folder that enumerates nothing may simply be gone.
            if (m_folders.Empty() && m_files.Empty() && m_fileSystem)
                CheckStillThere(m_folder.PathName(), L"Listing the folder");
            StartSorting();
        }
        if (SliceClockMs() >= deadline) return false;
    }
    return true;
}

void FolderListing::StartSorting() {
    m_phase = Phase::SortFolders;
    m_sort.Start(uint32_t(m_options.sorted ? m_folders.Size() : 0), NameOrder(m_folders, m_folderKeys));
}

// By the names' keys where they order as the folder does, the folder deciding between two of one key;
// else by the folder alone.
SlicedSort::Less FolderListing::NameOrder(const ListedItems& items, const NameKeys& keys) const {
    IShellFolder* folder = m_shellFolder.get();
    if (m_byKeys && keys.Usable() && keys.Count() == items.Size())
        return [folder, &items, &keys](uint32_t a, uint32_t b) {
            const int byKeys = keys.Compare(a, b);
            return byKeys != 0 ? byKeys < 0 : CompareItems(folder, items.Child(a), items.Child(b)) < 0;
        };
    return [folder, &items](uint32_t a, uint32_t b) {
        return CompareItems(folder, items.Child(a), items.Child(b)) < 0;
    };
}

// The items' places are put in order, their bytes stay where they are.
void FolderListing::SortInto(ListedItems& items, NameKeys& keys) {
    keys.Clear();
    if (m_options.sorted) items.Reorder(m_sort.Order());
}
