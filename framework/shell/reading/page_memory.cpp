/*
 * Chooses by size between the heap and whole committed pages, and frees each block the same way it
 * was taken.
 */
#include "reading/page_memory.h"

#include <windows.h>

#include <new>

namespace page_memory {

void* Take(size_t bytes) {
    if (bytes < kFromPages) return ::operator new(bytes);
    void* pages = VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!pages) throw std::bad_alloc();
    return pages;
}

void Give(void* memory, size_t bytes) noexcept {
    if (!memory) return;
    // The byte count must equal the one given to Take, since it alone picks the way back.
    if (bytes < kFromPages) ::operator delete(memory);
    else VirtualFree(memory, 0, MEM_RELEASE);
}

} // namespace page_memory
