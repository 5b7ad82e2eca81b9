#include "reading/child_folder_reader.h"

#include "core/shell_folder.h"
#include "error.h"

namespace {
FolderListing::Options FoldersOnly(bool includeHidden, KeptFolders* keptFolders) {
    FolderListing::Options options;
    options.keptFolders = keptFolders;
    options.types = otFolders | (includeHidden ? otHidden : 0);
    options.bindAlone = false;
    options.kindsAsAsked = true;
    options.operation = L"Listing the folders of";
    return options;
}
} // namespace

ChildFolderReader::ChildFolderReader(TShellFolder& folder, HWND owner, bool includeHidden,
                                     KeptFolders* keptFolders)
    : m_listing(folder, owner, FoldersOnly(includeHidden, keptFolders)) {}

ChildFolderReader::~ChildFolderReader() = default;

std::vector<ChildPidl> ChildFolderReader::TakeFolders() {
    const ListedItems read = m_listing.TakeFolders();
    std::vector<ChildPidl> folders;
    folders.reserve(read.Size());
    m_names.clear();
    const bool named = m_listing.FromDirectory();
    for (size_t i = 0; i < read.Size(); ++i) {
        const ItemRecord record = read.Record(i);
        // A customized folder (read-only or system, which makes the shell heed its desktop.ini) may be
        // shown under another name; any other by its own, which costs the shell nothing to give.
        if (named) {
            const bool plain =
                record.fromEntry && !(record.attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM));
            std::wstring name;
            if (plain) {
                try {
                    name = NameOf(m_listing.Folder(), read.Child(i), SHGDN_INFOLDER | SHGDN_FORPARSING);
                } catch (const Exception&) {} // the node asks the shell for its name, and tells what fails
            }
            m_names.push_back(std::move(name));
        }
        folders.push_back(ChildPidl::CloneOf(read.Child(i)));
    }
    return folders;
}
