// A buffered byte sink: the encoder appends into memory and the sink hands full buffers to a
// drain function that its owner supplies (a file, a vector in the tests). The codec never sees
// where the bytes go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qmsh {

struct ByteSink {
    // Writes size bytes somewhere; returns false when they could not all be written.
    using Drain = bool (*)(void* context, const std::uint8_t* bytes, std::size_t size);

    std::uint8_t* buffer;
    std::size_t capacity;
    std::size_t used = 0;
    Drain drain;
    void* context;
    std::uint64_t total = 0;  // bytes accepted so far, drained or not
    bool failed = false;      // a drain has failed; later bytes are dropped

    // Makes room for at least `size` bytes (size <= capacity).
    void reserve(std::size_t size) {
        if (capacity - used < size) flush();
    }
    void put(std::uint8_t byte) {
        buffer[used++] = byte;
        ++total;
    }
    void put(const std::uint8_t* bytes, std::size_t size) {
        std::memcpy(buffer + used, bytes, size);
        used += size;
        total += size;
    }
    // Drains what is buffered. Returns false once any drain has failed.
    bool flush() {
        if (used != 0 && !failed) failed = !drain(context, buffer, used);
        used = 0;
        return !failed;
    }
};

}  // namespace qmsh
