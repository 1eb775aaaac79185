// The real compressor run over memory, block by block as the driver runs it, with the counters it
// reports; tests compare it with the plain reference compressor.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "bytes.h"
#include "codec/tokens.h"
#include "compress/match_finder.h"
#include "compress/parallel_compressor.h"
#include "compress/single_thread_compressor.h"
#include "compress/stream_compressor.h"
#include "zeroed_memory.h"

struct CompressionCounters {
    qmsh::DistanceCounters distances;
    std::int64_t cut_offs = 0;
    std::int64_t hash_breaks[2] = {0, 0};
};

inline bool operator==(const CompressionCounters& a, const CompressionCounters& b) {
    return a.distances.distance1 == b.distances.distance1 && a.distances.distance2 == b.distances.distance2 &&
           a.distances.distance3 == b.distances.distance3 && a.cut_offs == b.cut_offs &&
           a.hash_breaks[0] == b.hash_breaks[0] && a.hash_breaks[1] == b.hash_breaks[1];
}

struct Compressed {
    Bytes bytes;
    CompressionCounters counters;
};

// `input` block by block through a fresh zero-filled block buffer, as the program reads it:
// `compress_block(block, end, out)` compresses each block and `finder()` gives the match finder
// whose counters the run ends with.
template <typename CompressBlock, typename Finder>
Compressed compress_block_by_block(const std::uint8_t* input, std::size_t size, CompressBlock compress_block,
                                   Finder finder) {
    const MappedMemory block_memory(qmsh::kBlockBufferSize, false);
    auto* block = block_memory.as<std::uint8_t>();

    Compressed result;
    std::uint8_t buffer[4096];
    qmsh::ByteSink sink{buffer, sizeof buffer, 0, append_to_bytes, &result.bytes};
    qmsh::TokenOutput out{sink, {}};
    for (std::size_t at = 0; at < size; at += qmsh::kBlockSize) {
        const auto n = static_cast<std::int32_t>(std::min<std::size_t>(qmsh::kBlockSize, size - at));
        std::memcpy(block + qmsh::kBlockStart, input + at, static_cast<std::size_t>(n));
        compress_block(block, qmsh::kBlockStart + n, out);
    }
    sink.flush();
    const qmsh::MatchFinder& counted = finder();
    result.counters = {out.counters, counted.cut_offs, {counted.hash_breaks[0], counted.hash_breaks[1]}};
    return result;
}

// A fresh run over `input`: a zero-filled match table, as the program has it, compressed on the
// threads that `parallel` has.
inline Compressed compress_in_memory(const std::uint8_t* input, std::size_t size, bool near_distance,
                                     qmsh::ParallelCompressor& parallel) {
    const MappedMemory table_memory(std::size_t{qmsh::kTableSlots} * 4, size >= kLargePagesInput);
    qmsh::MatchFinder finder{table_memory.as<std::uint32_t>()};
    return compress_block_by_block(
        input, size,
        [&](std::uint8_t* block, std::int32_t end, qmsh::TokenOutput& out) {
            parallel.compress_block(finder, block, end, near_distance, out);
        },
        [&]() -> const qmsh::MatchFinder& { return finder; });
}

inline Compressed compress_in_memory(const std::uint8_t* input, std::size_t size, bool near_distance,
                                     const qmsh::ParallelSettings& settings = {}) {
    qmsh::ParallelCompressor parallel(settings);
    return compress_in_memory(input, size, near_distance, parallel);
}

inline Compressed compress_in_memory(const Bytes& input, bool near_distance,
                                     const qmsh::ParallelSettings& settings = {}) {
    return compress_in_memory(input.data(), input.size(), near_distance, settings);
}

// A fresh run as the C API compresses: the table in the form the input's size pays for (for a
// small input, a directory of the chunks it writes, on one thread).
inline Compressed compress_by_size(const std::uint8_t* input, std::size_t size, bool near_distance,
                                   unsigned threads = 1) {
    const MappedMemory table_memory(std::size_t{qmsh::kTableSlots} * 4, false);
    qmsh::StreamCompressor compressor(table_memory.as<std::uint32_t>(), qmsh::ParallelSettings{threads});
    return compress_block_by_block(
        input, size,
        [&](std::uint8_t* block, std::int32_t end, qmsh::TokenOutput& out) {
            compressor.compress_block(block, end, near_distance, out);
        },
        [&]() -> const qmsh::MatchFinder& { return compressor.finder(); });
}
