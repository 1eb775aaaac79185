// The memory rules of the big buffers, written once for the library (the match table, the block
// buffer, the decompressor's history), the programs (mode D's text) and the Python module: the
// large page, zero-filled memory from a boundary, and faulting pages in ahead.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qmsh::system {

// A large page of x86-64, where the system offers them: memory that starts on one takes no small
// pages before its first large one, and faulting in goes a large page at a time.
inline constexpr std::size_t kLargePage = std::size_t{2} << 20;

// A cache line: the boundary of memory that a scan reads in whole lines or that threads share.
inline constexpr std::size_t kCacheLine = 64;

// Asks the system to back the untouched parts of this memory with large pages, where it can.
// Contents are unchanged; pages not yet touched still read as zeros. A hint only: it may do
// nothing.
void prefer_large_pages(void* memory, std::size_t size);

// Has the system back the whole pages inside this memory now, writable, as a first write into
// each would. No byte changes, so it may run while another thread writes the same memory. A hint
// only: false when the system offers no such thing.
bool populate_pages(void* memory, std::size_t size);

// Zero-filled memory that starts on a boundary of `alignment` bytes (a power of two) and may fail
// to come, freed with the object. A boundary above the C library's own takes that much room beyond
// the size; only the pages written are ever touched.
class ZeroedMemory {
public:
    ZeroedMemory() = default;
    ~ZeroedMemory();
    ZeroedMemory(ZeroedMemory&& other) noexcept;
    ZeroedMemory& operator=(ZeroedMemory&& other) noexcept;

    // Frees what the object held, then takes `size` bytes; false when they could not be had.
    bool allocate(std::size_t size, std::size_t alignment);
    void release();

    void* get() const { return start_; }
    // prefer_large_pages over the whole allocation, the room beyond the size included.
    void prefer_large_pages() const;

private:
    void* allocation_ = nullptr;
    std::size_t allocation_size_ = 0;
    void* start_ = nullptr;
};

// `count` zero-filled items of T on ZeroedMemory.
template <class T>
class ZeroedArray {
public:
    // False when the memory could not be had.
    bool allocate(std::size_t count, std::size_t alignment = alignof(T)) {
        if (count > SIZE_MAX / sizeof(T)) return false;
        return memory_.allocate(count * sizeof(T), alignment < alignof(T) ? alignof(T) : alignment);
    }
    void release() { memory_.release(); }
    void prefer_large_pages() const { memory_.prefer_large_pages(); }

    T* get() const { return static_cast<T*>(memory_.get()); }
    T& operator[](std::size_t index) const { return get()[index]; }

private:
    ZeroedMemory memory_;
};

}  // namespace qmsh::system
