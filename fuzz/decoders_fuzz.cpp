// Any bytes are a QMSH stream: the streaming decoder's path (history ring, drained in pieces)
// and the in-memory decoder's path (one growing buffer) must decode them to the same bytes and
// agree on whether the input ends inside a token. The input is cut into slices at places taken
// from the input itself, since a token split across reads must decode as a whole one.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "codec/output_windows.h"
#include "codec/token_reader.h"
#include "guarded_input.h"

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

    auto* text = static_cast<std::uint8_t*>(std::calloc(16, 1));
    qmsh::LinearWindow linear(text, 16);
    qmsh::ReaderState linear_state;
    decode_in_slices(linear_state, linear, input.begin(), size, size + 1);

    const bool same = std::equal(streamed.begin(), streamed.end(), linear.data(), linear.data() + linear.size()) &&
                      ring_state.inside_token() == linear_state.inside_token();
    std::free(linear.data());
    std::memset(ring.data(), 0, std::min<std::size_t>(streamed.size() + qmsh::kWildOverrun, ring.size()));
    if (!same) std::abort();
    return 0;
}
