// The items a listing read, each one's child identifier and record, in few big blocks instead of a block
// of the COM allocator per identifier: a listed item is kept by the list while its folder is shown (and
// by each tab that shows one), and every byte of it counts a hundred thousand times. Under Wine a file's
// identifier is some 80 bytes; in a block of its own it cost some 40 more (the allocator's header and
// rounding) and its share of a heap that gave nothing back once the rows went.
//
// An item is kept once, where it was added, and found through its place: the items are put in another
// order, or joined to other items, by moving places, never bytes, so an identifier handed out stays
// where it is for as long as the items last (a rename adds the new one; the old one stays until then).
#pragma once

#include "reading/page_memory.h"

#include <shlobj.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// What the listing read of an item beside its identifier: a compact record of the directory's entry,
// for the items the file system's own listing read (not the 592 bytes of a WIN32_FIND_DATAW).
struct ItemRecord {
    uint64_t size = 0;
    uint64_t written = 0;    // FILETIME, 100 ns from 1601
    uint32_t attributes = 0; // FILE_ATTRIBUTE_*
    bool fromEntry = false;  // false: the shell's enumerator gave the item, and the rest is not known
    static ItemRecord Of(const WIN32_FIND_DATAW& entry);
};

class ListedItems {
public:
    ListedItems() = default;
    ListedItems(ListedItems&&) noexcept = default;
    ListedItems& operator=(ListedItems&&) noexcept = default;
    // A copy has blocks of its own (the tree keeps the folders the list read).
    ListedItems(const ListedItems& other);
    ListedItems& operator=(const ListedItems& other);

    // Adds a copy of `child` (a list of one item) and its record.
    void Add(PCUITEMID_CHILD child, const ItemRecord& record);
    size_t Size() const noexcept { return m_places.size(); }
    bool Empty() const noexcept { return m_places.empty(); }
    // Valid while these items last, whatever is added, reordered or joined meanwhile.
    PCUITEMID_CHILD Child(size_t index) const noexcept {
        return reinterpret_cast<PCUITEMID_CHILD>(Entry(m_places[index]) + sizeof(ItemRecord));
    }
    ItemRecord Record(size_t index) const noexcept;
    // The item at `index` is known by another identifier from now on (renamed in place).
    void Replace(size_t index, PCUITEMID_CHILD child);
    // The items in a new order: order[k] is the index of the item that comes k-th (a permutation).
    void Reorder(std::span<const uint32_t> order);
    // Another's items after these, taken with their blocks.
    void Append(ListedItems other);
    // No items, and their memory given back.
    void Clear() noexcept;
    // The bytes held: the blocks (as allocated) and the places.
    size_t BytesHeld() const noexcept;

private:
    // A place is (block << kBlockBits) | offset: a block holds at most 1 MiB, enough for any item
    // (an identifier is at most 64 KiB), and 32 bits of places hold 4 GiB of items.
    static constexpr unsigned kBlockBits = 20;
    static constexpr size_t kMostBlockBytes = size_t(1) << kBlockBits;
    // A small folder's items fit in a small block; each new block is twice the last one, up to 1 MiB
    // (which the heap takes from the system and gives back when it is freed).
    static constexpr size_t kFirstBlockBytes = 4096;

    const uint8_t* Entry(uint32_t place) const noexcept {
        return m_blocks[place >> kBlockBits].data() + (place & (kMostBlockBytes - 1));
    }
    uint32_t Store(PCUITEMID_CHILD child, const ItemRecord& record);

    std::vector<PageBuffer> m_blocks;
    size_t m_usedInLast = 0;
    PageVector<uint32_t> m_places; // per item, in order
};
