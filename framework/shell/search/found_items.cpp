#include "search/found_items.h"

#include "core/file_system_path.h"

#include <algorithm>
#include <limits>

void FoundItems::AddFolder(const std::wstring& path) {
    if (m_folders.empty() || m_folders.back() != path) m_folders.push_back(path);
}

void FoundItems::Add(std::wstring_view name, DWORD attributes, uint64_t size, uint64_t written) {
    // A name longer than a file system keeps (only a fault would bring one) is kept as far as it fits.
    const size_t length = std::min<size_t>(name.size(), std::numeric_limits<uint16_t>::max());
    m_items.push_back({size, written, uint32_t(m_folders.size() - 1), uint32_t(m_names.size()), attributes,
                       uint16_t(length)});
    m_names.insert(m_names.end(), name.begin(), name.begin() + length);
}

void FoundItems::Append(FoundItems&& more) {
    if (m_items.empty() && m_folders.empty()) {
        *this = std::move(more);
        more.Clear();
        return;
    }
    // The first folder of `more` may be the last of these: a folder whose items came in two batches.
    const bool sameFolder =
        !more.m_folders.empty() && !m_folders.empty() && more.m_folders.front() == m_folders.back();
    const uint32_t folderBase = uint32_t(m_folders.size()) - (sameFolder ? 1 : 0);
    const uint32_t nameBase = uint32_t(m_names.size());
    for (size_t folder = sameFolder ? 1 : 0; folder < more.m_folders.size(); ++folder)
        m_folders.push_back(std::move(more.m_folders[folder]));
    m_names.insert(m_names.end(), more.m_names.begin(), more.m_names.end());
    m_items.reserve(m_items.size() + more.m_items.size());
    for (Item item : more.m_items) {
        item.folder += folderBase;
        item.nameStart += nameBase;
        m_items.push_back(item);
    }
    more.Clear();
}

void FoundItems::Clear() {
    m_items.clear();
    m_names.clear();
    m_folders.clear();
}

std::wstring FoundItems::PathOf(size_t index) const {
    return JoinPath(FolderOf(index), std::wstring(NameOf(index)));
}

size_t FoundItems::BytesHeld() const noexcept {
    size_t bytes = sizeof(*this) + m_items.capacity() * sizeof(Item) + m_names.capacity() * sizeof(wchar_t) +
                   m_folders.capacity() * sizeof(std::wstring);
    for (const std::wstring& folder : m_folders)
        if (folder.capacity() > 7)
            bytes += (folder.capacity() + 1) * sizeof(wchar_t); // past the string's own room
    return bytes;
}
