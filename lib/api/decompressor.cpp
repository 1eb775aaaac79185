// The decompressor handle and the one-shot decoding calls, all on the one decoder core.
#include <algorithm>
#include <new>
#include <utility>

#include "codec/output_windows.h"
#include "codec/token_reader.h"
#include "codec/token_shapes.h"
#include "codec/tokens.h"
#include "quillmarsh/qmsh.h"
#include "system/memory.h"

namespace qmsh {
namespace {

// The history ring starts on a large page, so that whole large pages can back it: that cuts its
// page faults about forty-fold.
system::ZeroedArray<std::uint8_t> ring_memory() {
    system::ZeroedArray<std::uint8_t> ring;
    if (ring.allocate(RingWindow::kBufferSize, system::kLargePage)) ring.prefer_large_pages();
    return ring;
}

// A byte of the ring is next written when the output, and the wild copies reaching past it, have
// gone one ring length further. Until the piece after the kept ones has been handed over, the
// output goes at most that many pieces (each up to the drain threshold and a token) and the next
// one past a piece's start, which is well inside the ring.
static_assert((QMSH_DECOMPRESSOR_PIECES_KEPT + 2) * (RingWindow::kDrainThreshold + kMaxTokenSize) +
                  kWildOverrun <
              RingWindow::kLength);

// The step in which the history is faulted in ahead of the decoder: one large page.
constexpr std::size_t kPrefaultStep = system::kLargePage;

}  // namespace
}  // namespace qmsh

struct qmsh_decompressor {
    qmsh_decompressor(qmsh::system::ZeroedArray<std::uint8_t> memory, qmsh_write_function write, void* context)
        : ring_memory(std::move(memory)), write(write), context(context), window(ring(), drain, this) {}
    qmsh_decompressor(const qmsh_decompressor&) = delete;
    qmsh_decompressor& operator=(const qmsh_decompressor&) = delete;

    static bool drain(void* self, const std::uint8_t* bytes, std::size_t size) {
        auto* decompressor = static_cast<qmsh_decompressor*>(self);
        return decompressor->write(decompressor->context, bytes, size) == 0;
    }

    std::uint8_t* ring() const { return ring_memory.get(); }
    // Finished, or failed: by a write function or by a match before the place entered.
    bool stopped() const { return finished || window.failed() || window.refused(); }
    void restart(bool entered) {
        state = qmsh::ReaderState{};
        window.restart(entered);
        finished = false;
    }

    qmsh::system::ZeroedArray<std::uint8_t> ring_memory;
    qmsh_write_function write;
    void* context;
    qmsh::RingWindow window;
    qmsh::ReaderState state;
    bool finished = false;
};

qmsh_status qmsh_decompressor_create(qmsh_write_function write, void* context, qmsh_decompressor** decompressor) {
    if (decompressor == nullptr || write == nullptr) return QMSH_ERROR_NULL_POINTER;
    // Zero-filled, which costs nothing for memory this large (the system hands out zeroed pages as
    // they are first touched): a wild copy may read bytes past those the stream has written.
    qmsh::system::ZeroedArray<std::uint8_t> ring = qmsh::ring_memory();
    *decompressor = ring.get() == nullptr ? nullptr : new (std::nothrow) qmsh_decompressor(std::move(ring), write, context);
    return *decompressor == nullptr ? QMSH_ERROR_OUT_OF_MEMORY : QMSH_OK;
}

qmsh_status qmsh_decompressor_write(qmsh_decompressor* decompressor, const void* input, size_t size) {
    if (decompressor == nullptr || (input == nullptr && size != 0)) return QMSH_ERROR_NULL_POINTER;
    if (decompressor->stopped()) return QMSH_ERROR_BAD_STATE;
    const auto* bytes = static_cast<const std::uint8_t*>(input);
    qmsh::read_tokens(decompressor->state, decompressor->window, bytes, bytes + size);
    if (decompressor->window.refused()) return QMSH_ERROR_REACHES_BEFORE_ENTRY;
    return decompressor->window.failed() ? QMSH_ERROR_WRITE_FAILED : QMSH_OK;
}

qmsh_status qmsh_decompressor_finish(qmsh_decompressor* decompressor) {
    if (decompressor == nullptr) return QMSH_ERROR_NULL_POINTER;
    if (decompressor->stopped()) return QMSH_ERROR_BAD_STATE;
    decompressor->finished = true;
    if (!decompressor->window.drain()) return QMSH_ERROR_WRITE_FAILED;
    return decompressor->state.inside_token() ? QMSH_ERROR_TRUNCATED_INPUT : QMSH_OK;
}

qmsh_status qmsh_decompressor_reset(qmsh_decompressor* decompressor) {
    if (decompressor == nullptr) return QMSH_ERROR_NULL_POINTER;
    decompressor->restart(false);
    return QMSH_OK;
}

qmsh_status qmsh_decompressor_enter(qmsh_decompressor* decompressor) {
    if (decompressor == nullptr) return QMSH_ERROR_NULL_POINTER;
    decompressor->restart(true);
    return QMSH_OK;
}

int qmsh_decompressor_inside_token(const qmsh_decompressor* decompressor) {
    return decompressor != nullptr && decompressor->state.inside_token();
}

