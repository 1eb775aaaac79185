#include "engine/decode_file.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "handover/history_prefault.h"
#include "handover/piece_writer.h"
#include "platform/output_space.h"
#include "quillmarsh/qmsh.h"
#include "streams.h"

namespace {

// How far ahead of the writes the output's blocks are reserved, and in what steps. Reserving
// ahead lets the file system allocate the file in a few large extents instead of block by block
// as the writes arrive.
constexpr std::uint64_t kReserveStep = std::uint64_t{8} << 20;

// A stream that ends inside a token began it within this many bytes of its end.
constexpr std::size_t kLargestToken = QMSH_LARGEST_TOKEN;

struct ReservingOutput {
    std::FILE* file;  // null: the bytes are discarded
    std::uint64_t start = 0;  // where in the file the first byte goes
    std::uint64_t written = 0;
    std::uint64_t reserved = 0;  // bytes from `start` on whose blocks are reserved
    bool reserving = false;      // false once the file system declined, or where it cannot be asked
};

bool drain_to_output_piece(void* context, const std::uint8_t* bytes, std::size_t size) {
    auto& out = *static_cast<ReservingOutput*>(context);
    if (out.file == nullptr) return true;
    if (out.reserving && out.written + size > out.reserved) {
        out.reserving = platform::reserve_file_space(out.file, out.start + out.reserved, kReserveStep);
        if (out.reserving) out.reserved += kReserveStep;
    }
    out.written += size;
    return drain_to_file(out.file, bytes, size);
}

int submit_piece(void* context, const void* bytes, size_t size) {
    return static_cast<PieceWriter*>(context)->submit(static_cast<const std::uint8_t*>(bytes), size) ? 0 : 1;
}

// The stream's last bytes go to the decompressor one at a time, so that the offset of each
// token that begins among them is seen: the one the stream may end inside.
bool feed_tail(qmsh_decompressor* decompressor, const std::uint8_t* tail, std::size_t size, std::uint64_t offset,
               DecodeResult& result) {
    for (std::size_t i = 0; i < size; ++i, ++offset) {
        if (!qmsh_decompressor_inside_token(decompressor)) result.last_token = offset;
        if (qmsh_decompressor_write(decompressor, tail + i, 1) != QMSH_OK) return false;
    }
    return true;
}

}  // namespace

RunOutcome decode_file(std::FILE* input, std::FILE* output, const DecodeWatch& watch, DecodeResult& result) {
    // The pieces go straight to the system in whole: no stream buffer, which the writer thread
    // would otherwise allocate on its first write.
    if (output != nullptr) std::setvbuf(output, nullptr, _IONBF, 0);
    ReservingOutput out{output};
    // Only where the first byte's place is known: the file may already hold bytes before it (a
    // standard output after others' text, or one written in append mode), which must stay.
    out.reserving = output != nullptr && platform::write_position(output, out.start);
    std::unique_ptr<qmsh_decompressor, void (*)(qmsh_decompressor*)> owner(nullptr, qmsh_decompressor_free);
    HistoryPrefault prefault{nullptr};
    // Destroyed first: the thread is done with the history before the history goes.
    PieceWriter writer(drain_to_output_piece, &out, QMSH_DECOMPRESSOR_PIECES_KEPT);
    qmsh_decompressor* decompressor = nullptr;
    if (qmsh_decompressor_create(submit_piece, &writer, &decompressor) != QMSH_OK) return RunOutcome::NoMemory;
    owner.reset(decompressor);
    prefault.decompressor = decompressor;
    writer.start(history_prefault_step, &prefault);
    result.threaded = writer.threaded();
    // The input's last kLargestToken bytes read so far are held back at the front of the buffer.
    std::vector<std::uint8_t> buffer(kLargestToken + kStreamChunk);
    std::size_t held = 0;
    std::uint64_t fed = 0;
    for (;;) {
        bool read_failed = false;
        const std::size_t got = read_block(input, buffer.data() + held, kStreamChunk, read_failed);
        if (read_failed) {
            const int saved = errno;
            writer.finish();
            errno = saved;
            return RunOutcome::InputFailed;
        }
        if (got == 0) break;
        result.consumed += got;
        if (watch.read != nullptr) watch.read(watch.context, result.consumed);
        const std::size_t have = held + got;
        const std::size_t pass = have > kLargestToken ? have - kLargestToken : 0;
        if (qmsh_decompressor_write(decompressor, buffer.data(), pass) != QMSH_OK) {
            writer.finish();  // errno as the failed write left it
            return RunOutcome::OutputFailed;
        }
        fed += pass;
        held = have - pass;
        std::memmove(buffer.data(), buffer.data() + pass, held);
    }
    // Flushed here so that a failed write is known before anyone is told all went well.
    const bool decoded = feed_tail(decompressor, buffer.data(), held, fed, result) &&
                         qmsh_decompressor_finish(decompressor) != QMSH_ERROR_WRITE_FAILED;
    if (!writer.finish() || !decoded || (output != nullptr && std::fflush(output) != 0))
        return RunOutcome::OutputFailed;
    // Blocks reserved past the end go back: the file ends where its bytes do.
    if (out.reserved != 0 && !platform::set_file_size(output, out.start + out.written))
        return RunOutcome::OutputFailed;
    result.produced = qmsh_decompressor_output_size(decompressor);
    result.cut_short = qmsh_decompressor_inside_token(decompressor) != 0;
    return RunOutcome::Completed;
}
