#include "modes/decode_stream.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "modes/decode_report.h"
#include "platform/output_space.h"
#include "platform/platform.h"
#include "quillmarsh/qmsh.h"
#include "streams.h"

namespace {

// How far ahead of the writes the output's blocks are reserved, and in what steps. Reserving
// ahead lets the file system allocate the file in a few large extents instead of block by block
// as the writes arrive.
constexpr std::uint64_t kReserveStep = std::uint64_t{8} << 20;

struct ReservingOutput {
    std::FILE* file;
    std::uint64_t written = 0;
    std::uint64_t reserved = 0;  // bytes of the file from its start whose blocks are reserved
    bool reserving = true;       // false once the file system declined
};

bool drain_to_output(void* context, const std::uint8_t* bytes, std::size_t size) {
    auto& out = *static_cast<ReservingOutput*>(context);
    if (out.reserving && out.written + size > out.reserved) {
        out.reserving = platform::reserve_file_space(out.file, out.reserved, kReserveStep);
        if (out.reserving) out.reserved += kReserveStep;
    }
    out.written += size;
    return drain_to_file(out.file, bytes, size);
}

int write_output(void* context, const void* bytes, size_t size) {
    return drain_to_output(context, static_cast<const std::uint8_t*>(bytes), size) ? 0 : 1;
}

}  // namespace

RunOutcome decode_stream(std::FILE* input, std::FILE* output, std::clock_t start) {
    ReservingOutput out{output};
    qmsh_decompressor* decompressor = nullptr;
    if (qmsh_decompressor_create(write_output, &out, &decompressor) != QMSH_OK) {
        std::fputs("Quillmarsh: Out of memory.\n", stderr);
        return RunOutcome::NoMemory;
    }
    const std::unique_ptr<qmsh_decompressor, void (*)(qmsh_decompressor*)> owner(decompressor, qmsh_decompressor_free);
    std::vector<std::uint8_t> chunk(kStreamChunk);
    std::uint64_t consumed = 0;
    for (;;) {
        bool read_failed = false;
        const std::size_t got = read_block(input, chunk.data(), chunk.size(), read_failed);
        if (read_failed) return RunOutcome::InputFailed;
        if (got == 0) break;
        consumed += got;
        if (qmsh_decompressor_write(decompressor, chunk.data(), got) != QMSH_OK) return RunOutcome::OutputFailed;
    }
    // Flushed here so that a failed write is known before the report says all went well.
    if (qmsh_decompressor_finish(decompressor) == QMSH_ERROR_WRITE_FAILED || std::fflush(output) != 0)
        return RunOutcome::OutputFailed;
    // Blocks reserved past the end go back: the file ends where its bytes do.
    if (out.reserved != 0 && !platform::set_file_size(output, out.written)) return RunOutcome::OutputFailed;
    warn_if_cut_short(qmsh_decompressor_inside_token(decompressor) != 0);
    print_throughput(qmsh_decompressor_output_size(decompressor), consumed, start);
    return RunOutcome::Completed;
}
