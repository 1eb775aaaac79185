// The compressor on several threads, writing exactly the tokens and counting exactly what the
// single-threaded compress_block writes and counts, for any number of threads.
//
// Why that can be exact: every position of a block is entered into both hash orders once, in
// position order, whatever the parse makes of it, and the hashes take in bytes only. So the table
// a search at position p reads is a function of the input alone, and a search can run anywhere
// as soon as the table is known as it stood before p. A block is compressed in batches of
// positions:
//   1. The two hashes of every position of the batch, in parallel chunks (a hash depends on the
//      last 11 or 5 bytes it took in only, so a chunk starts its own from the bytes before it).
//   2. All of the batch's slot writes, in position order, split between the threads by table
//      region; each write keeps the value it replaced.
//   3. Speculative parses of segments of the batch, from arbitrary starting points. A search at p
//      reads the table after the whole batch, and a slot that a position at or after p wrote is
//      taken back through the replaced values to what it held before p: exactly the table of a
//      single-threaded run at p. Each search's result is kept with its position.
//   4. The true parse, on the calling thread, through the batch: at each position where a token
//      starts it takes the kept result, or searches itself where no segment's parse stood (the
//      start of a segment inside a match, until the two parses meet). Tokens and counters come
//      from this parse alone.
#pragma once

#include <cstdint>
#include <memory>

#include "codec/tokens.h"
#include "compress/match_finder.h"

struct ParallelSettings {
    unsigned threads = 1;
    std::int32_t batch_positions = 1 << 18;   // positions entered at once (step 2)
    std::int32_t segment_positions = 1 << 12;  // positions of one speculative parse (step 3)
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
