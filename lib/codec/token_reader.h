// The one decoder core of both decoding modes.
//
// read_tokens applies the reading rules to a slice of input and hands each token's output to a
// Window, which decides where decoded bytes live (a history ring drained to a file, or one
// linear text buffer). The state carries a token that a slice boundary cut into the next slice,
// so any split of the input into slices decodes to the same bytes as the whole input at once.
//
// A Window provides a careful path, one checked call per token:
//   void literals(const std::uint8_t* bytes, std::uint32_t count);  // count 1..64
//   void match(std::uint32_t distance, std::uint32_t length);       // distance 1..2^24, length 1..64
// and a fast path, over which the reader writes whole tokens straight at the window's cursor:
//   std::uint8_t* cursor();      // where the next decoded byte goes
//   std::uint8_t* fast_end();    // a token may start below this; kWildOverrun bytes from any
//                                // such start are writable
//   const std::uint8_t* fast_source(const std::uint8_t* at, std::uint32_t distance,
//                                   std::uint32_t length);
//                                // a match's contiguous source, with kWildOverrun readable
//                                // bytes, or null when only the careful path can serve it
//   void commit(std::uint8_t* at);  // the decoded bytes end at `at`, below fast_end() + 64
//   void prefetch(const std::uint8_t* at, std::uint32_t distance);
//                                // a match that will write at `at` reads `distance` back
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "codec/tokens.h"
#include "codec/wild_copy.h"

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

// What a header byte says about its token, for the fast loop: the output length, the token's
// size in input bytes, and where its distance lies in the big-endian word of the token's first
// four bytes (a shift and a width). A literal run's width is 0, so its "distance" is 1.
struct TokenShape {
    std::uint8_t length;
    std::uint8_t size;
    std::uint8_t distance_shift;
    std::uint8_t distance_bits;
};

constexpr TokenShape token_shape(std::uint8_t h) {
    if (h < kShortMatchForm) return {static_cast<std::uint8_t>(h + 1), static_cast<std::uint8_t>(h + 2), 0, 0};
    if (h < kMatch16Form) return {static_cast<std::uint8_t>((h >> 3) - 4), 2, 16, 11};
    if (h < kMatch24Form) return {static_cast<std::uint8_t>((h & 0x3F) + 1), 3, 8, 16};
    return {static_cast<std::uint8_t>((h & 0x3F) + 1), 4, 0, 24};
}

struct TokenShapes {
    TokenShape of[256];
    constexpr TokenShapes() : of() {
        for (int h = 0; h < 256; ++h) of[h] = token_shape(static_cast<std::uint8_t>(h));
    }
};
inline constexpr TokenShapes kTokenShapes;

// The distance of the match token at `token` (1 for a literal run): four bytes are readable there.
inline std::uint32_t token_distance(const std::uint8_t* token, const TokenShape& shape) {
    std::uint32_t word;
    std::memcpy(&word, token, sizeof word);
    word = __builtin_bswap32(word);  // both targets are little-endian
    const std::uint32_t mask = static_cast<std::uint32_t>((std::uint64_t{1} << shape.distance_bits) - 1);
    return ((word >> shape.distance_shift) & mask) + 1;
}

// Decodes whole tokens at the window's cursor while both the input and the window have room for
// the largest one, and commits them. Returns at the header of the first token not decoded.
template <class Window>
const std::uint8_t* read_fast(Window& window, const std::uint8_t* in, const std::uint8_t* end) {
    std::uint8_t* out = window.cursor();
    std::uint8_t* const out_end = window.fast_end();
    const std::uint8_t* const in_last = end - kMaxTokenSize;  // a token at or below fits whole
    // A second cursor parses the headers some tokens ahead and asks the window to prefetch their
    // match sources: far matches in a 16 MiB history mostly miss the cache, and their addresses
    // depend only on the token lengths, not on the bytes copied. (A literal run prefetches the
    // byte before it, which is at hand anyway.)
    const std::uint8_t* ahead = in;
    std::uint64_t ahead_bytes = 0;  // output between the current token and the one at `ahead`
    while (in <= in_last && out < out_end) {
        while (ahead - in < kPrefetchSpan && ahead <= in_last) {
            const TokenShape& shape = kTokenShapes.of[*ahead];
            window.prefetch(out + ahead_bytes, token_distance(ahead, shape));
            ahead += shape.size;
            ahead_bytes += shape.length;
        }
        const std::uint8_t header = *in;
        const TokenShape& shape = kTokenShapes.of[header];
        const std::uint32_t length = shape.length;
        if (header < kShortMatchForm) {
            wild_copy_literals(out, in + 1, length);
        } else {
            const std::uint32_t distance = token_distance(in, shape);
            const std::uint8_t* source = window.fast_source(out, distance, length);
            if (source == nullptr) break;
            if (distance >= 16 || source > out) {
                wild_copy_apart(out, source, length);
            } else {
                wild_copy_overlapping(out, distance, length);
            }
        }
        in += shape.size;
        out += length;
        ahead_bytes -= length;  // `ahead` never falls behind `in`: both walk the same tokens
    }
    window.commit(out);
    return in;
}

// Decodes the one whole token at `in` through the window's careful path.
template <class Window>
const std::uint8_t* read_careful(Window& window, const std::uint8_t* in) {
    const std::uint8_t header = *in++;
    if (header < kShortMatchForm) {
        window.literals(in, header + 1u);
        return in + header + 1;
    }
    if (header < kMatch16Form) {
        window.match((((header & 7u) << 8) | in[0]) + 1, (header >> 3) - 4u);
        return in + 1;
    }
    if (header < kMatch24Form) {
        window.match(((std::uint32_t{in[0]} << 8) | in[1]) + 1, (header & 0x3Fu) + 1);
        return in + 2;
    }
    window.match(((std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2]) + 1, (header & 0x3Fu) + 1);
    return in + 3;
}

}  // namespace detail

template <class Window>
void read_tokens(ReaderState& state, Window& window, const std::uint8_t* in,
                 const std::uint8_t* end) {
    if (state.inside_token()) in = detail::continue_token(state, window, in, end);

    // While a whole token of the largest size fits, no token can be cut short: the fast path
    // takes what it can, and a token it declines (a source the window cannot hand out whole, or a
    // window without room) goes through the careful path.
    while (end - in >= kMaxTokenSize) {
        in = detail::read_fast(window, in, end);
        if (end - in >= kMaxTokenSize) in = detail::read_careful(window, in);
    }
    // The last bytes of the slice, where a token may continue into the next one.
    while (in < end) {
        if (!state.inside_token()) detail::begin_token(state, *in++);
        in = detail::continue_token(state, window, in, end);
    }
}

}  // namespace qmsh
