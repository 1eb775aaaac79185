// Where a stream can be entered: the token boundaries at the 16 MiB multiples of its output.
//
// A stream holds no index, but its token headers alone give each token's size and output length,
// so a scan of the headers finds the token that starts at each 16 MiB of output, where there is
// one. The scan runs on several threads: each parses a chunk of the input from an arbitrary byte,
// which is no token start in general, but a parse started anywhere falls into step with the true
// token starts within a few hundred bytes as a rule (both parses land on one token start, and
// from there on they agree). Each chunk's parse is then tied to the true one by following the
// true parse from the end of the chunk before into the chunk's first tokens until the two meet;
// a chunk whose parse has not met it within kSyncWindow is parsed again from the true token start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "system/worker_pool.h"

namespace qmsh {

// The output boundaries at which a piece may start: the compressor's block, the unit of its
// independent pieces.
inline constexpr std::uint64_t kPieceUnit = std::uint64_t{1} << 24;

struct Piece {
    std::size_t input_begin;  // the token that starts at output_begin
    std::size_t input_end;
    std::uint64_t output_begin;
    std::uint64_t output_end;
};

struct PieceMap {
    // In order, covering the input. Every piece but the first starts at a multiple of kPieceUnit of
    // output where a token starts; a multiple inside a token starts none, and the piece before
    // covers it.
    std::vector<Piece> pieces;
    std::uint64_t output_size = 0;  // as qmsh_decompressed_size gives it
    bool inside_token = false;      // the stream ends inside a token
    std::size_t last_token = 0;     // then: the input offset where that token begins
    std::size_t chunks_parsed_again = 0;  // chunks whose parse did not meet the true one in time
};

// A chunk of input per thread, but none smaller than this: below it, the scan is quicker than
// waking a thread. (The scan reads about 650 MB/s; with 4 MiB, the 7.8 MB stream of a 24 MB text
// was one chunk, and its 12 ms map half of a search of that text.)
inline constexpr std::size_t kLeastScanChunk = std::size_t{1} << 20;

// How far into its chunk a parse from an arbitrary byte is followed to meet the true one.
inline constexpr std::size_t kSyncWindow = std::size_t{256} << 10;

// The map of input[0 .. size), scanned on the pool's threads (all of it on the calling thread
// without a pool). False when its working memory cannot be had.
bool map_pieces(const std::uint8_t* input, std::size_t size, WorkerPool* pool, PieceMap& map);

}  // namespace qmsh
