/*
 * Gives icon indexes into the system's shared image lists. ItemIconIndex answers for one item: a
 * folder that PlainFolderFindData accepts gets the stock folder icon, fetched once per process,
 * and anything else goes through its parent folder's mapping. TypeIconCache::Lookup answers per
 * file type, keyed by lowercased extension, so each type asks the shell only once.
 */
#include "core/shell_images.h"

#include "core/shell_folder.h"

#include <shellapi.h>

#include <algorithm>
#include <cwctype>

HIMAGELIST SystemImageList(bool small) {
    SHFILEINFOW info{};
    // With SHGFI_SYSICONINDEX the return value is the image list handle itself.
    return reinterpret_cast<HIMAGELIST>(SHGetFileInfoW(
        L"C:\\", 0, &info, sizeof(info), SHGFI_SYSICONINDEX | (small ? SHGFI_SMALLICON : SHGFI_LARGEICON)));
}

namespace {

int PlainFolderIcon(bool open) {
    SHFILEINFOW info{};
    UINT flags = SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX | SHGFI_SMALLICON | (open ? SHGFI_OPENICON : 0);
    // SHGFI_USEFILEATTRIBUTES makes the shell answer from the attribute alone, so no file called
    // "folder" needs to exist.
    if (!SHGetFileInfoW(L"folder", FILE_ATTRIBUTE_DIRECTORY, &info, sizeof(info), flags)) return -1;
    return info.iIcon;
}

} // namespace

// To find a folder's own icon, Wine reads the whole directory, several times (six reads of 200,000
// entries, half a second, for one icon); a plain folder has the plain folder icon.
int ItemIconIndex(IShellFolder* parent, PCUITEMID_CHILD child, int* openIndex) {
    WIN32_FIND_DATAW data;
    if (PlainFolderFindData(parent, child, data)) {
        // If the closed icon could not be found, every plain folder falls through to the slow
        // mapping below.
        static const int closedIcon = PlainFolderIcon(false), openIcon = PlainFolderIcon(true);
        if (closedIcon >= 0) {
            if (openIndex) *openIndex = openIcon >= 0 ? openIcon : closedIcon;
            return closedIcon;
        }
    }
    int open = -1;
    int index = SHMapPIDLToSystemImageListIndex(parent, child, &open);
    // A folder that gives no open icon gets its closed icon for both.
    if (openIndex) *openIndex = open >= 0 ? open : index;
    return index;
}

int TypeIconCache::Lookup(const std::wstring& fileName, bool folder) {
    std::wstring key;
    if (folder) {
        key = L"<folder>";
    } else {
        size_t dot = fileName.find_last_of(L'.');
        size_t slash = fileName.find_last_of(L"\\/");
        // For example, "Report.TXT" gives ".txt", but "a.b\file" gives no extension because the
        // dot comes before the last slash.
        if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash))
            key = fileName.substr(dot);
        for (auto& c : key) c = wchar_t(std::towlower(c));
        static const wchar_t* const perFile[] = {L".exe", L".ico", L".lnk", L".cur",
                                                 L".ani", L".url", L".scr"};
        if (std::find_if(std::begin(perFile), std::end(perFile),
                         [&](const wchar_t* e) { return key == e; }) != std::end(perFile))
            return -1;
        if (key.empty()) key = L"<none>";
    }
    auto found = m_byType.find(key);
    if (found != m_byType.end()) return found->second;
    SHFILEINFOW info{};
    const wchar_t* probe = folder ? L"folder" : (key[0] == L'.' ? key.c_str() : L"file");
    DWORD attributes = folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    // A failed lookup caches 0 and is never tried again.
    int index = 0;
    if (SHGetFileInfoW(probe, attributes, &info, sizeof(info),
                       SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX | SHGFI_SMALLICON))
        index = info.iIcon;
    m_byType.emplace(key, index);
    return index;
}
