/*
 * Each scan works on a pointer and a length, keeps no state between calls and calls none of the
 * others. Counting and the UTF-8 check take wide steps where they can and go byte by byte for the
 * rest, while the searches for a single byte lean on the C library where it has one.
 */
#include "search/text_scan.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qmshgrep {

std::size_t count_newlines(const std::uint8_t* text, std::size_t size) {
    std::size_t count = 0;
    std::size_t at = 0;
#if defined(__SSE2__)
    const __m128i newline = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    // Each compare adds 0 or -1 to a byte lane; 255 steps fit in a lane before the lanes are
    // summed (psadbw) into the count.
    constexpr std::size_t kStepsPerSum = 255;
    // With 5000 bytes the first round takes 255 steps (4080 bytes), the second 57 (912), and the
    // last 8 bytes are left to the byte loop.
    while (size - at >= 16) {
        const std::size_t steps = std::min<std::size_t>((size - at) / 16, kStepsPerSum);
        __m128i lanes = _mm_setzero_si128();
        for (std::size_t i = 0; i < steps; ++i, at += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(bytes, newline));
        }
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
    }
#endif
    for (; at < size; ++at) count += text[at] == '\n';
    return count;
}

const std::uint8_t* first_newline(const std::uint8_t* text, std::size_t size) {
    return static_cast<const std::uint8_t*>(std::memchr(text, '\n', size));
}

const std::uint8_t* last_newline(const std::uint8_t* text, std::size_t size) {
#if defined(__GLIBC__)
    return static_cast<const std::uint8_t*>(memrchr(text, '\n', size));
#else
    // `at` stays one past the byte looked at, so the unsigned counter ends at 0 without wrapping.
    for (std::size_t at = size; at > 0; --at)
        if (text[at - 1] == '\n') return text + at - 1;
    return nullptr;
#endif
}

bool has_zero_byte(const std::uint8_t* text, std::size_t size) { return std::memchr(text, 0, size) != nullptr; }

bool valid_utf8(const std::uint8_t* text, std::size_t size) {
    std::size_t at = 0;
    while (at < size) {
        // Eight ASCII bytes at a time.
        if (size - at >= 8) {
            std::uint64_t word;
            std::memcpy(&word, text + at, 8);
            // The mask tests the top bit of all eight bytes, whatever the byte order. If one is
            // set, the code below takes a single character before a word is tried again.
            if ((word & 0x8080808080808080ull) == 0) {
                at += 8;
                continue;
            }
        }
        const std::uint8_t lead = text[at];
        if (lead < 0x80) {
            ++at;
            continue;
        }
        std::size_t length;
        std::uint8_t low = 0x80;   // the second byte's range, narrowed where the first byte
        std::uint8_t high = 0xBF;  // would otherwise allow overlong forms or surrogates
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            // E0 9F BF would spell U+07FF, which fits in two bytes, and ED A0 80 the surrogate
            // U+D800.
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        // Must come before the reads below: E2 82 at the end of the text has 2 bytes of 3 and
        // fails here.
        if (size - at < length) return false;
        if (text[at + 1] < low || text[at + 1] > high) return false;
        for (std::size_t i = 2; i < length; ++i)
            if ((text[at + i] & 0xC0) != 0x80) return false;
        at += length;
    }
    return true;
}

}  // namespace qmshgrep
