#include "reading/child_folder_reader.h"

#include "core/shell_faults.h"
#include "core/shell_folder.h"
#include "error.h"

ChildFolderReader::ChildFolderReader(TShellFolder& folder, HWND owner, bool includeHidden)
    : m_folder(folder), m_owner(owner), m_includeHidden(includeHidden) {}

ChildFolderReader::~ChildFolderReader() = default;

// A folder the file system lists is read entry by entry, its files passed over; any other (the desktop,
// the computer, a few items each) through the shell's enumerator at once.
void ChildFolderReader::Open() {
    IShellFolder* folder = m_folder.ShellFolder();
    if (ShellFaultsSet())
        CheckHResult(ShellFault(ShellCall::Enumerate, m_folder.PathName()), L"Listing the folders of",
                     m_folder.PathName());
    std::wstring path = ListablePath(m_folder);
    if (!path.empty()) {
        m_listing = std::make_unique<FileSystemListing>(folder, path, m_includeHidden, true);
        m_listed = true;
        m_phase = Phase::Read;
        return;
    }
    SHCONTF flags = SHCONTF_FOLDERS | (m_includeHidden ? SHCONTF_INCLUDEHIDDEN : 0);
    HRESULT hr = S_OK;
    m_read = EnumerateSorted(folder, m_owner, flags, hr);
    if (FAILED(hr)) throw EOSError(hr, L"Listing the folders of", m_folder.PathName());
    m_phase = Phase::Done;
}

bool ChildFolderReader::Step(double deadline) {
    if (m_phase == Phase::Bind) {
        m_folder.ShellFolder();
        m_phase = Phase::Open;
        if (SliceClockMs() >= deadline) return false;
    }
    if (m_phase == Phase::Open) {
        Open();
        if (m_phase != Phase::Done && SliceClockMs() >= deadline) return false;
    }
    while (m_phase == Phase::Read) {
        for (int i = 0; i < 64; ++i) {
            ChildPidl child;
            bool isFolder = false;
            if (!m_listing->Next(child, isFolder)) {
                m_skipped = m_listing->Skipped(m_skippedPath);
                m_listing.reset();
                IShellFolder* folder = m_folder.ShellFolder();
                m_sort.Start(uint32_t(m_read.size()), [this, folder](uint32_t a, uint32_t b) {
                    return CompareItems(folder, m_read[a].get(), m_read[b].get()) < 0;
                });
                m_phase = Phase::Sort;
                break;
            }
            m_read.push_back(std::move(child));
            const WIN32_FIND_DATAW& entry = m_listing->Entry();
            const bool plain = !(entry.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM));
            m_names.push_back(plain ? std::wstring(entry.cFileName) : std::wstring());
        }
        if (SliceClockMs() >= deadline) return false;
    }
    if (m_phase == Phase::Sort) {
        if (!m_sort.Step(deadline)) return false;
        std::vector<ChildPidl> sorted;
        std::vector<std::wstring> names;
        sorted.reserve(m_read.size());
        names.reserve(m_names.size());
        for (uint32_t index : m_sort.Order()) {
            sorted.push_back(std::move(m_read[index]));
            names.push_back(std::move(m_names[index]));
        }
        m_read = std::move(sorted);
        m_names = std::move(names);
        m_phase = Phase::Done;
    }
    return true;
}

std::vector<ChildPidl> ChildFolderReader::TakeFolders() { return std::move(m_read); }

std::vector<std::wstring> ChildFolderReader::TakePlainNames() { return std::move(m_names); }
