// Any bytes through the C API's streaming entry points. The first byte picks the mode and the
// size of the pieces; the rest is both an input to compress and a stream to decompress. Streaming
// in pieces must give what the one-shot calls give, the size scan must agree with decompression,
// and the compressed input must come back whole.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "guarded_input.h"
#include "quillmarsh/qmsh.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

int append(void* context, const void* bytes, size_t size) {
    auto* out = static_cast<Bytes*>(context);
    const auto* from = static_cast<const std::uint8_t*>(bytes);
    out->insert(out->end(), from, from + size);
    return 0;
}

void require(bool condition) {
    if (!condition) std::abort();
}

Bytes compress_streaming(const std::uint8_t* input, std::size_t size, std::size_t piece, int near_distance) {
    qmsh_compress_options options;
    qmsh_compress_options_init(&options);
    options.near_distance = near_distance;
    Bytes out;
    qmsh_compressor* compressor = nullptr;
    require(qmsh_compressor_create(&options, append, &out, &compressor) == QMSH_OK);
    for (std::size_t at = 0; at < size; at += piece)
        require(qmsh_compressor_write(compressor, input + at, std::min(piece, size - at)) == QMSH_OK);
    require(qmsh_compressor_finish(compressor) == QMSH_OK);
    qmsh_compressor_free(compressor);
    return out;
}

// Decodes in pieces; returns the finish status.
qmsh_status decompress_streaming(const std::uint8_t* stream, std::size_t size, std::size_t piece, Bytes& out) {
    qmsh_decompressor* decompressor = nullptr;
    require(qmsh_decompressor_create(append, &out, &decompressor) == QMSH_OK);
    for (std::size_t at = 0; at < size; at += piece)
        require(qmsh_decompressor_write(decompressor, stream + at, std::min(piece, size - at)) == QMSH_OK);
    const qmsh_status status = qmsh_decompressor_finish(decompressor);
    require(qmsh_decompressor_output_size(decompressor) == out.size());
    qmsh_decompressor_free(decompressor);
    return status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int near_distance = data[0] & 1;
    const std::size_t piece = 1 + (data[0] >> 1);
    const GuardedInput guarded(data + 1, size - 1);
    const std::uint8_t* input = guarded.begin();
    const std::size_t input_size = size - 1;

    qmsh_compress_options options;
    qmsh_compress_options_init(&options);
    options.near_distance = near_distance;
    Bytes packed(qmsh_compress_bound(input_size));
    size_t packed_size = 0;
    require(qmsh_compress(input, input_size, packed.data(), packed.size(), &packed_size, &options) == QMSH_OK);
    packed.resize(packed_size);
    require(compress_streaming(input, input_size, piece, near_distance) == packed);

    Bytes back;
    require(decompress_streaming(packed.data(), packed.size(), piece, back) == QMSH_OK);
    require(back == Bytes(input, input + input_size));

    // The input as a stream of any shape, cut or whole.
    uint64_t scanned = 0;
    const qmsh_status scan = qmsh_decompressed_size(input, input_size, &scanned);
    Bytes one_shot(static_cast<std::size_t>(scanned));
    size_t produced = 0;
    require(qmsh_decompress(input, input_size, one_shot.data(), one_shot.size(), &produced) == scan);
    require(produced == scanned);
    Bytes streamed;
    require(decompress_streaming(input, input_size, piece, streamed) == scan);
    require(streamed == one_shot);
    if (scanned != 0) {
        require(qmsh_decompress(input, input_size, one_shot.data(), one_shot.size() - 1, &produced) ==
                QMSH_ERROR_OUTPUT_TOO_SMALL);
    }
    return 0;
}
