// The blocks of one stream compressed one after another over one match table, the table kept in
// the form that the input's size pays for.
//
// A first block of at most kDirectoryPositions bytes (the whole input, since only the last block
// is short) is compressed on one thread over a ChunkDirectory: its few written chunks are all it
// touches, where the whole table would be faulted in nearly page by page. Anything larger, and
// any block after a block of the directory, is compressed over the whole table, on large pages,
// on the threads of the parallel compressor; the directory's chunks are first copied into it. The
// slots hold the same values in either form, so the bytes and the counters are the same. The
// parallel compressor's threads start with the first block over the whole table: a small input
// never starts them.
//
// The whole table's memory is the caller's, taken before the first block whatever its size, so a
// compression that cannot have it fails before it starts, as it always did; only which of its
// pages are touched depends on the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "codec/tokens.h"
#include "compress/chunk_directory.h"
#include "compress/match_finder.h"
#include "compress/parallel_compressor.h"

namespace qmsh {

// The largest first block that the directory holds: up to here its chunks cost less than the
// faults of the whole table, and one thread over them beats the threads over the whole table.
inline constexpr std::int32_t kDirectoryPositions = 1 << 20;

enum class TableForm { Unused, Directory, Whole };

class StreamCompressor {
public:
    // Over the zero-filled table of kTableSlots slots, from a 64-byte boundary on.
    StreamCompressor(std::uint32_t* table, const ParallelSettings& settings);

    // The threads that blocks over the whole table run on: those asked for until the first such
    // block has started them, then those that started.
    unsigned threads() const;
    const MatchFinder& finder() const { return finder_; }
    TableForm form() const { return form_; }

    // Does what compress_block does, over the table in the form it is in, or moves it into the
    // whole table first.
    void compress_block(std::uint8_t* data, std::int32_t data_end, bool near_distance, TokenOutput& out);

    // Puts the table and the hashes back as a new compressor has them, so that the next block
    // compresses as the first block of a stream (the caller zeroes the window half). The counters
    // go on adding up.
    void start_stream();

private:
    MatchFinder finder_;
    ChunkDirectory directory_;
    TableForm form_ = TableForm::Unused;
    ParallelSettings settings_;
    std::optional<ParallelCompressor> parallel_;
};

}  // namespace qmsh
