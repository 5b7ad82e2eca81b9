// Each cell's text: a row's value in one of the folder's columns, as the shell words it, or, where the
// shell's own words are wrong, worded here from the disk itself. What the shell is asked is kept by the
// item (or, for a file's type, by its extension).
#include "list/list_model.h"

#include "core/file_system_path.h"
#include "error.h"
#include "list/detail_values.h"
#include "list/result_rows.h"

#include <optional>

namespace {
// A file-system item's size and date, from what its listing read: the shell's own texts for them are
// wrong past 4 GiB and before 1980 (tests/wine/shell_detail_texts.cpp). Nothing for another column, or
// an item the listing did not read from its directory.
std::optional<std::wstring> RecordText(const ListRows& rows, int row, RecordKey key) {
    const ItemRecord& record = rows.Record(row);
    if (!record.fromEntry) return std::nullopt;
    switch (key) {
    case RecordKey::Size:
        return rows.IsFolder(row) ? std::wstring() : KilobyteText(record.size);
    case RecordKey::Written:
        return LocalTimeText(record.written);
    default:
        return std::nullopt;
    }
}

// The same for an item the shell's enumerator gave (the desktop's files, which the listing does not read
// from a directory): its entry read from the disk by its path. Nothing for an item with no path.
std::optional<std::wstring> EntryText(IShellFolder* folder, PCUITEMID_CHILD child, RecordKey key) {
    if (key != RecordKey::Size && key != RecordKey::Written) return std::nullopt;
    SFGAOF attributes = SFGAO_FILESYSTEM;
    if (FAILED(folder->GetAttributesOf(1, &child, &attributes)) || !(attributes & SFGAO_FILESYSTEM))
        return std::nullopt;
    std::wstring path;
    try {
        path = NameOf(folder, child, SHGDN_FORPARSING);
    } catch (const Exception&) {
        return std::nullopt;
    }
    WIN32_FILE_ATTRIBUTE_DATA entry{};
    if (!IsFileSystemPath(path) || !GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &entry))
        return std::nullopt;
    if (key == RecordKey::Written)
        return LocalTimeText((uint64_t(entry.ftLastWriteTime.dwHighDateTime) << 32) |
                             entry.ftLastWriteTime.dwLowDateTime);
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return std::wstring();
    return KilobyteText((uint64_t(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow);
}

// A drive's size or free space, from the drive itself: Wine's shell cuts both to 32 bits. Empty when
// the drive cannot tell (no disc in it); nothing for an item that is not a drive.
std::optional<std::wstring> DriveText(IShellFolder* folder, PCUITEMID_CHILD child, DriveSpace space) {
    std::wstring root;
    try {
        root = NameOf(folder, child, SHGDN_FORPARSING);
    } catch (const Exception&) {
        return std::nullopt;
    }
    if (root.size() != 3 || root[1] != L':' || root[2] != L'\\') return std::nullopt;
    ULARGE_INTEGER available{}, total{};
    if (!GetDiskFreeSpaceExW(root.c_str(), &available, &total, nullptr)) return std::wstring();
    return ByteSizeText(space == DriveSpace::Total ? total.QuadPart : available.QuadPart);
}
} // namespace

// Every path gives a text, empty where there is none: the list view draws a cell with the buffer it
// drew the last one with, so a cell left unwritten would show another row's text.
std::wstring ListModel::DetailText(int row, int subItem) {
    if (row < 0 || row >= m_rows.Count() || subItem < 0 || size_t(subItem) >= m_shownColumns.size())
        return {};
    if (subItem == 0) return ItemName(row);
    if (m_results)
        return m_results->Text(m_rows.ItemAt(row), m_columns[m_shownColumns[size_t(subItem)]].shellColumn);
    const ListColumn& shown = m_columns[m_shownColumns[size_t(subItem)]];
    const UINT column = shown.shellColumn;
    if (m_fileSystem)
        if (std::optional<std::wstring> own = RecordText(m_rows, row, RecordKeyOf(shown))) return *own;
    if (const std::wstring* kept = m_rows.Detail(row, column)) return *kept;
    if (!m_rows.Record(row).fromEntry && m_shellFolder) {
        if (std::optional<std::wstring> own =
                EntryText(m_shellFolder.get(), m_rows.Child(row), RecordKeyOf(shown))) {
            m_rows.KeepDetail(row, column, *own);
            return *own;
        }
    }
    if (const DriveSpace space = DriveSpaceOf(shown); space != DriveSpace::None && m_shellFolder) {
        if (std::optional<std::wstring> own = DriveText(m_shellFolder.get(), m_rows.Child(row), space)) {
            m_rows.KeepDetail(row, column, *own);
            return *own;
        }
    }
    // A file's type is its extension's: asked of the shell once per extension, since the shell looks it
    // up in the registry each time (most of what a page of the details view cost).
    std::wstring* typeOfExtension = nullptr;
    if (m_fileSystem && !m_rows.IsFolder(row) && RecordKeyOf(shown) == RecordKey::Type) {
        try {
            auto [at, added] = m_typeOfExtension.try_emplace(TypeExtension(ItemName(row)));
            if (!added) return at->second;
            typeOfExtension = &at->second;
        } catch (const Exception&) {} // its name reports itself; the shell is asked for this row
    }
    std::wstring text = ColumnText(m_details.get(), m_rows.Child(row), column);
    if (typeOfExtension) *typeOfExtension = text;
    else m_rows.KeepDetail(row, column, text);
    return text;
}
