// Zero-filled memory straight from the system, for the match table and block buffer of test runs:
// untouched pages cost nothing, where a sanitizer's calloc would clear a whole gibibyte per run.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <new>

#include "memory_pages.h"

class ZeroedMemory {
public:
    // Large pages only for large inputs, as the compressor asks for them.
    ZeroedMemory(std::size_t size, bool large_pages) : size_(size) {
        memory_ = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (memory_ == MAP_FAILED) throw std::bad_alloc();
        if (large_pages) qmsh::memory_pages::prefer_large_pages(memory_, size);
    }
    ~ZeroedMemory() { munmap(memory_, size_); }
    ZeroedMemory(const ZeroedMemory&) = delete;
    ZeroedMemory& operator=(const ZeroedMemory&) = delete;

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
