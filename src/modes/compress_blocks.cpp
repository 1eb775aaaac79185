/*
 * Drives one compression: it creates the compressor, lets compress_stream take the input through
 * it, and prints the console lines on the way. The progress callback and the final report read one
 * shared clock, which the callback reaches through the watch's context pointer.
 */
#include "modes/compress_blocks.h"

#include "engine/compress_report.h"
#include "engine/compress_stream.h"
#include "engine/run.h"

namespace {

struct BlockLines {
    RunClock clock;
};

void print_block_line(void* context, std::uint64_t index, std::uint64_t size, std::uint64_t position) {
    const auto& lines = *static_cast<const BlockLines*>(context);
    print_progress_line(index, size, position, bytes_per_second(position, lines.clock.seconds()) >> kKiBShift);
}

}  // namespace

RunOutcome compress_blocks(std::FILE* input, std::FILE* output, bool near_distance, const RunStart& start,
                           unsigned threads) {
    const CompressorHandle compressor = create_file_compressor(output, near_distance, threads);
    if (!compressor) {
        std::fputs("Quillmarsh: Out of memory.\n", stderr);
        return RunOutcome::NoMemory;
    }
    // The compressor's own thread count, not `threads`, chooses between processor and wall time.
    // The watch holds this local's address, so it must outlive compress_stream.
    BlockLines lines{RunClock{start, qmsh_compressor_threads(compressor.get()) > 1}};
    print_table_size_line();
    CompressionWatch watch;
    watch.context = &lines;
    watch.block = print_block_line;
    const RunOutcome outcome = compress_stream(compressor.get(), input, output, watch);
    if (outcome != RunOutcome::Completed) return outcome;
    std::putchar('\n');
    qmsh_compress_counters counters;
    qmsh_compressor_counters(compressor.get(), &counters);
    print_compression_report(stdout, counters, lines.clock.seconds());
    return RunOutcome::Completed;
}
