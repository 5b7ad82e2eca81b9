// Keys that put the items of a file-system folder in its name order, each taken once from the item's
// file name, so that sorting a million items costs a byte comparison per pair instead of a CompareIDs
// call (under Wine, on a busy machine: half a second by keys where CompareIDs took half a minute).
//
// Wine's file-system folder orders two items of one kind by lstrcmpiA of the names its items hold in
// the ANSI code page (cut at MAX_PATH - 1 bytes): a name is turned into that code page (a character it
// lacks becomes its nearest look-alike or "?") and back, and its key is the locale's sort key of the
// result, case ignored, which orders as CompareString does. Folders before files is the listing's own
// split and needs no key.
//
// Another platform's folder may order otherwise (Windows' compares numbers in names by their value):
// KeysOrderLikeFolder asks the folder itself, on a few names that tell the known rules apart, and the
// keys are used only where it agrees. Two names of one key (they differ only in case, or in characters the
// code page lacks) are left to CompareIDs.
#pragma once

#include "core/pidl.h"
#include "reading/page_memory.h"

#include <shlobj.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class NameKeys {
public:
    // Takes the key of the next item's name (the item's index is the count of keys taken before it).
    // A name that has no key makes the keys of no use: see Usable.
    void Add(const wchar_t* name);
    size_t Count() const noexcept { return m_spans.size(); }
    // Whether every name added has its key.
    bool Usable() const noexcept { return !m_failed; }
    // The order of two items' keys: negative, zero (one key: the folder decides) or positive.
    int Compare(uint32_t a, uint32_t b) const;
    void Clear();

    // The key of one name alone, as Add takes it (empty when it has none).
    static std::string KeyOf(const wchar_t* name);

private:
    // The keys lie in blocks of this size (a key never crosses two), so that a million of them need no
    // copying as they grow, and the memory goes back to the system once they are cleared.
    static constexpr size_t kBlock = size_t(1) << 20;
    const uint8_t* Bytes(uint64_t span) const;

    std::vector<std::unique_ptr<uint8_t[]>> m_blocks;
    size_t m_usedInLast = kBlock;
    PageVector<uint64_t> m_spans; // per item: (offset in all the blocks << 16) | length
    bool m_failed = false;
};

// Whether NameKeys order the items of a folder as its own comparison does (CompareIDs: negative, zero or
// positive), asked of items that itemNamed makes for a few names (files that need not exist): the ones
// where the known rules differ (numbers, case, punctuation, accents, characters the ANSI code page
// lacks).
bool KeysOrderLike(const std::function<int(PCUITEMID_CHILD, PCUITEMID_CHILD)>& compare,
                   const std::function<ChildPidl(const std::wstring&)>& itemNamed);
// KeysOrderLike for a folder by its CompareIDs, asked once per kind of folder (its class) and thread
// locale: the answer is the folder's code's, not its items', and asking costs about 1 ms, more than the
// whole sort of a small folder (the tree reads many).
bool KeysOrderLikeFolder(IShellFolder* folder,
                         const std::function<ChildPidl(const std::wstring&)>& itemNamed);
