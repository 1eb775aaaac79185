#include "codec/decode_stream.h"

#include <vector>

#include "codec/decode_report.h"
#include "codec/output_windows.h"
#include "codec/token_reader.h"
#include "streams.h"

RunOutcome decode_stream(std::FILE* input, std::FILE* output, std::uint8_t* ring, std::clock_t start) {
    std::vector<std::uint8_t> chunk(kStreamChunk);
    qmsh::RingWindow window(ring, drain_to_file, output);
    qmsh::ReaderState state;
    std::uint64_t consumed = 0;
    for (;;) {
        bool read_failed = false;
        const std::size_t got = read_block(input, chunk.data(), chunk.size(), read_failed);
        if (read_failed) return RunOutcome::InputFailed;
        if (got == 0) break;
        consumed += got;
        qmsh::read_tokens(state, window, chunk.data(), chunk.data() + got);
        if (window.failed()) return RunOutcome::OutputFailed;
    }
    // Flushed here so that a failed write is known before the report says all went well.
    if (!window.drain() || std::fflush(output) != 0) return RunOutcome::OutputFailed;
    warn_if_cut_short(state);
    print_throughput(window.produced(), consumed, start);
    return RunOutcome::Completed;
}
