/*
 * Packs each item's record, then its child identifier, into growing byte blocks, and finds the
 * item by a 32-bit place: the block index above kBlockBits and the offset below. Add stores an
 * entry and appends its place. Reorder and Append move only places, so pointers from Child keep
 * their targets, while a copy duplicates the blocks.
 */
#include "reading/listed_items.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {
uint64_t Ticks(const FILETIME& time) { return (uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime; }

// Entries start at even places of four, as the shell's own allocator would have them start at eight:
// an identifier's bytes are read a WORD at a time.
size_t Aligned(size_t bytes) { return (bytes + 3) & ~size_t(3); }
} // namespace

ItemRecord ItemRecord::Of(const WIN32_FIND_DATAW& entry) {
    ItemRecord record;
    record.size = (uint64_t(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
    record.written = Ticks(entry.ftLastWriteTime);
    record.attributes = entry.dwFileAttributes;
    record.fromEntry = true;
    return record;
}

ListedItems::ListedItems(const ListedItems& other)
    : m_usedInLast(other.m_usedInLast), m_places(other.m_places) {
    m_blocks.reserve(other.m_blocks.size());
    // The last block as far as it is used: a copy is kept, not added to.
    for (size_t i = 0; i < other.m_blocks.size(); ++i) {
        const PageBuffer& block = other.m_blocks[i];
        // Earlier blocks are copied whole, but the last only up to m_usedInLast, with at least one
        // byte. A later Add to the copy then starts a new block.
        const size_t used =
            i + 1 == other.m_blocks.size() ? std::max<size_t>(other.m_usedInLast, 1) : block.size();
        PageBuffer copy(used);
        std::memcpy(copy.data(), block.data(), std::min(used, block.size()));
        m_blocks.push_back(std::move(copy));
    }
}

ListedItems& ListedItems::operator=(const ListedItems& other) {
    if (this != &other) *this = ListedItems(other);
    return *this;
}

uint32_t ListedItems::Store(PCUITEMID_CHILD child, const ItemRecord& record) {
    static const USHORT none = 0; // no identifier is kept as an empty list
    // A null child is stored as the two-byte terminator alone, which ILGetSize measures as 2.
    if (!child) child = reinterpret_cast<PCUITEMID_CHILD>(&none);
    const size_t childBytes = ILGetSize(reinterpret_cast<PCUIDLIST_RELATIVE>(child));
    // With a 24-byte record and an ILGetSize of 82, need is Aligned(106) = 108.
    const size_t need = Aligned(sizeof(ItemRecord) + childBytes);
    if (m_blocks.empty() || m_usedInLast + need > m_blocks.back().size()) {
        // Only 2^12 blocks fit in the place's upper bits.
        if (m_blocks.size() >= (size_t(1) << (32 - kBlockBits))) throw std::length_error("too many items");
        // The first block is 4096 bytes, and each later one doubles the last up to 1 MiB, but is
        // never smaller than the entry.
        size_t size =
            m_blocks.empty() ? kFirstBlockBytes : std::min(kMostBlockBytes, m_blocks.back().size() * 2);
        size = std::max(size, need);
        m_blocks.emplace_back(size);
        m_usedInLast = 0;
    }
    uint8_t* entry = m_blocks.back().data() + m_usedInLast;
    std::memcpy(entry, &record, sizeof(ItemRecord));
    std::memcpy(entry + sizeof(ItemRecord), child, childBytes);
    // Block 2 at offset 100 gives (2 << 20) | 100 = 2,097,252.
    const uint32_t place = uint32_t(((m_blocks.size() - 1) << kBlockBits) | m_usedInLast);
    m_usedInLast += need;
    return place;
}

void ListedItems::Add(PCUITEMID_CHILD child, const ItemRecord& record) {
    m_places.push_back(Store(child, record));
}

ItemRecord ListedItems::Record(size_t index) const noexcept {
    ItemRecord record;
    // Copied out because entries are only four-aligned, which is too loose for the record's 64-bit
    // fields.
    std::memcpy(&record, Entry(m_places[index]), sizeof(ItemRecord));
    return record;
}

void ListedItems::Replace(size_t index, PCUITEMID_CHILD child) {
    m_places.at(index) = Store(child, Record(index));
}

void ListedItems::Reorder(std::span<const uint32_t> order) {
    PageVector<uint32_t> places;
    places.reserve(order.size());
    // at() throws on an index past the current items.
    for (uint32_t index : order) places.push_back(m_places.at(index));
    m_places = std::move(places);
}

void ListedItems::Append(ListedItems other) {
    if (other.m_places.empty()) return;
    if (m_places.empty()) {
        *this = std::move(other);
        return;
    }
    if (m_blocks.size() + other.m_blocks.size() > (size_t(1) << (32 - kBlockBits)))
        throw std::length_error("too many items");
    // With three blocks here, the other's place (0 << 20) | 40 becomes (3 << 20) | 40.
    const uint32_t shift = uint32_t(m_blocks.size() << kBlockBits);
    m_places.reserve(m_places.size() + other.m_places.size());
    for (uint32_t place : other.m_places) m_places.push_back(place + shift);
    for (PageBuffer& block : other.m_blocks) m_blocks.push_back(std::move(block));
    // Later Adds continue in the other's last block, which is now this one's last.
    m_usedInLast = other.m_usedInLast;
    other.Clear();
}

void ListedItems::Clear() noexcept {
    m_blocks.clear();
    // The capacity is released as well, which BytesHeld counts.
    m_blocks.shrink_to_fit();
    m_usedInLast = 0;
    m_places.clear();
    m_places.shrink_to_fit();
}

size_t ListedItems::BytesHeld() const noexcept {
    size_t bytes = m_places.capacity() * sizeof(uint32_t) + m_blocks.capacity() * sizeof(PageBuffer);
    for (const PageBuffer& block : m_blocks) bytes += block.size();
    return bytes;
}
