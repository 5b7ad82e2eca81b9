// Memory of 64 KiB or more taken straight from the system's pages, and given back to it when freed. The
// heap keeps what it was given back of a block under half a megabyte for later blocks, and a listing's
// buffers and vectors of that size (a directory's blocks, a hundred thousand items' places, a sort's
// indexes) stayed with the program long after the listing, some 30 bytes an item of a folder of
// 100,000; the pages of a bigger block the heap gives back already.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace page_memory {
// Bytes from the system's pages (at least kFromPages of them) or from the heap; null never: throws
// std::bad_alloc.
void* Take(size_t bytes);
void Give(void* memory, size_t bytes) noexcept;
constexpr size_t kFromPages = size_t(64) << 10;
} // namespace page_memory

template <class T> struct PageAllocator {
    using value_type = T;
    PageAllocator() = default;
    template <class U> PageAllocator(const PageAllocator<U>&) noexcept {}
    T* allocate(size_t count) {
        if (count > size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(page_memory::Take(count * sizeof(T)));
    }
    void deallocate(T* memory, size_t count) noexcept { page_memory::Give(memory, count * sizeof(T)); }
    friend bool operator==(const PageAllocator&, const PageAllocator&) noexcept { return true; }
};

template <class T> using PageVector = std::vector<T, PageAllocator<T>>;

// A buffer of bytes of a fixed size, from the pages when it is big.
class PageBuffer {
public:
    PageBuffer() = default;
    explicit PageBuffer(size_t size)
        : m_bytes(static_cast<unsigned char*>(page_memory::Take(size))), m_size(size) {}
    PageBuffer(PageBuffer&& other) noexcept
        : m_bytes(std::exchange(other.m_bytes, nullptr)), m_size(other.m_size) {}
    PageBuffer& operator=(PageBuffer&& other) noexcept {
        std::swap(m_bytes, other.m_bytes);
        std::swap(m_size, other.m_size);
        return *this;
    }
    ~PageBuffer() {
        if (m_bytes) page_memory::Give(m_bytes, m_size);
    }
    unsigned char* data() const noexcept { return m_bytes; }
    size_t size() const noexcept { return m_bytes ? m_size : 0; }
    explicit operator bool() const noexcept { return m_bytes != nullptr; }

private:
    unsigned char* m_bytes = nullptr;
    size_t m_size = 0;
};
