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
//   void prefetch(std::uint64_t ahead, std::uint32_t distance);     // a match `ahead` bytes on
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

// How far ahead, in input bytes, the fast loop prefetches match sources.
inline constexpr std::ptrdiff_t kPrefetchSpan = 48;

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
    // A second cursor parses the headers some tokens ahead and asks the window to prefetch their
    // match sources: far matches in a 16 MiB history mostly miss the cache, and their addresses
    // depend only on the token lengths, not on the bytes copied.
    const std::uint8_t* ahead = in;
    std::uint64_t ahead_bytes = 0;  // output between the current token and the one at `ahead`
    while (end - in >= kMaxTokenSize) {
        while (ahead - in < kPrefetchSpan && end - ahead >= kMaxTokenSize) {
            const std::uint8_t h = *ahead;
            std::uint32_t length;
            if (h < kShortMatchForm) {
                length = h + 1u;
                ahead += 1 + length;
            } else {
                std::uint32_t distance;
                if (h < kMatch16Form) {
                    length = (h >> 3) - 4u;
                    distance = (((h & 7u) << 8) | ahead[1]) + 1;
                    ahead += 2;
                } else if (h < kMatch24Form) {
                    length = (h & 0x3Fu) + 1;
                    distance = ((std::uint32_t{ahead[1]} << 8) | ahead[2]) + 1;
                    ahead += 3;
                } else {
                    length = (h & 0x3Fu) + 1;
                    distance = ((std::uint32_t{ahead[1]} << 16) | (std::uint32_t{ahead[2]} << 8) | ahead[3]) + 1;
                    ahead += 4;
                }
                window.prefetch(ahead_bytes, distance);
            }
            ahead_bytes += length;
        }
        const std::uint8_t header = *in++;
        std::uint32_t length;
        if (header < kShortMatchForm) {
            length = header + 1u;
            window.literals(in, length);
            in += length;
        } else if (header < kMatch16Form) {
            length = (header >> 3) - 4u;
            window.match((((header & 7u) << 8) | in[0]) + 1, length);
            in += 1;
        } else if (header < kMatch24Form) {
            length = (header & 0x3Fu) + 1;
            window.match(((std::uint32_t{in[0]} << 8) | in[1]) + 1, length);
            in += 2;
        } else {
            length = (header & 0x3Fu) + 1;
            window.match(((std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2]) + 1, length);
            in += 3;
        }
        ahead_bytes -= length;  // `ahead` never falls behind `in`: both walk the same tokens
    }
    // The last bytes of the slice, where a token may continue into the next one.
    while (in < end) {
        if (!state.inside_token()) detail::begin_token(state, *in++);
        in = detail::continue_token(state, window, in, end);
    }
}

}  // namespace qmsh
