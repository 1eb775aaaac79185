#include "modes/compress_blocks.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "modes/compress_report.h"
#include "quillmarsh/qmsh.h"
#include "run_clock.h"
#include "streams.h"

namespace {

int write_to_file(void* file, const void* bytes, size_t size) {
    return drain_to_file(file, static_cast<const std::uint8_t*>(bytes), size) ? 0 : 1;
}

using CompressorHandle = std::unique_ptr<qmsh_compressor, void (*)(qmsh_compressor*)>;

}  // namespace

RunOutcome compress_blocks(std::FILE* input, std::FILE* output, bool near_distance, const RunStart& start,
                           unsigned threads) {
    qmsh_compress_options options;
    qmsh_compress_options_init(&options);
    options.near_distance = near_distance;
    options.threads = threads;
    qmsh_compressor* created = nullptr;
    if (qmsh_compressor_create(&options, write_to_file, output, &created) != QMSH_OK) {
        std::fputs("Quillmarsh: Out of memory.\n", stderr);
        return RunOutcome::NoMemory;
    }
    const CompressorHandle compressor(created, qmsh_compressor_free);
    const RunClock clock{start, qmsh_compressor_threads(created) > 1};
    std::vector<std::uint8_t> chunk(kStreamChunk);

    print_table_size_line();
    // The input goes over in chunks; the compressor compresses a block as soon as it is whole,
    // so each block's progress line is printed just before the chunk that completes it, and a
    // last, shorter block's before finish.
    std::uint64_t total = 0;  // bytes of the blocks before the one being gathered
    std::uint64_t block_index = 0;
    std::size_t gathered = 0;
    const auto announce_block = [&](std::size_t size) {
        print_progress_line(block_index, size, total, bytes_per_second(total, clock.seconds()) >> kKiBShift);
    };
    for (;;) {
        bool read_failed = false;
        const std::size_t want = std::min(chunk.size(), std::size_t{QMSH_BLOCK_SIZE} - gathered);
        const std::size_t got = read_block(input, chunk.data(), want, read_failed);
        if (read_failed) return RunOutcome::InputFailed;
        if (got == 0) break;
        gathered += got;
        const bool block_done = gathered == std::size_t{QMSH_BLOCK_SIZE};
        if (block_done) announce_block(gathered);
        if (qmsh_compressor_write(created, chunk.data(), got) != QMSH_OK) return RunOutcome::OutputFailed;
        if (block_done) {
            total += gathered;
            ++block_index;
            gathered = 0;
        }
        if (got < want) break;  // the input's end
    }
    if (gathered != 0) announce_block(gathered);
    if (qmsh_compressor_finish(created) != QMSH_OK) return RunOutcome::OutputFailed;
    total += gathered;
    // Flushed here so that a failed write is known before the report says all went well.
    if (std::fflush(output) != 0) return RunOutcome::OutputFailed;
    std::putchar('\n');
    qmsh_compress_counters counters;
    qmsh_compressor_counters(created, &counters);
    print_compression_report(counters, clock.seconds());
    return RunOutcome::Completed;
}
