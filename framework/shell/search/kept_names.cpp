/*
 * Keeps each folder's entries in memory under the folder's path, in a list ordered newest first,
 * with a map from each path to its place in that list. Keep charges each folder an estimate of the
 * bytes it holds, and drops the oldest folders until the new one fits the budget. Take gives back
 * the entries only while the folder's last-write time is the one they were read under, and moves
 * them to the front. One mutex guards the list, the map and the byte count together.
 */
#include "search/kept_names.h"

#include "reading/kept_folders.h"

// Each entry stores only where its name ends in the shared buffer, so a name must be added right
// after the one before it, and the buffer must stay under 2^32 units.
void FolderEntries::Add(std::wstring_view name, DWORD attributes, uint64_t size, FILETIME written) {
    m_names.insert(m_names.end(), name.begin(), name.end());
    m_entries.push_back({size, WriteTicks(written), attributes, uint32_t(m_names.size())});
}

void FolderEntries::Fit() {
    m_entries.shrink_to_fit();
    m_names.shrink_to_fit();
}

KeptNames& KeptNames::ForTheRun() {
    // Never destroyed: a search let go may still be ending on its thread while the program exits.
    static KeptNames* kept = new KeptNames;
    return *kept;
}

// The map's key is erased before the list element whose path it is read from.
void KeptNames::Drop(Order::iterator kept) {
    m_bytes -= kept->bytes;
    m_byPath.erase(kept->path);
    m_order.erase(kept);
}

std::shared_ptr<const FolderEntries> KeptNames::Take(const std::wstring& path, FILETIME written) {
    std::lock_guard<std::mutex> hold(m_lock);
    auto found = m_byPath.find(path);
    if (found == m_byPath.end()) return nullptr;
    const Order::iterator kept = found->second;
    // A changed time means the folder was written since it was read, so what is kept for it is
    // dropped rather than left to be asked about again.
    if (kept->written != WriteTicks(written)) {
        Drop(kept);
        return nullptr;
    }
    // Splicing moves the node without copying it, so the iterators held in the map stay valid.
    m_order.splice(m_order.begin(), m_order, kept);
    return kept->entries;
}

void KeptNames::Keep(const std::wstring& path, FILETIME written, FILETIME readStarted,
                     std::shared_ptr<const FolderEntries> entries) {
    // The path counts twice: in the order and as the key.
    const size_t bytes =
        entries->BytesHeld() + sizeof(Kept) + 2 * (sizeof(std::wstring) + path.size() * sizeof(wchar_t)) + 32;
    std::lock_guard<std::mutex> hold(m_lock);
    auto found = m_byPath.find(path);
    // The old entries go even when the new ones are then refused, so a refused Keep leaves nothing
    // stale behind.
    if (found != m_byPath.end()) Drop(found->second);
    if (!WrittenWellBefore(written, readStarted) || bytes > m_budget) return;
    while (!m_order.empty() && m_bytes + bytes > m_budget) Drop(std::prev(m_order.end()));
    m_order.push_front({path, WriteTicks(written), std::move(entries), bytes});
    m_byPath.emplace(path, m_order.begin());
    m_bytes += bytes;
}

void KeptNames::Clear() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_order.clear();
    m_byPath.clear();
    m_bytes = 0;
}

size_t KeptNames::BytesHeld() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_bytes;
}

size_t KeptNames::FoldersHeld() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_order.size();
}
