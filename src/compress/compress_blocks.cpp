#include "compress/compress_blocks.h"

#include <vector>

#include "codec/tokens.h"
#include "compress/compression_clock.h"
#include "compress/compress_report.h"
#include "compress/parallel_compressor.h"
#include "platform/platform.h"
#include "streams.h"

namespace {

// From about this much input on, the scattered slot writes touch every page of the match table
// anyway, and large pages fault it in hundreds of times less often (on the 24 MB text, the system
// time of a run falls from 1.4 s to 0.1 s). A smaller input touches few pages and keeps small ones.
constexpr std::size_t kLargePagesFrom = 256 << 10;

}  // namespace

RunOutcome compress_blocks(std::FILE* input, std::FILE* output, std::uint8_t* block_buffer,
                           match_finder& finder, bool near_distance, const RunStart& start, unsigned threads) {
    ParallelCompressor compressor(ParallelSettings{threads});
    const CompressionClock clock{start, compressor.threads() > 1};
    std::vector<std::uint8_t> sink_buffer(kStreamChunk);
    ByteSink sink{sink_buffer.data(), sink_buffer.size(), 0, drain_to_file, output};
    TokenOutput out{sink, {}};

    print_table_size_line();
    std::uint64_t total = 0;
    for (std::uint64_t block_index = 0;; ++block_index) {
        bool read_failed = false;
        const std::size_t got = read_block(input, block_buffer + kBlockStart, kBlockSize, read_failed);
        if (read_failed) return RunOutcome::InputFailed;
        if (got == 0) break;
        if (block_index == 0 && got >= kLargePagesFrom)
            platform::prefer_large_pages(finder.table, std::size_t{kTableSlots} * sizeof *finder.table);
        const std::uint64_t rate = bytes_per_second(total, clock.seconds()) >> kKiBShift;
        print_progress_line(block_index, got, total, rate);
        compressor.compress_block(finder, block_buffer, kBlockStart + static_cast<std::int32_t>(got), near_distance, out);
        if (!sink.flush()) return RunOutcome::OutputFailed;
        total += got;
        // A short block is the input's end: the window no longer holds the bytes before what a
        // later read would deliver.
        if (got < static_cast<std::size_t>(kBlockSize)) break;
    }
    // Flushed here so that a failed write is known before the report says all went well.
    if (std::fflush(output) != 0) return RunOutcome::OutputFailed;
    std::putchar('\n');
    print_compression_report(total, sink.total, clock.seconds(), out.counters, finder);
    return RunOutcome::Completed;
}
