// The one decoder core of both decoding modes.
//
// read_tokens applies the reading rules to a slice of input and hands each token's output to a
// Window, which decides where decoded bytes live (a history ring drained to a file, or one
// linear text buffer). The state carries a token that a slice boundary cut into the next slice,
// so any split of the input into slices decodes to the same bytes as the whole input at once.
//
// A Window provides:
//   void literals(const std::uint8_t* bytes, std::uint32_t count);  // count 1..64
//   void match(std::uint32_t distance, std::uint32_t length);       // distance 1..2^24, length 1..64
#pragma once

#include <algorithm>
#include <cstdint>

#include "codec/tokens.h"

namespace qmsh {

struct ReaderState {
    enum class Expect : std::uint8_t { Header, LiteralBytes, DistanceBytes };
    Expect expect = Expect::Header;
    std::uint32_t literal_left = 0;
    std::uint32_t match_length = 0;
    std::uint32_t distance_bytes_left = 0;
    std::uint32_t accumulator = 0;

    // True when the input seen so far ends inside a token.
    bool inside_token() const { return expect != Expect::Header; }
};

namespace detail {

inline void begin_token(ReaderState& state, std::uint8_t header) {
    switch (header & kFormMask) {
    case kLiteralForm:
        state.expect = ReaderState::Expect::LiteralBytes;
        state.literal_left = header + 1u;
        return;
    case kShortMatchForm:
        state.match_length = (header >> 3) - 4u;
        state.accumulator = header & 7u;
        state.distance_bytes_left = 1;
        break;
    case kMatch16Form:
        state.match_length = (header & 0x3Fu) + 1;
        state.accumulator = 0;
        state.distance_bytes_left = 2;
        break;
    default:
        state.match_length = (header & 0x3Fu) + 1;
        state.accumulator = 0;
        state.distance_bytes_left = 3;
        break;
    }
    state.expect = ReaderState::Expect::DistanceBytes;
}

// Feeds the bytes of the token in progress; returns where the slice goes on.
template <class Window>
const std::uint8_t* continue_token(ReaderState& state, Window& window, const std::uint8_t* in,
                                   const std::uint8_t* end) {
    if (state.expect == ReaderState::Expect::LiteralBytes) {
        // Literal bytes that arrive are output even when the run is cut short.
        const auto count = static_cast<std::uint32_t>(
            std::min<std::ptrdiff_t>(end - in, state.literal_left));
        if (count != 0) window.literals(in, count);
        state.literal_left -= count;
        if (state.literal_left == 0) state.expect = ReaderState::Expect::Header;
        return in + count;
    }
    while (in < end && state.distance_bytes_left != 0) {
        state.accumulator = (state.accumulator << 8) | *in++;
        --state.distance_bytes_left;
    }
    if (state.distance_bytes_left == 0) {
        window.match(state.accumulator + 1, state.match_length);
        state.expect = ReaderState::Expect::Header;
    }
    return in;
}

}  // namespace detail

template <class Window>
void read_tokens(ReaderState& state, Window& window, const std::uint8_t* in,
                 const std::uint8_t* end) {
    if (state.inside_token()) in = detail::continue_token(state, window, in, end);

    // Fast loop: while a whole token of the largest size fits, no token can be cut short.
    while (end - in >= kMaxTokenSize) {
        const std::uint8_t header = *in++;
        if (header < kShortMatchForm) {
            const std::uint32_t count = header + 1u;
            window.literals(in, count);
            in += count;
        } else if (header < kMatch16Form) {
            window.match((((header & 7u) << 8) | in[0]) + 1, (header >> 3) - 4u);
            in += 1;
        } else if (header < kMatch24Form) {
            window.match(((std::uint32_t{in[0]} << 8) | in[1]) + 1, (header & 0x3Fu) + 1);
            in += 2;
        } else {
            window.match(((std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2]) + 1,
                         (header & 0x3Fu) + 1);
            in += 3;
        }
    }
    // The last bytes of the slice, where a token may continue into the next one.
    while (in < end) {
        if (!state.inside_token()) detail::begin_token(state, *in++);
        in = detail::continue_token(state, window, in, end);
    }
}

}  // namespace qmsh
