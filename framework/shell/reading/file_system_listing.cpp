/*
 * Lists a file-system directory as shell items. DirectoryEntries supplies the raw entries, and
 * Wanted drops ".", ".." and, depending on the options, hidden entries or non-folders. MakeItem
 * parses each remaining name through a bind context that carries the entry's find data, so the
 * folder builds the item from that data rather than asking the disk again. The first entry the
 * folder refuses is kept, with its full path, in m_skipped and m_skippedPath.
 */
#include "reading/file_system_listing.h"

#include "com_object.h"
#include "core/file_system_path.h"
#include "core/shell_folder.h"
#include "error.h"

#include <cwchar>

namespace {

// The find data that the folder reads instead of asking the disk for the entry again.
class FindDataHolder final : public ComObject<IFileSystemBindData> {
public:
    // MakeItem calls this before every parse, so the holder always carries the entry being parsed.
    HRESULT STDMETHODCALLTYPE SetFindData(const WIN32_FIND_DATAW* data) override {
        m_data = *data;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetFindData(WIN32_FIND_DATAW* data) override {
        *data = m_data;
        return S_OK;
    }

private:
    WIN32_FIND_DATAW m_data{};
};

} // namespace

std::wstring ListablePath(TShellFolder& folder) {
    // The desktop shows the items of more places than its own folder of files.
    if (folder.AbsoluteID().IsDesktop()) return {};
    return folder.FileSystemPath();
}

// The bind context and the find-data holder are set up before the directory is opened; any of the
// three steps throws on failure.
FileSystemListing::FileSystemListing(IShellFolder* folder, const std::wstring& path, bool includeHidden,
                                     bool foldersOnly)
    : m_folder(handles::com_ptr<IShellFolder>::share(folder)), m_path(path), m_includeHidden(includeHidden),
      m_foldersOnly(foldersOnly) {
    CheckHResult(CreateBindCtx(0, m_bind.put()), L"Listing the folder", path);
    m_bindData = handles::com_ptr<IFileSystemBindData>::adopt(new FindDataHolder);
    CheckHResult(m_bind->RegisterObjectParam(const_cast<wchar_t*>(STR_FILE_SYS_BIND_DATA), m_bindData.get()),
                 L"Listing the folder", path);
    m_entries = std::make_unique<DirectoryEntries>(path, L"Listing the folder");
}

FileSystemListing::~FileSystemListing() = default;

bool FileSystemListing::Wanted(const WIN32_FIND_DATAW& data) const {
    const wchar_t* name = data.cFileName;
    // name[2] is read only when name[1] is a dot, so the check never reads past a one-character
    // name's terminator.
    if (name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0))) return false;
    if (!m_includeHidden && (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN)) return false;
    if (m_foldersOnly && !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    return true;
}

// The item adopts whatever the parse returned, even on failure, so it may be null; callers check
// both the result and the item.
HRESULT FileSystemListing::MakeItem(const WIN32_FIND_DATAW& data, ChildPidl& item) {
    m_bindData->SetFindData(&data);
    PIDLIST_RELATIVE parsed = nullptr;
    HRESULT hr = m_folder->ParseDisplayName(nullptr, m_bind.get(), const_cast<wchar_t*>(data.cFileName),
                                            nullptr, &parsed, nullptr);
    item = ChildPidl::Adopt(reinterpret_cast<PITEMID_CHILD>(parsed));
    return hr;
}

ChildPidl FileSystemListing::ItemNamed(const std::wstring& name) {
    WIN32_FIND_DATAW data{};
    data.dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
    // cFileName needs room for a terminator, which the zeroed data supplies. A 259-character name
    // fits; one of 260 returns an empty item.
    if (name.size() >= MAX_PATH) return ChildPidl();
    name.copy(data.cFileName, name.size());
    ChildPidl item;
    return SUCCEEDED(MakeItem(data, item)) ? std::move(item) : ChildPidl();
}

bool FileSystemListing::Next(ChildPidl& item, bool& isFolder) {
    WIN32_FIND_DATAW data;
    while (m_entries->Next(data)) {
        if (!Wanted(data)) continue;
        ChildPidl child;
        HRESULT hr = MakeItem(data, child);
        if (SUCCEEDED(hr) && child && PathPastLimit(m_path, data.cFileName)) {
            // Under Wine the folder builds the item from the path cut at MAX_PATH: a wrongly named item.
            try {
                if (NameOf(m_folder.get(), child.get(), SHGDN_INFOLDER | SHGDN_FORPARSING) != data.cFileName)
                    hr = HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
            } catch (const EOSError& error) {
                hr = error.Code();
            }
        }
        // m_skipped is set only while it still succeeds, so the first refusal is the one kept.
        // E_FAIL covers a parse that succeeded but gave no item.
        if (FAILED(hr) || !child) { // a name the folder does not take: the first is told
            if (SUCCEEDED(m_skipped)) {
                m_skipped = FAILED(hr) ? hr : E_FAIL;
                m_skippedPath = JoinPath(m_path, data.cFileName);
            }
            continue;
        }
        item = std::move(child);
        // Keeps the find data of the item just returned.
        m_entry = data;
        isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        return true;
    }
    return false;
}
