// One compression from one stream into another through the library's compressor, with no console
// text of its own: a front end watches it through the calls of a CompressionWatch.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "engine/run.h"
#include "quillmarsh/qmsh.h"

using CompressorHandle = std::unique_ptr<qmsh_compressor, void (*)(qmsh_compressor*)>;

// A compressor whose stream goes to `output`; empty when its working buffers cannot be had.
// `independent`: the size of the independent pieces, 0 for one stream.
CompressorHandle create_file_compressor(std::FILE* output, bool near_distance, unsigned threads,
                                        std::uint64_t independent = 0);

// What a compression tells its watcher; each call may be null.
struct CompressionWatch {
    void* context = nullptr;
    // A block of `size` bytes from input offset `position` on: called just before the chunk that
    // completes it goes to the compressor, and for a last, shorter block just before finish.
    void (*block)(void* context, std::uint64_t index, std::uint64_t size, std::uint64_t position) = nullptr;
    // The input read so far, after each chunk.
    void (*read)(void* context, std::uint64_t total) = nullptr;
};

// Compresses all of input through the compressor, finishes it and flushes output. A read that
// delivers less than asked ends the input. Stops at the first failed read or write (errno tells
// why).
RunOutcome compress_stream(qmsh_compressor* compressor, std::FILE* input, std::FILE* output,
                           const CompressionWatch& watch);
