// The pieces of a stream decoded side by side.
//
// Each piece is first decoded on its own, from its first token, through a window whose history
// starts at the piece: a match that reaches before the piece stops it there. A piece that no match
// reaches out of is then whole, and was decoded beside the others; one that stopped is decoded on
// from where it stopped once the piece before it is whole, over the output of all before it, by
// whichever thread finishes last of the two. So a stream written in independent pieces decodes on
// every thread, a stream of one piece decodes in order on one thread at a time (after a short
// start of each piece), and the bytes are those of the sequential decoder either way: each token
// is decoded over the same output before it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "decompress/chain_ring.h"
#include "decompress/piece_map.h"
#include "system/worker_pool.h"

namespace qmsh {

// What a decoding did, for the tests to see which way each piece went.
struct PieceReport {
    std::size_t pieces = 0;
    std::size_t whole_alone = 0;   // pieces that no match reached out of
    unsigned threads_that_decoded = 0;  // threads that decoded at least one piece on its own
};

// Decodes map.pieces[first .. last) of `input` into `buffer`, whose byte 0 stands for output offset
// `origin` and which reaches at least to the last piece's end. When first > 0, the buffer holds
// the output from `origin` up to the first piece's start, origin at most 16 MiB before it
// (or 0), for the matches that reach back; the pieces before `first` count as whole. Runs on the
// pool's threads, or on the calling thread alone without one.
PieceReport decode_pieces(const std::uint8_t* input, const PieceMap& map, std::size_t first, std::size_t last,
                          std::uint8_t* buffer, std::uint64_t origin, WorkerPool* pool);

// What decode_pieces_discarding shows of the output: each thread's decoded bytes with their output
// offsets, on that thread, in the order it decoded them, and the end of each stretch of pieces it
// decoded in order over its ring (a piece on its own, and the pieces it went on with). A false
// return stops the decoding.
class RunObserver {
public:
    virtual ~RunObserver() = default;
    virtual bool chunk(unsigned thread, std::uint64_t offset, const std::uint8_t* bytes, std::size_t size) = 0;
    virtual bool end_run(unsigned thread) = 0;
};

// Decodes all of map.pieces and discards the output, a test of the stream, on the pool's threads
// (or the calling thread alone), each in a ring of ChainRing::kBufferSize bytes of its own: a
// thread that has made a piece whole goes on with the next one, over its ring's history, where that
// one reaches back or no other thread has begun it. False when the rings cannot be had.
// An observer, when given, is shown every decoded byte once: a piece decoded on its own that
// stopped shows the bytes it decoded right, and the thread that goes on with it shows the rest.
bool decode_pieces_discarding(const std::uint8_t* input, const PieceMap& map, WorkerPool* pool,
                              PieceReport& report, RunObserver* observer = nullptr);

}  // namespace qmsh
