/*
 * Searches a buffer for one literal by testing two of its positions at many starts at once and
 * comparing the whole literal only where both agree. The constructor picks the two positions by
 * estimated rarity and settles which loop will run. find turns its arguments into an inclusive
 * range of starts at which the whole literal fits, and the loops rely on that range for their
 * unchecked reads. Each vector loop takes full blocks and hands the remaining starts to the next
 * narrower loop, ending in the scalar one.
 */
#include "pattern/literal_search.h"

#include <cstring>
#include <utility>

#if defined(__x86_64__) || defined(_M_X64)
// Gates the intrinsics, the processor check and both vector loops; without it scan_ keeps its
// Portable default.
#define QMSHGREP_X86_64 1
#include <immintrin.h>
#endif

namespace qmshgrep {

// Independent of the locale, and bytes from 0x80 up pass unchanged, so UTF-8 sequences are not
// disturbed.
std::uint8_t ascii_lower(std::uint8_t byte) {
    return byte >= 'A' && byte <= 'Z' ? static_cast<std::uint8_t>(byte + ('a' - 'A')) : byte;
}

static std::uint8_t ascii_upper(std::uint8_t byte) {
    return byte >= 'a' && byte <= 'z' ? static_cast<std::uint8_t>(byte - ('a' - 'A')) : byte;
}

// How often a byte occurs in English prose and source code, on a rough scale: the search probes
// for the bytes that score lowest.
static int byte_frequency(std::uint8_t byte) {
    // Lower-case letters from the most to the least common in English.
    static constexpr char kLetters[] = "etaoinsrhldcumfpgwybvkxjqz";
    if (byte == ' ') return 1000;
    // Runs from 600 for 'e' down to 100 for 'z'; the capitals below get an eighth of that, 75 for
    // 'E' and 12 for 'Z'.
    if (byte >= 'a' && byte <= 'z') return 600 - 20 * static_cast<int>(std::strchr(kLetters, byte) - kLetters);
    if (byte >= 'A' && byte <= 'Z') return (600 - 20 * static_cast<int>(std::strchr(kLetters, byte + 32) - kLetters)) / 8;
    if (byte == '\n' || byte == '\t') return 200;
    if (byte >= '0' && byte <= '9') return 60;
    // strchr also finds the terminator, so without the test for zero a NUL byte would score as
    // punctuation.
    if (std::strchr(".,_-()/;:=*\"'>", byte) != nullptr && byte != 0) return 50;
    if (byte < 0x80 && byte >= 0x20) return 20;
    return 5;
}

// The frequency of a position in the literal: both cases count when they may stand there.
static int position_frequency(std::uint8_t byte, bool fold) {
    // A byte with no other case is counted once. A folded 'e' scores 600 + 75 = 675, so folding
    // makes letters less attractive as probes.
    if (!fold || ascii_upper(byte) == byte) return byte_frequency(byte);
    return byte_frequency(byte) + byte_frequency(ascii_upper(byte));
}

LiteralSearch::LiteralSearch(std::string literal, bool fold_ascii, LiteralScan scan)
    : literal_(std::move(literal)), fold_(fold_ascii) {
    if (fold_) {
        for (char& c : literal_) c = static_cast<char>(ascii_lower(static_cast<std::uint8_t>(c)));
    }
    const std::size_t n = literal_.size();
    auto byte_at = [&](std::size_t i) { return static_cast<std::uint8_t>(literal_[i]); };
    if (n > 0) {
        // The rarest position, then the rarest other one (a different byte where there is one,
        // since two probes of the same byte are no more selective than one).
        first_offset_ = 0;
        // The strict comparison keeps the earliest position on a tie.
        for (std::size_t i = 1; i < n; ++i) {
            if (position_frequency(byte_at(i), fold_) < position_frequency(byte_at(first_offset_), fold_)) first_offset_ = i;
        }
        // A one-byte literal has no other position, so both probes stay on the same byte.
        second_offset_ = first_offset_;
        int best = 1 << 30;
        for (std::size_t i = 0; i < n; ++i) {
            if (i == first_offset_) continue;
            int score = position_frequency(byte_at(i), fold_);
            // The penalty exceeds any real score, so a repeated byte is chosen only when the
            // literal holds no other, as in "aaa".
            if (byte_at(i) == byte_at(first_offset_)) score += 100000;
            if (score < best) {
                best = score;
                second_offset_ = i;
            }
        }
        // Keeps first_offset_ at or below second_offset_. For "the" the scores are 580, 440 and
        // 600, so the picks are offset 1, then 0, stored as 0 and 1.
        if (second_offset_ < first_offset_) std::swap(first_offset_, second_offset_);
        auto cases = [&](std::size_t i, std::uint8_t* out) {
            out[0] = byte_at(i);
            // Without folding the byte is stored twice, which lets the loops compare against two
            // values without a branch on fold_.
            out[1] = fold_ ? ascii_upper(byte_at(i)) : byte_at(i);
        };
        cases(first_offset_, first_bytes_);
        cases(second_offset_, second_bytes_);
    }
#if QMSHGREP_X86_64
    // SSE2 is part of every x86-64 processor; AVX2 is asked of this one.
    const bool has_avx2 = __builtin_cpu_supports("avx2");
    if (scan == LiteralScan::Widest) scan = has_avx2 ? LiteralScan::Avx2 : LiteralScan::Sse2;
    // An explicit request for AVX2 is lowered too, since its instructions would fault on a
    // processor that lacks them.
    if (scan == LiteralScan::Avx2 && !has_avx2) scan = LiteralScan::Sse2;
    scan_ = scan;
#else
    (void)scan;
#endif
}

bool LiteralSearch::matches_at(const std::uint8_t* at) const {
    const std::size_t n = literal_.size();
    // Reads size() bytes from `at` with no bounds check, so callers must pass a start where the
    // literal fits.
    if (!fold_) return std::memcmp(at, literal_.data(), n) == 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Only the text is lowered here; the constructor has already lowered the literal.
        if (ascii_lower(at[i]) != static_cast<std::uint8_t>(literal_[i])) return false;
    }
    return true;
}

