// The calls that the in-memory benchmark times, each behind one shape: Quillmarsh through its
// public C API, and the peers through Debian's liblz4 and libzstd. A call that fails throws, so
// that a timing never stands for a failed or partial result.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace bench {

using Bytes = std::vector<unsigned char>;

// Which format a stream is in: each compression row writes one, each decompression row reads one.
enum class Format { qmsh, lz4, zstd };

struct CompressRow {
    const char* id;     // the name that --only selects
    const char* label;  // the call as the table prints it
    Format format;
    // The largest stream that an input of this size can compress to.
    std::size_t (*bound)(std::size_t input_size);
    // Compresses input into output (at least bound(input.size()) bytes); returns the stream's size.
    std::size_t (*compress)(std::span<const unsigned char> input, std::span<unsigned char> output);
};

struct DecompressRow {
    const char* id;
    const char* label;
    Format format;
    // Decompresses stream into output, whose size is exactly the original's; returns the bytes
    // produced. A row that does not keep its output (the streaming call with a write function that
    // does nothing, the size scan) returns the count all the same.
    std::size_t (*decompress)(std::span<const unsigned char> stream, std::span<unsigned char> output);
    // Whether decompress leaves the bytes in output.
    bool keeps_output;
    // For a row that does not: the same call with a write function that keeps every byte, so that
    // its bytes can be checked once; null where no bytes come out at all.
    std::size_t (*decompress_kept)(std::span<const unsigned char> stream, std::span<unsigned char> output);
};

// Every row, in the table's order.
const std::vector<CompressRow>& compress_rows();
const std::vector<DecompressRow>& decompress_rows();

// The row that makes a format's stream for the decoders when no compression row of it runs.
const CompressRow& stream_maker(Format format);

// The row that every other row of its direction is paired with.
const CompressRow& lz4_compress_row();
const DecompressRow& lz4_decompress_row();

// The number of threads that qmsh_compress runs on when asked for its default.
unsigned qmsh_default_threads();

// The pieces in which the streaming row hands its stream over.
constexpr std::size_t kStreamPiece = std::size_t{64} << 10;

}  // namespace bench
