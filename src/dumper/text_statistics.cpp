#include "dumper/text_statistics.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint64_t kEveryByte = 0x0101010101010101u;
constexpr std::uint64_t kLow7Bits = 0x7F7F7F7F7F7F7F7Fu;

std::uint64_t load_word(const std::uint8_t* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Bit 7 of a byte of the result is set exactly where that byte of the word is a line feed; all
// other bits are clear. Adding 0x7F to the low seven bits carries into bit 7 for every nonzero
// byte, so no borrow crosses from one byte into the next.
std::uint64_t line_feed_mask(std::uint64_t word) {
    const std::uint64_t diff = word ^ (kEveryByte * kLineFeed);
    return ~(((diff & kLow7Bits) + kLow7Bits) | diff | kLow7Bits);
}

// Both targets are little-endian: the first byte in memory is the word's lowest byte.
static_assert(std::endian::native == std::endian::little);

// Index, in memory order, of the first line feed that a nonzero mask marks.
int first_marked_byte(std::uint64_t mask) { return std::countr_zero(mask) / 8; }

// Sums the eight byte lanes of a word of counters, each lane at most 255.
std::uint64_t sum_of_lanes(std::uint64_t lanes) {
    const std::uint64_t pairs = (lanes & 0x00FF00FF00FF00FFu) + ((lanes >> 8) & 0x00FF00FF00FF00FFu);
    return (pairs * 0x0001000100010001u) >> 48;
}

// One bit per byte of the 64 bytes at `block`, set where the byte is a line feed. SSE2 is part of
// every x86-64 processor; elsewhere the word trick serves.
std::uint64_t line_feeds_of_block(const std::uint8_t* block) {
#if defined(__SSE2__)
    const __m128i line_feed = _mm_set1_epi8(static_cast<char>(kLineFeed));
    std::uint64_t mask = 0;
    for (int i = 0; i < 4; ++i) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
        const auto bits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, line_feed)));
        mask |= std::uint64_t{bits} << (16 * i);
    }
    return mask;
#else
    std::uint64_t mask = 0;
    for (int i = 0; i < 8; ++i) {
        // Gathers bit 7 of each byte of the word's marks into eight adjacent bits.
        const std::uint64_t marks = line_feed_mask(load_word(block + 8 * i)) >> 7;
        mask |= ((marks * 0x0102040810204080u) >> 56) << (8 * i);
    }
    return mask;
#endif
}

}  // namespace

void LineCounter::add(const std::uint8_t* text, std::size_t from, std::size_t to) {
    auto end_line_at = [&](std::size_t line_feed) {
        ++stats_.lines;
        stats_.longest = std::max<std::uint64_t>(stats_.longest, line_feed - line_start_);
        line_start_ = line_feed + 1;
    };
    std::size_t at = from;
    for (; at + 64 <= to; at += 64) {
        for (std::uint64_t mask = line_feeds_of_block(text + at); mask != 0; mask &= mask - 1)
            end_line_at(at + static_cast<std::size_t>(std::countr_zero(mask)));
    }
    for (; at + 8 <= to; at += 8) {
        for (std::uint64_t mask = line_feed_mask(load_word(text + at)); mask != 0; mask &= mask - 1)
            end_line_at(at + first_marked_byte(mask));
    }
    for (; at < to; ++at)
        if (text[at] == kLineFeed) end_line_at(at);
}

LineStatistics line_statistics(const std::uint8_t* text, std::size_t length) {
    LineCounter counter;
    counter.add(text, 0, length);
    return counter.statistics();
}

std::uint64_t count_line_feeds(const std::uint8_t* text, std::size_t length) {
    // Per-byte counters, one per lane, summed before any lane can pass 255.
    constexpr std::size_t kWordsPerRound = 255;
    std::uint64_t count = 0;
    std::size_t at = 0;
    while (length - at >= 8) {
        const std::size_t words = std::min(kWordsPerRound, (length - at) / 8);
        std::uint64_t lanes = 0;
        for (std::size_t w = 0; w < words; ++w, at += 8) lanes += line_feed_mask(load_word(text + at)) >> 7;
        count += sum_of_lanes(lanes);
    }
    for (; at < length; ++at) count += text[at] == kLineFeed;
    return count;
}
