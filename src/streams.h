// Large-block reads and writes on the C library's streams, with failures reported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// A write function whose context is a FILE*.
bool drain_to_file(void* file, const std::uint8_t* bytes, std::size_t size);

// Reads up to `size` bytes, retrying short reads, so that fewer bytes mean the end of the input
// or a failure; `failed` tells which (errno is left as the failing read set it).
std::size_t read_block(std::FILE* file, std::uint8_t* buffer, std::size_t size, bool& failed);

// Chunk size of the decoders' reads and writes.
inline constexpr std::size_t kStreamChunk = std::size_t{1} << 20;
