// Any bytes through the compressor and back: the first byte picks mode c or C (bit 0) and the
// parallel compressor's threads (bits 1 to 3), batch size and segment length (bits 4 to 7), the
// rest is the input. A single-threaded run and a parallel one must write the same bytes, and so
// must the run over the table sized to the input (a directory of the chunks it writes) and the
// plain slot-by-slot compressor; decoding them must give the input back.
#include <cstdint>
#include <cstdlib>

#include "compressors.h"
#include "decoders.h"
#include "guarded_input.h"
#include "reference_compressor.h"

namespace {

Bytes decode(const Bytes& stream) {
    bool cut = false;
    Bytes out = linear_decode(stream, stream.size() + 1, 64, &cut);
    if (cut) std::abort();
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool near_distance = (data[0] & 1) != 0;
    const GuardedInput guarded(data + 1, size - 1);
    const std::uint8_t* input = guarded.begin();
    const std::size_t input_size = size - 1;

    // Batches and segments of a few positions put their ends anywhere in these short inputs.
    const qmsh::ParallelSettings settings{2u + ((data[0] >> 1) & 7u), 1 + 41 * (data[0] >> 4), 1 + 3 * (data[0] >> 4)};
    const Compressed first = compress_in_memory(input, input_size, near_distance);
    const Compressed second = compress_in_memory(input, input_size, near_distance, settings);
    if (!(first.bytes == second.bytes) || !(first.counters == second.counters)) std::abort();
    const Compressed sized = compress_by_size(input, input_size, near_distance);
    if (!(first.bytes == sized.bytes) || !(first.counters == sized.counters)) std::abort();

    const Compressed expected = reference::compress(Bytes(input, input + input_size), near_distance);
    if (!(first.bytes == expected.bytes) || !(first.counters == expected.counters)) std::abort();

    if (!(decode(first.bytes) == Bytes(input, input + input_size))) std::abort();
    return 0;
}
