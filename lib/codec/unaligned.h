// Words read from byte buffers at any address, and what their byte order means: the one place
// where the codec and the match finder meet the machine's endianness.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace qmsh {

// The eight bytes from `at` as a word of the machine's byte order.
inline std::uint64_t load64(const std::uint8_t* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// The four bytes from `at` as a big-endian number, as the format writes its distances.
inline std::uint32_t load32_big_endian(const std::uint8_t* at) {
    std::uint32_t word;
    std::memcpy(&word, at, sizeof word);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap32(word);
    return word;
}

// The index of the first differing byte of two words loaded by load64, given their xor (not 0).
inline std::int32_t first_difference(std::uint64_t diff) {
    if constexpr (std::endian::native == std::endian::little)
        return std::countr_zero(diff) / 8;
    else
        return std::countl_zero(diff) / 8;
}

}  // namespace qmsh