std::size_t LiteralSearch::find(const std::uint8_t* text, std::size_t size, std::size_t from, std::size_t stop) const {
    const std::size_t n = literal_.size();
    // Testing n > size first keeps size - n from wrapping. Past this line stop - 1 cannot wrap
    // either, and `last` is never below `from`.
    if (n > size || from > size - n || stop <= from) return npos;
    // With size 10, a literal of 3 bytes and stop 11, the last start is min(10, 7) = 7.
    const std::size_t last = std::min(stop - 1, size - n);
    // An empty literal matches at once, even at from == size, where a probe would read past the
    // buffer.
    if (n == 0) return from;
#if QMSHGREP_X86_64
    if (scan_ == LiteralScan::Avx2) return find_avx2(text, from, last);
    if (scan_ == LiteralScan::Sse2) return find_sse2(text, from, last);
#endif
    return find_scalar(text, from, last);
}

// Starts in [from, last], every one of them with the whole literal inside the buffer.
std::size_t LiteralSearch::find_scalar(const std::uint8_t* text, std::size_t from, std::size_t last) const {
    for (std::size_t p = from; p <= last; ++p) {
        const std::uint8_t a = text[p + first_offset_];
        const std::uint8_t b = text[p + second_offset_];
        if ((a == first_bytes_[0] || a == first_bytes_[1]) && (b == second_bytes_[0] || b == second_bytes_[1]) &&
            matches_at(text + p)) {
            return p;
        }
    }
    return npos;
}

#if QMSHGREP_X86_64

