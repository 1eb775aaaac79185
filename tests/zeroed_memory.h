// Zero-filled memory straight from the system, for the match table and block buffer of test runs:
// untouched pages cost nothing, where a sanitizer's calloc would clear a whole gibibyte per run.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <new>

#include "system/memory.h"

class MappedMemory {
public:
    // Large pages only for large inputs, as the compressor asks for them.
    MappedMemory(std::size_t size, bool large_pages) : size_(size) {
        memory_ = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (memory_ == MAP_FAILED) throw std::bad_alloc();
        if (large_pages) qmsh::system::prefer_large_pages(memory_, size);
    }
    ~MappedMemory() { munmap(memory_, size_); }
    MappedMemory(const MappedMemory&) = delete;
    MappedMemory& operator=(const MappedMemory&) = delete;

    template <class T>
    T* as() const {
        return static_cast<T*>(memory_);
    }

private:
    void* memory_;
    std::size_t size_;
};

// From this input size on, test runs back their match tables with large pages.
inline constexpr std::size_t kLargePagesInput = 256 << 10;
