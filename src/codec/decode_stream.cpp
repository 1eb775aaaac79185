#include "codec/decode_stream.h"

#include <cstdint>
#include <vector>

#include "codec/decode_report.h"
#include "codec/token_reader.h"
#include "platform/output_space.h"
#include "platform/platform.h"
#include "streams.h"

namespace {

// How far ahead of the writes the output's blocks are reserved, and in what steps. Reserving
// ahead lets the file system allocate the file in a few large extents instead of block by block
// as the writes arrive.
constexpr std::uint64_t kReserveStep = std::uint64_t{8} << 20;

struct OutputFile {
    std::FILE* file;
    std::uint64_t written = 0;
    std::uint64_t reserved = 0;  // bytes of the file from its start whose blocks are reserved
    bool reserving = true;       // false once the file system declined
};

bool drain_to_output(void* context, const std::uint8_t* bytes, std::size_t size) {
    auto& out = *static_cast<OutputFile*>(context);
    if (out.reserving && out.written + size > out.reserved) {
        out.reserving = platform::reserve_file_space(out.file, out.reserved, kReserveStep);
        if (out.reserving) out.reserved += kReserveStep;
    }
    out.written += size;
    return drain_to_file(out.file, bytes, size);
}

std::uint8_t* aligned_ring(std::uint8_t* buffer) {
    const auto address = reinterpret_cast<std::uintptr_t>(buffer);
    auto* ring = buffer + ((kRingAlignment - address % kRingAlignment) % kRingAlignment);
    platform::prefer_large_pages(ring, qmsh::RingWindow::kBufferSize);
    return ring;
}

}  // namespace

RunOutcome decode_stream(std::FILE* input, std::FILE* output, std::uint8_t* buffer, std::clock_t start) {
    std::vector<std::uint8_t> chunk(kStreamChunk);
    OutputFile out{output};
    qmsh::RingWindow window(aligned_ring(buffer), drain_to_output, &out);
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
    // Blocks reserved past the end go back: the file ends where its bytes do.
    if (out.reserved != 0 && !platform::set_file_size(output, out.written)) return RunOutcome::OutputFailed;
    warn_if_cut_short(state);
    print_throughput(window.produced(), consumed, start);
    return RunOutcome::Completed;
}
