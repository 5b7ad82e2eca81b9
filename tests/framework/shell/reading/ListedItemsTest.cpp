// The items a listing read, kept in blocks: whatever is done to the items (more added across many
// blocks, another order, other items joined after them, one renamed, a copy let go), each identifier
// handed out stays where it was, with its bytes and its record. No shell is asked: the identifiers are
// made here, of every size a folder's items come in.
#include "reading/listed_items.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <string>
#include <vector>

namespace {

// A child identifier of `bytes` bytes of data (its size word and the terminator besides), its data
// telling which one it is.
std::string Identifier(size_t index, size_t bytes) {
    std::string id(2 + bytes + 2, '\0');
    const USHORT size = USHORT(2 + bytes);
    std::memcpy(id.data(), &size, sizeof(size));
    for (size_t i = 0; i < bytes; ++i) id[2 + i] = char((index * 31 + i) % 251 + 1);
    return id;
}
PCUITEMID_CHILD Child(const std::string& id) { return reinterpret_cast<PCUITEMID_CHILD>(id.data()); }
std::string BytesOf(PCUITEMID_CHILD child) {
    return std::string(reinterpret_cast<const char*>(child),
                       ILGetSize(reinterpret_cast<PCUIDLIST_RELATIVE>(child)));
}
ItemRecord RecordFor(size_t index) {
    return ItemRecord{.size = uint64_t(index) << 33,
                      .written = index * 7,
                      .attributes = uint32_t(index),
                      .fromEntry = index % 2 == 0};
}
void ExpectRecord(const ItemRecord& record, size_t index) {
    EXPECT_EQ(record.size, RecordFor(index).size);
    EXPECT_EQ(record.written, RecordFor(index).written);
    EXPECT_EQ(record.attributes, RecordFor(index).attributes);
    EXPECT_EQ(record.fromEntry, RecordFor(index).fromEntry);
}

TEST(ListedItems, EachIdentifierStaysWhereItWasAddedWithItsBytesAndRecord) {
    // Sizes from a few bytes to a big one of a shell extension's, over many blocks.
    const size_t firstCount = 6000, secondCount = 2500, total = firstCount + secondCount;
    std::vector<std::string> ids;
    for (size_t i = 0; i < total; ++i) ids.push_back(Identifier(i, i == 4321 ? 60000 : 1 + (i * 37) % 600));
    ListedItems first, second;
    for (size_t i = 0; i < total; ++i) (i < firstCount ? first : second).Add(Child(ids[i]), RecordFor(i));
    ASSERT_EQ(first.Size(), firstCount);
    ASSERT_EQ(second.Size(), secondCount);
    std::vector<PCUITEMID_CHILD> handedOut;
    for (size_t i = 0; i < firstCount; ++i) handedOut.push_back(first.Child(i));
    for (size_t i = 0; i < secondCount; ++i) handedOut.push_back(second.Child(i));

    // The first ones the other way round, the second joined after them.
    std::vector<uint32_t> reversed(firstCount);
    std::iota(reversed.rbegin(), reversed.rend(), 0u);
    first.Reorder(reversed);
    first.Append(std::move(second));
    ASSERT_EQ(first.Size(), total);
    auto itemAt = [&](size_t place) { return place < firstCount ? firstCount - 1 - place : place; };
    // One renamed: the new identifier is its own from now on, and the old one stays valid meanwhile.
    const size_t renamedPlace = 10, renamed = itemAt(renamedPlace);
    const std::string newName = Identifier(99999, 77);
    first.Replace(renamedPlace, Child(newName));

    for (size_t place = 0; place < total; ++place) {
        SCOPED_TRACE(place);
        const size_t item = itemAt(place);
        ExpectRecord(first.Record(place), item);
        EXPECT_EQ(BytesOf(handedOut[item]), ids[item]) << "an identifier handed out was moved or overwritten";
        if (place == renamedPlace) {
            EXPECT_EQ(BytesOf(first.Child(place)), newName);
        } else {
            EXPECT_EQ(first.Child(place), handedOut[item]);
        }
    }
    EXPECT_EQ(BytesOf(handedOut[renamed]), ids[renamed]);

    // A copy has blocks of its own: the items let go, it holds them all the same.
    ListedItems copy = first;
    first.Clear();
    EXPECT_TRUE(first.Empty());
    ASSERT_EQ(copy.Size(), total);
    for (size_t place = 0; place < total; ++place) {
        SCOPED_TRACE(place);
        const size_t item = itemAt(place);
        EXPECT_EQ(BytesOf(copy.Child(place)), place == renamedPlace ? newName : ids[item]);
        ExpectRecord(copy.Record(place), item);
    }
}

} // namespace