uint64_t qmsh_decompressor_output_size(const qmsh_decompressor* decompressor) {
    return decompressor == nullptr ? 0 : decompressor->window.produced();
}

size_t qmsh_decompressor_prefault(const qmsh_decompressor* decompressor, size_t offset) {
    if (decompressor == nullptr || offset >= qmsh::RingWindow::kBufferSize) return 0;
    const std::size_t size = std::min(qmsh::kPrefaultStep, qmsh::RingWindow::kBufferSize - offset);
    if (!qmsh::system::populate_pages(decompressor->ring() + offset, size)) return 0;
    return offset + size < qmsh::RingWindow::kBufferSize ? offset + size : 0;
}

void qmsh_decompressor_free(qmsh_decompressor* decompressor) { delete decompressor; }

namespace qmsh {
namespace {

// The output length of a stream, by its token headers alone: a literal run gives the bytes of it
// that arrived, a match its length once all its distance bytes have.
struct ScannedSize {
    std::uint64_t size = 0;
    bool inside_token = false;
};

ScannedSize scan_size(const std::uint8_t* in, const std::uint8_t* end) {
    ScannedSize scanned;
    // While the largest token fits, every token is whole.
    while (end - in >= kMaxTokenSize) {
        const TokenShape& shape = kTokenShapes.of[*in];
        scanned.size += shape.length;
        in += shape.size;
    }
    while (in < end) {
        const TokenShape& shape = kTokenShapes.of[*in];
        const std::ptrdiff_t left = end - in;
        if (shape.size > left) {
            if (*in < kShortMatchForm) scanned.size += static_cast<std::uint64_t>(left - 1);
            scanned.inside_token = true;
            break;
        }
        scanned.size += shape.length;
        in += shape.size;
    }
    return scanned;
}

}  // namespace
}  // namespace qmsh

qmsh_status qmsh_decompressed_size(const void* input, size_t input_size, uint64_t* size) {
    if ((input == nullptr && input_size != 0) || size == nullptr) return QMSH_ERROR_NULL_POINTER;
    const auto* bytes = static_cast<const std::uint8_t*>(input);
    const qmsh::ScannedSize scanned = qmsh::scan_size(bytes, bytes + input_size);
    *size = scanned.size;
    return scanned.inside_token ? QMSH_ERROR_TRUNCATED_INPUT : QMSH_OK;
}

qmsh_status qmsh_decompress(const void* input, size_t input_size, void* output, size_t output_capacity,
                            size_t* output_size) {
    if ((input == nullptr && input_size != 0) || (output == nullptr && output_capacity != 0) ||
        output_size == nullptr)
        return QMSH_ERROR_NULL_POINTER;
    const auto* bytes = static_cast<const std::uint8_t*>(input);
    qmsh::ReaderState state;
    qmsh::LinearWindow window(static_cast<std::uint8_t*>(output), output_capacity);
    qmsh::read_tokens(state, window, bytes, bytes + input_size);
    *output_size = window.size();
    if (window.full()) return QMSH_ERROR_OUTPUT_TOO_SMALL;
    return state.inside_token() ? QMSH_ERROR_TRUNCATED_INPUT : QMSH_OK;
}

struct qmsh_linear_decompressor {
    qmsh::ReaderState state;
    std::size_t produced = 0;
};

qmsh_status qmsh_linear_decompressor_create(qmsh_linear_decompressor** decompressor) {
    if (decompressor == nullptr) return QMSH_ERROR_NULL_POINTER;
    *decompressor = new (std::nothrow) qmsh_linear_decompressor;
    return *decompressor == nullptr ? QMSH_ERROR_OUT_OF_MEMORY : QMSH_OK;
}

qmsh_status qmsh_linear_decompressor_write(qmsh_linear_decompressor* decompressor, const void* input,
                                           size_t input_size, size_t* input_consumed, void* output,
                                           size_t output_capacity, size_t* output_size) {
    if (decompressor == nullptr || (input == nullptr && input_size != 0) || input_consumed == nullptr ||
        (output == nullptr && output_capacity != 0) || output_size == nullptr)
        return QMSH_ERROR_NULL_POINTER;
    *input_consumed = 0;
    *output_size = decompressor->produced;
    if (output_capacity < decompressor->produced) return QMSH_ERROR_BAD_ARGUMENT;
    const auto* bytes = static_cast<const std::uint8_t*>(input);
    qmsh::LinearWindow window(static_cast<std::uint8_t*>(output), output_capacity, decompressor->produced);
    const std::uint8_t* const stop = qmsh::read_tokens(decompressor->state, window, bytes, bytes + input_size);
    *input_consumed = static_cast<std::size_t>(stop - bytes);
    *output_size = decompressor->produced = window.size();
    return window.full() ? QMSH_ERROR_OUTPUT_TOO_SMALL : QMSH_OK;
}

int qmsh_linear_decompressor_inside_token(const qmsh_linear_decompressor* decompressor) {
    return decompressor != nullptr && decompressor->state.inside_token();
}

void qmsh_linear_decompressor_free(qmsh_linear_decompressor* decompressor) { delete decompressor; }
