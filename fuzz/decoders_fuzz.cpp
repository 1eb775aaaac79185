// Any bytes are a QMSH stream: the streaming decoder's path (history ring, drained in pieces),
// the linear piecewise call (one caller-owned buffer that grows) and the one-shot call must decode
// them to the same bytes and agree on whether the input ends inside a token; a one-shot buffer
// one byte short is refused, with nothing written past it. The input is cut into slices at places taken
// from the input itself, since a token split across reads must decode as a whole one.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "codec/output_windows.h"
#include "codec/token_reader.h"
#include "guarded_input.h"
#include "quillmarsh/qmsh.h"

namespace {

bool append(void* context, const std::uint8_t* bytes, std::size_t size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    out->insert(out->end(), bytes, bytes + size);
    return true;
}

template <class Window>
void decode_in_slices(qmsh::ReaderState& state, Window& window, const std::uint8_t* data,
                      std::size_t size, std::size_t slice) {
    for (std::size_t at = 0; at < size; at += slice)
        qmsh::read_tokens(state, window, data + at, data + std::min(size, at + slice));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Output is at most 64 bytes per input byte pair, far below one ring turn for fuzz inputs,
    // so the ring is cleared by zeroing only what the run wrote: its output and the wild copies'
    // overrun behind it.
    static std::vector<std::uint8_t> ring(qmsh::RingWindow::kBufferSize, 0);
    const GuardedInput input(data, size);
    const std::size_t slice = size == 0 ? 1 : 1 + data[0] % 97;

    std::vector<std::uint8_t> streamed;
    qmsh::RingWindow ring_window(ring.data(), append, &streamed);
    qmsh::ReaderState ring_state;
    decode_in_slices(ring_state, ring_window, input.begin(), size, slice);
    ring_window.drain();

    // The linear piecewise call in the same slices, into a buffer that starts small and grows
    // by a little whenever a token does not fit.
    qmsh_linear_decompressor* decompressor = nullptr;
    if (qmsh_linear_decompressor_create(&decompressor) != QMSH_OK) std::abort();
    std::vector<std::uint8_t> text(1 + slice % 7);
    std::size_t produced = 0;
    for (std::size_t at = 0; at < size;) {
        const std::size_t piece = std::min(slice, size - at);
        std::size_t used = 0;
        const qmsh_status status = qmsh_linear_decompressor_write(decompressor, input.begin() + at, piece, &used,
                                                                  text.data(), text.size(), &produced);
        at += used;
        if (status == QMSH_ERROR_OUTPUT_TOO_SMALL) {
            text.resize(text.size() + 1 + text.size() / 4);
        } else if (status != QMSH_OK || used != piece) {
            std::abort();
        }
    }
    const bool linear_cut = qmsh_linear_decompressor_inside_token(decompressor) != 0;
    qmsh_linear_decompressor_free(decompressor);

    // The one-shot call, into the exact size and one byte less.
    std::vector<std::uint8_t> one_shot(streamed.size() + 1);
    std::size_t one_shot_size = 0;
    const qmsh_status one_shot_status = qmsh_decompress(input.begin(), size, one_shot.data(), streamed.size(), &one_shot_size);
    const bool one_shot_same = one_shot_size == streamed.size() &&
                               std::equal(streamed.begin(), streamed.end(), one_shot.begin()) &&
                               one_shot_status == (ring_state.inside_token() ? QMSH_ERROR_TRUNCATED_INPUT : QMSH_OK);
    bool short_refused = true;
    if (!streamed.empty()) {
        one_shot.back() = 0x5A;
        short_refused = qmsh_decompress(input.begin(), size, one_shot.data(), streamed.size() - 1, &one_shot_size) ==
                            QMSH_ERROR_OUTPUT_TOO_SMALL &&
                        one_shot_size + 64 > streamed.size() - 1 && one_shot[streamed.size() - 1] == streamed.back() &&
                        one_shot.back() == 0x5A;
    }

    const bool same = produced == streamed.size() && std::equal(streamed.begin(), streamed.end(), text.begin()) &&
                      ring_state.inside_token() == linear_cut && one_shot_same && short_refused;
    std::memset(ring.data(), 0, std::min<std::size_t>(streamed.size() + qmsh::kWildOverrun, ring.size()));
    if (!same) std::abort();
    return 0;
}
