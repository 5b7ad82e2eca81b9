/*
 * Reads a folder's detail columns from its shell and sorts out which ones the list can word or
 * order itself. ReadListColumns asks IShellFolder2 for each column's header in turn until one is
 * refused, keeping its title, width, alignment, default visibility and property key. A folder with
 * no IShellFolder2, or no columns, gets a lone name column. ColumnText asks the same interface for
 * one item's value. RecordKeyOf and DriveSpaceOf tell a column's content by its key, and
 * DriveSpaceOf falls back to its title.
 */
#include "list/list_columns.h"

#include "core/shell_folder.h"
#include "error.h"
#include "handles.h"

using handles::com_ptr;

namespace {
// FMTID_Storage, the key set of the file system's own properties.
const GUID kStorageKeys = {0xb725f130, 0x47ef, 0x101a, {0xa5, 0xf1, 0x02, 0x60, 0x8c, 0x9e, 0xeb, 0xac}};
// Property ids within the storage set, as RecordKeyOf matches them.
const DWORD kStorageName = 10, kStorageType = 4, kStorageSize = 12, kStorageWritten = 14;
// FMTID_Volume, a drive's: its free space and its capacity.
const GUID kVolumeKeys = {0x9b174b35, 0x40ff, 0x11d2, {0xa2, 0x7e, 0x00, 0xc0, 0x4f, 0xc3, 0x08, 0x71}};
const DWORD kVolumeFree = 2, kVolumeCapacity = 3;

// shellColumn stays 0 and hasKey false, so RecordKeyOf and DriveSpaceOf give None for this column.
ListColumn NameColumnAlone() {
    ListColumn name;
    name.title = L"Name";
    name.widthChars = 30;
    return name;
}
} // namespace

std::vector<ListColumn> ReadListColumns(IShellFolder* folder) {
    std::vector<ListColumn> columns;
    // A null folder gives an empty pointer, so the loop is skipped.
    com_ptr<IShellFolder2> details =
        folder ? com_ptr<IShellFolder>::share(folder).query<IShellFolder2>() : com_ptr<IShellFolder2>();
    if (details) {
        // Columns are numbered from 0 with no gaps: the first that GetDetailsOf refuses ends them. A bound
        // keeps a shell that never refuses from making columns without end.
        for (UINT index = 0; index < 256; ++index) {
            SHELLDETAILS header{};
            if (FAILED(details->GetDetailsOf(nullptr, index, &header))) break;
            ListColumn column;
            column.shellColumn = index;
            try {
                column.title = StrRetToString(header.str, nullptr);
            } catch (const Exception&) {} // a column without a title is still a column
            // A zero or negative cxChar falls back to 20 characters.
            column.widthChars = header.cxChar > 0 ? header.cxChar : 20;
            // Other columns keep only the justification bits of the shell's format.
            column.format = index == 0 ? LVCFMT_LEFT : (header.fmt & LVCFMT_JUSTIFYMASK);
            SHCOLSTATEF state = 0;
            // Column 0 is on whatever the shell's state says, so the name always shows.
            column.onByDefault =
                index == 0 || (SUCCEEDED(details->GetDefaultColumnState(index, &state)) &&
                               (state & SHCOLSTATE_ONBYDEFAULT) && !(state & SHCOLSTATE_HIDDEN));
            // When mapping fails, hasKey is false, and SameColumn and DriveSpaceOf go by the title
            // instead.
            column.hasKey = SUCCEEDED(details->MapColumnToSCID(index, &column.key));
            columns.push_back(std::move(column));
        }
    }
    if (columns.empty()) columns.push_back(NameColumnAlone());
    return columns;
}

std::wstring ColumnText(IShellFolder2* details, PCUITEMID_CHILD child, UINT shellColumn) {
    SHELLDETAILS value{};
    if (!details || FAILED(details->GetDetailsOf(child, shellColumn, &value))) return {};
    try {
        return StrRetToString(value.str, child);
    } catch (const Exception&) {
        return {}; // a value the shell cannot give is a blank cell, never a message per row
    }
}

RecordKey RecordKeyOf(const ListColumn& column) {
    if (!column.hasKey || column.key.fmtid != kStorageKeys) return RecordKey::None;
    switch (column.key.pid) {
    case kStorageName:
        return RecordKey::Name;
    case kStorageSize:
        return RecordKey::Size;
    case kStorageWritten:
        return RecordKey::Written;
    case kStorageType:
        return RecordKey::Type;
    default:
        return RecordKey::None;
    }
}

DriveSpace DriveSpaceOf(const ListColumn& column) {
    if (column.hasKey) {
        if (column.key.fmtid != kVolumeKeys) return DriveSpace::None;
        if (column.key.pid == kVolumeCapacity) return DriveSpace::Total;
        // Any pid of the volume set other than capacity or free space gives None.
        return column.key.pid == kVolumeFree ? DriveSpace::Free : DriveSpace::None;
    }
    // The titles are matched exactly, case included.
    if (column.title == L"Size") return DriveSpace::Total;
    return column.title == L"Size available" ? DriveSpace::Free : DriveSpace::None;
}

bool SameColumn(const ListColumn& a, const ListColumn& b) {
    // If only one of the two has a key, the titles decide.
    if (a.hasKey && b.hasKey) return a.key.fmtid == b.key.fmtid && a.key.pid == b.key.pid;
    return a.title == b.title;
}

std::wstring TypeExtension(const std::wstring& fileName) {
    // "Report.TXT" gives "txt", "a.tar.gz" gives "gz", "README" gives "" and ".profile" gives
    // "profile".
    const size_t dot = fileName.rfind(L'.');
    std::wstring extension = dot == std::wstring::npos ? std::wstring() : fileName.substr(dot + 1);
    CharLowerBuffW(extension.data(), DWORD(extension.size()));
    return extension;
}
