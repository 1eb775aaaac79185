// Fixed-size copies for the decoder's fast loop.
//
// A token produces at most 64 bytes, and the fast loop copies them in whole 8- or 16-byte moves
// that may run past the token's end: every copy below writes at most kWildOverrun bytes from its
// destination, whatever its length. The windows keep that much room behind their cursor, and the
// bytes written past a token's end are overwritten by the tokens that follow. The moves are
// fixed-size memcpy calls, which the compiler turns into single unaligned loads and stores.
#pragma once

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
// memory (a ring's older turn). Reads and writes 32 or 64 bytes; each 16-byte move reads only
// bytes that earlier moves have finished.
inline void wild_copy_apart(std::uint8_t* dst, const std::uint8_t* src, std::uint32_t length) {
    detail::move16(dst, src);
    detail::move16(dst + 16, src + 16);
    if (length > 32) {
        detail::move16(dst + 32, src + 32);
        detail::move16(dst + 48, src + 48);
    }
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

}  // namespace qmsh
