// The decoder's copies: fixed-size moves for the fast loop, and the plain copy of a match that
// reaches before the start of the output.
//
// A token produces at most 64 bytes, and the fast loop copies them in whole 8- or 16-byte moves
// that may run past the token's end: every copy below writes at most kWildOverrun bytes from its
// destination, whatever its length. The windows keep that much room behind their cursor, and the
// bytes written past a token's end are overwritten by the tokens that follow. The moves are
// fixed-size memcpy calls, which the compiler turns into single unaligned loads and stores.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qmsh {

// Bytes that a wild copy may write from its destination, past a token of up to 64 bytes.
inline constexpr std::uint32_t kWildOverrun = 64;

namespace detail {

inline void move8(std::uint8_t* dst, const std::uint8_t* src) { std::memcpy(dst, src, 8); }

inline void move16(std::uint8_t* dst, const std::uint8_t* src) {
    std::uint8_t chunk[16];
    std::memcpy(chunk, src, 16);
    std::memcpy(dst, chunk, 16);
}

}  // namespace detail

// Copies 1 to 64 bytes from a source that does not overlap the destination closer than 16 bytes:
// literal bytes in the input, or a match source at least 16 bytes before dst or behind it in
// memory (a ring's older turn). Reads and writes 64 bytes whatever the length: a test of the
// length, which the processor cannot foresee, cost more than the moves it saved (the fast loop
// took 1.07 times as long with one on the text and the tar). Each 16-byte move reads only bytes
// that earlier moves have finished.
inline void wild_copy_apart(std::uint8_t* dst, const std::uint8_t* src) {
    detail::move16(dst, src);
    detail::move16(dst + 16, src + 16);
    detail::move16(dst + 32, src + 32);
    detail::move16(dst + 48, src + 48);
}

// Copies a match of 1 to 64 bytes from `distance` bytes back, 1 <= distance < 16, so that the
// output repeats its last `distance` bytes as a forward byte-by-byte copy would. The first eight
// bytes go one at a time; from then on the source steps back by a whole number of periods to at
// least eight bytes behind the destination, and the rest follows in 8-byte moves.
inline void wild_copy_overlapping(std::uint8_t* dst, std::uint32_t distance, std::uint32_t length) {
    const std::uint8_t* src = dst - distance;
    if (distance >= 8) {
        for (std::uint32_t i = 0; i < length; i += 8) detail::move8(dst + i, src + i);
        return;
    }
    for (int i = 0; i < 8; ++i) dst[i] = src[i];
    if (length <= 8) return;
    // The smallest multiple of the period that is at least 8; dst[0..8) repeats the period, so
    // dst[8 - widened] onwards does too.
    const std::uint32_t widened = distance * ((8 + distance - 1) / distance);
    const std::uint8_t* from = dst - widened;
    for (std::uint32_t i = 8; i < length; i += 8) detail::move8(dst + i, from + i);
}

// How many of the first bytes of a match at output position `position` lie before the start of
// the output.
inline std::uint32_t zeros_before_start(std::uint64_t position, std::uint32_t distance, std::uint32_t length) {
    return distance > position ? static_cast<std::uint32_t>(std::min<std::uint64_t>(length, distance - position)) : 0;
}

// Copies a match of 1 to 64 bytes at `at`, output position `position`, where the output is
// linear from its start: zero bytes for the part of the source before the start, then the
// output's own. Byte by byte and forward, so that an overlapping copy repeats the last `distance`
// bytes. Writes exactly `length` bytes.
inline void copy_with_zeros_before_start(std::uint8_t* at, std::uint64_t position, std::uint32_t distance,
                                         std::uint32_t length) {
    const std::uint32_t zeros = zeros_before_start(position, distance, length);
    for (std::uint32_t i = 0; i < length; ++i) at[i] = i < zeros ? 0 : at[std::ptrdiff_t{i} - std::ptrdiff_t{distance}];
}

}  // namespace qmsh
