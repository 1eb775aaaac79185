// Modes c and C: the block driver, which owns the streams and the console text of compression
// and hands the input to the library's compressor.
#pragma once

#include <cstdio>

#include "engine/run.h"

// Compresses all of input into output through the library's compressor on up to `threads`
// threads, in blocks of 16 MiB, each full block serving as the window of the next. Prints the
// table-size line, one progress line per block, a newline and the compression report, timed from
// `start`. A read that delivers less than a block ends the input. Stops at the first failed read
// or write, without the report; reports working buffers that cannot be had as out of memory. The
// output and every console line but the times are the same for any number of threads.
RunOutcome compress_blocks(std::FILE* input, std::FILE* output, bool near_distance, const RunStart& start,
                           unsigned threads);
