#include "engine/compress_stream.h"

#include <algorithm>
#include <memory>

#include "streams.h"

namespace {

// The compressor's blocks: each full one is the window of the next.
constexpr std::size_t kBlockSize = QMSH_BLOCK_SIZE;

int write_to_file(void* file, const void* bytes, size_t size) {
    return drain_to_file(file, static_cast<const std::uint8_t*>(bytes), size) ? 0 : 1;
}

}  // namespace

CompressorHandle create_file_compressor(std::FILE* output, bool near_distance, unsigned threads,
                                        std::uint64_t independent) {
    qmsh_compress_options options;
    qmsh_compress_options_init(&options);
    options.near_distance = near_distance;
    options.threads = threads;
    options.independent = independent;
    qmsh_compressor* created = nullptr;
    if (qmsh_compressor_create(&options, write_to_file, output, &created) != QMSH_OK) created = nullptr;
    return CompressorHandle(created, qmsh_compressor_free);
}

RunOutcome compress_stream(qmsh_compressor* compressor, std::FILE* input, std::FILE* output,
                           const CompressionWatch& watch) {
    // Left uninitialised: a small input touches only the pages that its read fills.
    const auto chunk = std::make_unique_for_overwrite<std::uint8_t[]>(kStreamChunk);
    // The input goes over in chunks; the compressor compresses a block as soon as it is whole,
    // so each block is announced just before the chunk that completes it, and a last, shorter
    // block before finish.
    std::uint64_t total = 0;  // bytes of the blocks before the one being gathered
    std::uint64_t block_index = 0;
    std::size_t gathered = 0;
    const auto announce_block = [&](std::size_t size) {
        if (watch.block != nullptr) watch.block(watch.context, block_index, size, total);
    };
    for (;;) {
        bool read_failed = false;
        const std::size_t want = std::min(kStreamChunk, kBlockSize - gathered);
        const std::size_t got = read_block(input, chunk.get(), want, read_failed);
        if (read_failed) return RunOutcome::InputFailed;
        if (got == 0) break;
        gathered += got;
        if (watch.read != nullptr) watch.read(watch.context, total + gathered);
        const bool block_done = gathered == kBlockSize;
        if (block_done) announce_block(gathered);
        if (qmsh_compressor_write(compressor, chunk.get(), got) != QMSH_OK) return RunOutcome::OutputFailed;
        if (block_done) {
            total += gathered;
            ++block_index;
            gathered = 0;
        }
        if (got < want) break;  // the input's end
    }
    if (gathered != 0) announce_block(gathered);
    if (qmsh_compressor_finish(compressor) != QMSH_OK) return RunOutcome::OutputFailed;
    // Flushed here so that a failed write is known before anyone is told all went well.
    if (std::fflush(output) != 0) return RunOutcome::OutputFailed;
    return RunOutcome::Completed;
}
