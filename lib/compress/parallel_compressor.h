// The compressor on several threads, writing exactly the tokens and counting exactly what the
// single-threaded compress_block writes and counts, for any number of threads.
//
// A block is compressed in batches of positions. Each batch's slot writes are done at once, on
// all threads, and a search at p reads the table as it stood before p through the batch's history
// (table_history.h). While a batch is parsed:
//   - the other threads run speculative parses of segments of the batch, from arbitrary starting
//     points, keeping each search's result with its position, and prepare the next batch;
//   - the calling thread runs the true parse (parse.h), which takes a kept result at each position
//     where a token starts, or searches itself where no parse has been (a segment that starts
//     inside a match, until the two parses meet; a segment no thread has reached).
// Tokens and counters come from the true parse alone, so they are those of the single-threaded
// parse whatever the speculative ones did.
//
// The threads meet once per step of a batch, never per search. On the 15-core virtual machine of
// the benchmarks, a round trip between two threads through a pair of atomics takes 0.1 to 5 µs
// (most often about 0.6), the time of several whole searches (0.73 µs each on one thread). A
// helper thread that entered the positions behind a single-threaded parse, one step at a time,
// made the compression take 1.1 times as long as one thread alone.
#pragma once

#include <cstdint>
#include <memory>

#include "codec/tokens.h"
#include "compress/match_finder.h"

namespace qmsh {

// The most threads a compression uses; more would only add batches of idle ones.
inline constexpr unsigned kMaxCompressionThreads = 256;

struct ParallelSettings {
    unsigned threads = 1;
    std::int32_t batch_positions = 0;          // positions entered at once (steps 1 to 3), at most 2^16; 0: by threads
    std::int32_t segment_positions = 1 << 10;  // positions of one speculative parse (step 4)
    // The last tail_positions of a batch are parsed in segments of tail_segment_positions, so that
    // the threads run out of segments closer together. Against segments of 2^10 throughout, on the
    // 24 MB text: 0.95 to 0.97 of the time on 4 threads, 0.98 on 2 and 3, 0.99 on 8, 1.01 on 15
    // (paired medians of 11 to 15).
    std::int32_t tail_positions = 1 << 12;
    std::int32_t tail_segment_positions = 1 << 8;
};

// The batch that pays best on this many threads. In a smaller batch a slot that a search reads was
// written closer before it, often still in the cache, and fewer of its slots need taking back; but
// every thread needs segments to parse, so more threads take larger batches. On the 24 MB text,
// against batches of 2^16: 2^14 took 0.82 of the time on 2 threads and 0.94 on 4, 2^15 0.93 on 6
// and 0.98 on 8 (paired medians of 7); on 15 threads 2^15 took 1.05, 2^17 0.98.
std::int32_t batch_positions_for(unsigned threads);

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
    void compress_block(MatchFinder& finder, std::uint8_t* data, std::int32_t data_end, bool near_distance,
                        TokenOutput& out);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace qmsh
