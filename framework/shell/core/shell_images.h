// The shell's system image lists and icon indexes in them. The lists are shared by every program and
// owned by the system: nobody destroys them.
#pragma once

#include <shlobj.h>

#include <string>
#include <unordered_map>

HIMAGELIST SystemImageList(bool small);

// The icon of one item, as its folder maps it (per item: slow, for the few rows on screen).
int ItemIconIndex(IShellFolder* parent, PCUITEMID_CHILD child, int* openIndex = nullptr);

// Icons that depend only on a file's type are looked up once per type.
class TypeIconCache {
public:
    // -1 when this item's icon may differ from others of its type (programs, shortcuts, icons).
    int Lookup(const std::wstring& fileName, bool folder);

private:
    std::unordered_map<std::wstring, int> m_byType;
};
