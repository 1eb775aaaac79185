// Modes c and C: the block driver, which owns the streams and the console text of compression.
#pragma once

#include <cstdint>
#include <cstdio>

#include "compress/match_finder.h"
#include "run_outcome.h"
#include "run_start.h"

// Compresses all of input into output in blocks of up to 16 MiB read into the block half of
// block_buffer (kBlockBufferSize zero-filled bytes), each full block serving as the window of the
// next. Prints the table-size line, one progress line per block, a newline and the compression
// report, timed from `start`. A read that delivers less than a block ends the input. Stops at the
// first failed read or write, without the report. Runs on up to `threads` threads; the output
// and every console line but the times are the same for any number.
RunOutcome compress_blocks(std::FILE* input, std::FILE* output, std::uint8_t* block_buffer,
                           match_finder& finder, bool near_distance, const RunStart& start, unsigned threads);
