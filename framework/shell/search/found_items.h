// What a search found, held compactly: a record of 32 bytes an item (its folder by index, its name in
// one buffer of names, its attributes, size and last-write time), each folder's path once. What the
// list needs to show a row and its "Folder" column, and no more.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class FoundItems {
public:
    // Adds an item of the folder last added (AddFolder first).
    void AddFolder(const std::wstring& path);
    void Add(std::wstring_view name, DWORD attributes, uint64_t size, uint64_t written);
    // Moves the items of `more` to the end of these; `more` is left empty.
    void Append(FoundItems&& more);
    void Clear();

    size_t Count() const noexcept { return m_items.size(); }
    bool Empty() const noexcept { return m_items.empty(); }
    std::wstring_view NameOf(size_t index) const noexcept {
        const Item& item = m_items[index];
        return {m_names.data() + item.nameStart, item.nameLength};
    }
    const std::wstring& FolderOf(size_t index) const noexcept { return m_folders[m_items[index].folder]; }
    // The item's full path: its folder's, one backslash, its name.
    std::wstring PathOf(size_t index) const;
    DWORD AttributesOf(size_t index) const noexcept { return m_items[index].attributes; }
    bool IsFolder(size_t index) const noexcept {
        return (AttributesOf(index) & FILE_ATTRIBUTE_DIRECTORY) != 0;
    }
    uint64_t SizeOf(size_t index) const noexcept { return m_items[index].size; }
    FILETIME WrittenOf(size_t index) const noexcept {
        const uint64_t written = m_items[index].written;
        return {DWORD(written), DWORD(written >> 32)};
    }

    // All that these hold, the room their buffers have kept for more counted too.
    size_t BytesHeld() const noexcept;

private:
    struct Item {
        uint64_t size;
        uint64_t written;
        uint32_t folder;
        uint32_t nameStart;
        DWORD attributes;
        uint16_t nameLength; // a name of the file system has at most 255 units
    };
    static_assert(sizeof(Item) == 32);

    std::vector<Item> m_items;
    std::vector<wchar_t> m_names;
    std::vector<std::wstring> m_folders;
};
