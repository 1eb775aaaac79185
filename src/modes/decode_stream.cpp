#include "modes/decode_stream.h"

#include <cerrno>
#include <cstdint>
#include <memory>
#include <vector>

#include "modes/decode_report.h"
#include "modes/piece_writer.h"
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

bool drain_to_output_piece(void* context, const std::uint8_t* bytes, std::size_t size) {
    auto& out = *static_cast<ReservingOutput*>(context);
    if (out.reserving && out.written + size > out.reserved) {
        out.reserving = platform::reserve_file_space(out.file, out.reserved, kReserveStep);
        if (out.reserving) out.reserved += kReserveStep;
    }
    out.written += size;
    return drain_to_file(out.file, bytes, size);
}

// The writer thread's idle work: the decompressor's history faulted in ahead of the decoder, so
// that the kernel's zeroing of fresh pages happens beside the decoding rather than inside it.
struct Prefault {
    const qmsh_decompressor* decompressor;
    std::size_t next = 0;
};

PieceWriter::Idle prefault_step(void* context) {
    auto& prefault = *static_cast<Prefault*>(context);
    prefault.next = qmsh_decompressor_prefault(prefault.decompressor, prefault.next);
    return prefault.next != 0 ? PieceWriter::Idle::Stepped : PieceWriter::Idle::Done;
}

int submit_piece(void* context, const void* bytes, size_t size) {
    return static_cast<PieceWriter*>(context)->submit(static_cast<const std::uint8_t*>(bytes), size) ? 0 : 1;
}

}  // namespace

RunOutcome decode_stream(std::FILE* input, std::FILE* output, const RunStart& start) {
    // The pieces go straight to the system in whole: no stream buffer, which the writer thread
    // would otherwise allocate on its first write.
    std::setvbuf(output, nullptr, _IONBF, 0);
    ReservingOutput out{output};
    std::unique_ptr<qmsh_decompressor, void (*)(qmsh_decompressor*)> owner(nullptr, qmsh_decompressor_free);
    Prefault prefault{nullptr};
    // Destroyed first: the thread is done with the history before the history goes.
    PieceWriter writer(drain_to_output_piece, &out, QMSH_DECOMPRESSOR_PIECES_KEPT);
    qmsh_decompressor* decompressor = nullptr;
    if (qmsh_decompressor_create(submit_piece, &writer, &decompressor) != QMSH_OK) {
        std::fputs("Quillmarsh: Out of memory.\n", stderr);
        return RunOutcome::NoMemory;
    }
    owner.reset(decompressor);
    prefault.decompressor = decompressor;
    writer.start(prefault_step, &prefault);
    // With the writer on a thread of its own, processor time would run ahead of the wall.
    const RunClock clock{start, writer.threaded()};
    std::vector<std::uint8_t> chunk(kStreamChunk);
    std::uint64_t consumed = 0;
    for (;;) {
        bool read_failed = false;
        const std::size_t got = read_block(input, chunk.data(), chunk.size(), read_failed);
        if (read_failed) {
            const int saved = errno;
            writer.finish();
            errno = saved;
            return RunOutcome::InputFailed;
        }
        if (got == 0) break;
        consumed += got;
        if (qmsh_decompressor_write(decompressor, chunk.data(), got) != QMSH_OK) {
            writer.finish();  // errno as the failed write left it
            return RunOutcome::OutputFailed;
        }
    }
    // Flushed here so that a failed write is known before the report says all went well.
    const bool decoded = qmsh_decompressor_finish(decompressor) != QMSH_ERROR_WRITE_FAILED;
    if (!writer.finish() || !decoded || std::fflush(output) != 0) return RunOutcome::OutputFailed;
    // Blocks reserved past the end go back: the file ends where its bytes do.
    if (out.reserved != 0 && !platform::set_file_size(output, out.written)) return RunOutcome::OutputFailed;
    warn_if_cut_short(qmsh_decompressor_inside_token(decompressor) != 0);
    print_throughput(qmsh_decompressor_output_size(decompressor), consumed, clock);
    return RunOutcome::Completed;
}
