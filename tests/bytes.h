// Byte strings as the tests and fuzz targets hold them, and a byte sink's drain that fills one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// Appends to the Bytes that `context` points to.
inline bool append_to_bytes(void* context, const std::uint8_t* bytes, std::size_t size) {
    auto* out = static_cast<Bytes*>(context);
    out->insert(out->end(), bytes, bytes + size);
    return true;
}
