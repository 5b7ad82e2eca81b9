// The detail columns of a folder, as its shell declares them (IShellFolder2: GetDefaultColumnState and
// GetDetailsOf with no item), and each item's value in one of them. A folder whose shell has no
// IShellFolder2 has the name column alone. What a column holds is known by its property key where the
// folder maps one (a file-system folder's size, type and date), so that a sort by it can hold across
// folders and use what the listing already read.
#pragma once

#include <shlobj.h>

#include <string>
#include <vector>

struct ListColumn {
    UINT shellColumn = 0; // the folder's own index, as GetDetailsOf and CompareIDs take it
    std::wstring title;
    int widthChars = 20; // in average characters of the list's font
    int format = LVCFMT_LEFT;
    bool onByDefault = true;
    bool hasKey = false; // the folder maps the column to a property key
    SHCOLUMNID key{};
};

// The columns the folder declares, all of them (onByDefault tells which are shown at first); the first is
// the name, always left-aligned.
std::vector<ListColumn> ReadListColumns(IShellFolder* folder);

// An item's text in a column (the shell's own words for it); empty when the shell cannot give it.
std::wstring ColumnText(IShellFolder2* details, PCUITEMID_CHILD child, UINT shellColumn);

// What the rows of a file-system folder can be ordered by without asking the shell for every pair.
enum class RecordKey { None, Name, Size, Written, Type };
RecordKey RecordKeyOf(const ListColumn& column);

// What a column of My Computer's holds of a drive: its whole size, its free space, or neither. Known by
// the column's property key where the folder maps one, else by the titles of Wine's shell, which maps
// none of them.
enum class DriveSpace { None, Total, Free };
DriveSpace DriveSpaceOf(const ListColumn& column);

// The part of a file's name that gives its type: after the last dot, in lower case ("" for none). Files
// of one extension are of one type.
std::wstring TypeExtension(const std::wstring& fileName);

// Two columns of two folders are the same column: the same property key, else the same title.
bool SameColumn(const ListColumn& a, const ListColumn& b);