std::size_t LiteralSearch::find_sse2(const std::uint8_t* text, std::size_t from, std::size_t last) const {
    const __m128i a0 = _mm_set1_epi8(static_cast<char>(first_bytes_[0]));
    const __m128i a1 = _mm_set1_epi8(static_cast<char>(first_bytes_[1]));
    const __m128i b0 = _mm_set1_epi8(static_cast<char>(second_bytes_[0]));
    const __m128i b1 = _mm_set1_epi8(static_cast<char>(second_bytes_[1]));
    const std::uint8_t* first = text + first_offset_;
    const std::uint8_t* second = text + second_offset_;
    // Bit i of the result is set when both probes agree for the start p + i.
    auto block = [&](std::size_t p) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + p));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(second + p));
        const __m128i hx = _mm_or_si128(_mm_cmpeq_epi8(x, a0), _mm_cmpeq_epi8(x, a1));
        const __m128i hy = _mm_or_si128(_mm_cmpeq_epi8(y, b0), _mm_cmpeq_epi8(y, b1));
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(hx, hy)));
    };
    std::size_t p = from;
    // Requires all 32 starts to lie within `last`, which keeps the loads inside the buffer and
    // rules out hits past the range. p <= last comes first because the unsigned difference would
    // wrap once p has passed it.
    while (p <= last && last - p >= 31) {
        std::uint32_t mask = block(p) | (block(p + 16) << 16);
        while (mask != 0) {
            // The lowest set bit is the earliest start, so the first full match is the leftmost. A
            // mask of binary 1010 tries p + 1, then p + 3.
            const std::size_t at = p + static_cast<std::size_t>(__builtin_ctz(mask));
            if (matches_at(text + at)) return at;
            mask &= mask - 1;
        }
        p += 32;
    }
    if (p > last) return npos;
    // At most 31 starts are left, too few for a full block.
    return find_scalar(text, p, last);
}

// Where the pair stands among the 32 starts at `p`. (A lambda would not take the function's
// target, so the block is a function of its own.)
__attribute__((target("avx2"))) static inline std::uint32_t avx2_pair_block(const std::uint8_t* first,
                                                                            const std::uint8_t* second,
                                                                            const std::uint8_t* bytes) {
    // `bytes` holds the two values for the first probe, then the two for the second.
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first));
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(second));
    const __m256i hx = _mm256_or_si256(_mm256_cmpeq_epi8(x, _mm256_set1_epi8(static_cast<char>(bytes[0]))),
                                       _mm256_cmpeq_epi8(x, _mm256_set1_epi8(static_cast<char>(bytes[1]))));
    const __m256i hy = _mm256_or_si256(_mm256_cmpeq_epi8(y, _mm256_set1_epi8(static_cast<char>(bytes[2]))),
                                       _mm256_cmpeq_epi8(y, _mm256_set1_epi8(static_cast<char>(bytes[3]))));
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(hx, hy)));
}

// Must run only where the constructor confirmed AVX2. The target attribute enables those
// instructions for this function alone, so the rest of the file does not depend on them.
__attribute__((target("avx2"))) std::size_t LiteralSearch::find_avx2(const std::uint8_t* text, std::size_t from,
                                                                    std::size_t last) const {
    const std::uint8_t bytes[4] = {first_bytes_[0], first_bytes_[1], second_bytes_[0], second_bytes_[1]};
    const std::uint8_t* first = text + first_offset_;
    const std::uint8_t* second = text + second_offset_;
    std::size_t p = from;
    while (p <= last && last - p >= 63) {
        // Held in 64 bits because the upper half is shifted by 32 below, which a 32-bit value does
        // not allow.
        const std::uint64_t mask_low = avx2_pair_block(first + p, second + p, bytes);
        const std::uint64_t mask_high = avx2_pair_block(first + p + 32, second + p + 32, bytes);
        std::uint64_t mask = mask_low | (mask_high << 32);
        while (mask != 0) {
            const std::size_t at = p + static_cast<std::size_t>(__builtin_ctzll(mask));
            if (matches_at(text + at)) return at;
            mask &= mask - 1;
        }
        p += 64;
    }
    if (p > last) return npos;
    // Up to 63 starts remain: the SSE2 loop takes one block of 32 if it fits and passes the rest
    // to the scalar loop.
    return find_sse2(text, p, last);
}

#endif

}  // namespace qmshgrep
