// The compressor on several threads, writing exactly the tokens and counting exactly what the
// single-threaded compress_block writes and counts, for any number of threads.
//
// Why that can be exact: every position of a block is entered into both hash orders once, in
// position order, whatever the parse makes of it, and the hashes take in bytes only. So the table
// a search at position p reads is a function of the input alone, and a search can run anywhere
// as soon as the table is known as it stood before p. A block is compressed in batches of
// positions:
//   1. The two hashes of every position of the batch, in parallel chunks (a hash no longer
//      depends on what it took in 11 or 5 updates before, so a chunk starts its own from the
//      bytes before it), counting how many of the chunk's slot writes fall in each table region.
//   2. Every write put in its region's list, the lists in position order.
//   3. Each region's writes done by one thread, each keeping the value it replaced and its place
//      in the chain of writes to its slot.
//   4. Speculative parses of segments of the batch, from arbitrary starting points. A search at p
//      reads the table after the whole batch, and a slot that a position at or after p wrote is
//      taken back along its chain to what it held before p: exactly the table of a
//      single-threaded run at p. Each search's result is kept with its position.
//   5. At the same time, the true parse on the calling thread: at each position where a token
//      starts it takes the kept result, or searches itself where no parse has been (a segment
//      that starts inside a match, until the two parses meet; a segment no thread has reached).
//      Tokens and counters come from this parse alone.
#pragma once

#include <cstdint>
#include <memory>

#include "codec/tokens.h"
#include "compress/match_finder.h"

// The most threads a compression uses; more would only add batches of idle ones.
inline constexpr unsigned kMaxCompressionThreads = 256;

struct ParallelSettings {
    unsigned threads = 1;
    std::int32_t batch_positions = 1 << 16;    // positions entered at once (steps 1 to 3)
    std::int32_t segment_positions = 1 << 10;  // positions of one speculative parse (step 4)
};

class ParallelCompressor {
public:
    // Starts the threads and allocates the batch's arrays. A thread that cannot be started leaves
    // fewer, and arrays that cannot be had leave one: threads() tells how many it got.
    explicit ParallelCompressor(const ParallelSettings& settings);
    ~ParallelCompressor();
    ParallelCompressor(const ParallelCompressor&) = delete;
    ParallelCompressor& operator=(const ParallelCompressor&) = delete;

    unsigned threads() const;

    // Does what compress_block does, on threads() threads; with one it is compress_block.
    void compress_block(match_finder& finder, std::uint8_t* data, std::int32_t data_end, bool near_distance,
                        TokenOutput& out);

private:
    struct State;
    std::unique_ptr<State> state_;
};
