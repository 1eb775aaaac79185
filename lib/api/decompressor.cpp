// The decompressor handle and the one-shot decoding calls, all on the one decoder core.
#include <cstdlib>
#include <new>

#include "codec/output_windows.h"
#include "codec/token_reader.h"
#include "codec/tokens.h"
#include "quillmarsh/qmsh.h"

struct qmsh_decompressor {
    qmsh_decompressor(std::uint8_t* ring_memory, qmsh_write_function write, void* context)
        : ring(ring_memory), write(write), context(context), window(ring_memory, drain, this) {}
    ~qmsh_decompressor() { std::free(ring); }
    qmsh_decompressor(const qmsh_decompressor&) = delete;
    qmsh_decompressor& operator=(const qmsh_decompressor&) = delete;

    static bool drain(void* self, const std::uint8_t* bytes, std::size_t size) {
        auto* decompressor = static_cast<qmsh_decompressor*>(self);
        return decompressor->write(decompressor->context, bytes, size) == 0;
    }

    std::uint8_t* ring;
    qmsh_write_function write;
    void* context;
    qmsh::RingWindow window;
    qmsh::ReaderState state;
    bool finished = false;
};

qmsh_status qmsh_decompressor_create(qmsh_write_function write, void* context, qmsh_decompressor** decompressor) {
    if (decompressor == nullptr || write == nullptr) return QMSH_ERROR_NULL_POINTER;
    // Zero-filled: a copy from before the start of the output reads zero bytes.
    auto* ring = static_cast<std::uint8_t*>(std::calloc(qmsh::kRingSize, 1));
    *decompressor = ring == nullptr ? nullptr : new (std::nothrow) qmsh_decompressor(ring, write, context);
    if (*decompressor == nullptr) {
        std::free(ring);
        return QMSH_ERROR_OUT_OF_MEMORY;
    }
    return QMSH_OK;
}

qmsh_status qmsh_decompressor_write(qmsh_decompressor* decompressor, const void* input, size_t size) {
    if (decompressor == nullptr || (input == nullptr && size != 0)) return QMSH_ERROR_NULL_POINTER;
    if (decompressor->finished || decompressor->window.failed()) return QMSH_ERROR_BAD_STATE;
    const auto* bytes = static_cast<const std::uint8_t*>(input);
    qmsh::read_tokens(decompressor->state, decompressor->window, bytes, bytes + size);
    return decompressor->window.failed() ? QMSH_ERROR_WRITE_FAILED : QMSH_OK;
}

qmsh_status qmsh_decompressor_finish(qmsh_decompressor* decompressor) {
    if (decompressor == nullptr) return QMSH_ERROR_NULL_POINTER;
    if (decompressor->finished || decompressor->window.failed()) return QMSH_ERROR_BAD_STATE;
    decompressor->finished = true;
    if (!decompressor->window.drain()) return QMSH_ERROR_WRITE_FAILED;
    return decompressor->state.inside_token() ? QMSH_ERROR_TRUNCATED_INPUT : QMSH_OK;
}

int qmsh_decompressor_inside_token(const qmsh_decompressor* decompressor) {
    return decompressor != nullptr && decompressor->state.inside_token();
}

uint64_t qmsh_decompressor_output_size(const qmsh_decompressor* decompressor) {
    return decompressor == nullptr ? 0 : decompressor->window.produced();
}

void qmsh_decompressor_free(qmsh_decompressor* decompressor) { delete decompressor; }

namespace {

// What the decoder core produces, without producing it: literal runs by their length, matches by
// theirs. The reading rules are the core's own, so the count is exact for cut streams too.
class CountingWindow {
public:
    void literals(const std::uint8_t*, std::uint32_t count) { size_ += count; }
    void match(std::uint32_t, std::uint32_t length) { size_ += length; }
    void prefetch(std::uint64_t, std::uint32_t) const {}
    std::uint64_t size() const { return size_; }

private:
    std::uint64_t size_ = 0;
};

}  // namespace

qmsh_status qmsh_decompressed_size(const void* input, size_t input_size, uint64_t* size) {
    if ((input == nullptr && input_size != 0) || size == nullptr) return QMSH_ERROR_NULL_POINTER;
    const auto* bytes = static_cast<const std::uint8_t*>(input);
    qmsh::ReaderState state;
    CountingWindow counter;
    qmsh::read_tokens(state, counter, bytes, bytes + input_size);
    *size = counter.size();
    return state.inside_token() ? QMSH_ERROR_TRUNCATED_INPUT : QMSH_OK;
}

qmsh_status qmsh_decompress(const void* input, size_t input_size, void* output, size_t output_capacity,
                            size_t* output_size) {
    if ((input == nullptr && input_size != 0) || (output == nullptr && output_capacity != 0) ||
        output_size == nullptr)
        return QMSH_ERROR_NULL_POINTER;
    *output_size = 0;
    uint64_t size = 0;
    const qmsh_status scanned = qmsh_decompressed_size(input, input_size, &size);
    // Sized first, so that the output never needs to grow and nothing is written past it.
    if (size > output_capacity) return QMSH_ERROR_OUTPUT_TOO_SMALL;
    const auto* bytes = static_cast<const std::uint8_t*>(input);
    qmsh::ReaderState state;
    qmsh::LinearWindow window(static_cast<std::uint8_t*>(output), output_capacity);
    qmsh::read_tokens(state, window, bytes, bytes + input_size);
    *output_size = static_cast<size_t>(window.size());
    return scanned;
}
