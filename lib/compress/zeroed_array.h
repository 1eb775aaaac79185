// Zero-filled memory that may fail to come, freed with the object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace qmsh {

template <class T>
class ZeroedArray {
public:
    ZeroedArray() = default;
    ~ZeroedArray() { std::free(items_); }
    ZeroedArray(const ZeroedArray&) = delete;
    ZeroedArray& operator=(const ZeroedArray&) = delete;
    // False when the memory could not be had.
    bool allocate(std::size_t count) {
        items_ = static_cast<T*>(std::calloc(count, sizeof(T)));
        return items_ != nullptr;
    }
    T* get() const { return items_; }
    T& operator[](std::size_t index) const { return items_[index]; }

private:
    T* items_ = nullptr;
};

// The first `alignment`-byte boundary at or above `memory` (calloc aligns for 16 bytes at least).
template <class T>
T* first_boundary(T* memory, std::size_t alignment) {
    const auto address = reinterpret_cast<std::uintptr_t>(memory);
    return memory + ((alignment - address % alignment) % alignment) / sizeof(T);
}

}  // namespace qmsh
