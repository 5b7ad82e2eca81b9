// What searches have read of each folder (its entries, with the folder's last-write time as it was
// when they were read), kept for the run within a memory budget, so that the next search below the
// same folder reads again only the folders written since: adding, removing or renaming an entry sets a
// directory's last-write time (so under Wine too: KeptNamesTest proves it on the disk). As for the
// tree's kept folders (reading/kept_folders.h), a folder written too shortly before it was read is not
// kept. What a folder's entries themselves change (a file written, its attributes set) leaves the
// folder's time as it was: such a change shows in a search only once the folder is read again (F5).
//
// Thread-safe: searches on several threads may ask and keep at once.
#pragma once

#include <windows.h>

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One folder's entries (hidden ones too, for a search that shows them), their names in one buffer.
class FolderEntries {
public:
    struct Entry {
        uint64_t size;
        uint64_t written; // FILETIME's 100 ns units
        DWORD attributes;
        uint32_t nameEnd; // in the buffer of names: the name starts where the one before ends
    };

    void Add(std::wstring_view name, DWORD attributes, uint64_t size, FILETIME written);
    // What is kept of it: its buffers cut to what they hold.
    void Fit();

    size_t Count() const noexcept { return m_entries.size(); }
    const Entry& At(size_t index) const noexcept { return m_entries[index]; }
    std::wstring_view NameOf(size_t index) const noexcept {
        const uint32_t start = index ? m_entries[index - 1].nameEnd : 0;
        return {m_names.data() + start, m_entries[index].nameEnd - start};
    }
    size_t BytesHeld() const noexcept {
        return sizeof(*this) + m_entries.capacity() * sizeof(Entry) + m_names.capacity() * sizeof(wchar_t);
    }

private:
    std::vector<Entry> m_entries;
    std::vector<wchar_t> m_names;
};

// A FILETIME as one number, and back.
inline uint64_t WriteTicks(FILETIME time) noexcept {
    return (uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}
inline FILETIME WriteTime(uint64_t ticks) noexcept { return {DWORD(ticks), DWORD(ticks >> 32)}; }

class KeptNames {
public:
    static constexpr size_t kDefaultBudget = 64 * 1024 * 1024;
    explicit KeptNames(size_t budgetBytes = kDefaultBudget) : m_budget(budgetBytes) {}
    KeptNames(const KeptNames&) = delete;
    KeptNames& operator=(const KeptNames&) = delete;

    // The names kept for the run: what the searches of the panes share.
    static KeptNames& ForTheRun();

    // The entries kept for the folder at `path` when it was written at `written` then too: null when
    // none are, or when they are out of date (and then they are dropped). What is taken counts as
    // new again: it is dropped last.
    std::shared_ptr<const FolderEntries> Take(const std::wstring& path, FILETIME written);
    // Keeps what a reading of the folder at `path` begun at `readStarted` found, when it was written at
    // `written` (before the reading); it replaces what was kept for it. The oldest folders kept are
    // dropped while all of them together pass the budget; entries that alone pass it are not kept.
    void Keep(const std::wstring& path, FILETIME written, FILETIME readStarted,
              std::shared_ptr<const FolderEntries> entries);
    void Clear();

    size_t BytesHeld() const;
    size_t FoldersHeld() const;

private:
    struct Kept {
        std::wstring path;
        uint64_t written;
        std::shared_ptr<const FolderEntries> entries;
        size_t bytes;
    };
    using Order = std::list<Kept>; // the newest first
    void Drop(Order::iterator kept);

    const size_t m_budget;
    mutable std::mutex m_lock; // over all below
    Order m_order;
    std::unordered_map<std::wstring, Order::iterator> m_byPath;
    size_t m_bytes = 0;
};
