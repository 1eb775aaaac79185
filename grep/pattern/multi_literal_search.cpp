/*
 * Finds the leftmost start at which one of several literals stands in a buffer. The constructor
 * gathers each literal's pair of probe bytes, and find turns its half-open range of starts into an
 * inclusive last start before it picks a loop. The vector loops use the probes only to sift out
 * candidates, and any_occurs compares the literals themselves before a start is returned. Starts
 * too near the buffer's end for a full load pass from AVX2 to SSE2 to the scalar loop.
 */
#include "pattern/multi_literal_search.h"

#include <algorithm>

#if defined(__x86_64__) || defined(_M_X64)
#define QMSHGREP_X86_64 1
#include <immintrin.h>
#endif

namespace qmshgrep {

// The list must not be empty, since front() is read here. scan_ is taken from the member, not the
// moved-from parameter, so literals_ must stay declared before scan_.
MultiLiteralSearch::MultiLiteralSearch(std::vector<LiteralSearch> literals)
    : literals_(std::move(literals)), scan_(literals_.front().scan()) {
    shortest_ = literals_.front().size();
    for (const LiteralSearch& literal : literals_) {
        probes_.push_back(literal.probe());
        shortest_ = std::min(shortest_, literal.size());
        farthest_probe_ = std::max(farthest_probe_, literal.probe().second_offset);
        const LiteralSearch::Probe probe = literal.probe();
        // One literal with two differing probe bytes turns folding on for the whole set; while
        // fold_ is false, testing byte 0 of each pair is enough.
        fold_ = fold_ || probe.first_bytes[0] != probe.first_bytes[1] || probe.second_bytes[0] != probe.second_bytes[1];
    }
}

bool MultiLiteralSearch::any_occurs(const std::uint8_t* text, std::size_t size, std::size_t at) const {
    for (const LiteralSearch& literal : literals_) {
        // The length test comes first because a start that suits the shortest literal may be too
        // late for a longer one: with size 10 and at 7, a literal of 4 bytes is passed over.
        if (literal.size() <= size - at && literal.occurs_at(text + at)) return true;
    }
    return false;
}

std::size_t MultiLiteralSearch::find(const std::uint8_t* text, std::size_t size, std::size_t from,
                                     std::size_t stop) const {
    // The order matters: shortest_ > size is ruled out before the subtraction, which would
    // otherwise wrap, and stop <= from also keeps stop - 1 from wrapping at zero.
    if (shortest_ > size || from > size - shortest_ || stop <= from) return LiteralSearch::npos;
    // stop limits where a match starts, not where it ends. With size 100, shortest_ 3 and stop
    // 100, the last start is 97.
    const std::size_t last = std::min(stop - 1, size - shortest_);
#if QMSHGREP_X86_64
    if (scan_ == LiteralScan::Avx2) return find_avx2(text, size, from, last);
    if (scan_ == LiteralScan::Sse2) return find_sse2(text, size, from, last);
#endif
    return find_scalar(text, size, from, last);
}

std::size_t MultiLiteralSearch::find_scalar(const std::uint8_t* text, std::size_t size, std::size_t from,
                                            std::size_t last) const {
    for (std::size_t at = from; at <= last; ++at) {
        if (any_occurs(text, size, at)) return at;
    }
    return LiteralSearch::npos;
}

#if QMSHGREP_X86_64

// The vector loops cover the starts whose probe loads all lie inside the buffer, `wide` bytes of
// starts at a time; the starts after them are left to the narrower loop.
static std::size_t vector_end(std::size_t size, std::size_t farthest_probe, std::size_t last, std::size_t wide) {
    // Zero makes the caller's loop run no rounds, and the test keeps the subtraction below from
    // wrapping.
    if (size < farthest_probe + wide) return 0;
    return std::min(last + 1, size - farthest_probe - wide + 1);
}

std::size_t MultiLiteralSearch::find_sse2(const std::uint8_t* text, std::size_t size, std::size_t from,
                                          std::size_t last) const {
    const std::size_t end = vector_end(size, farthest_probe_, last, 16);
    std::size_t at = from;
    for (; at < end; at += 16) {
        unsigned mask = 0;
        for (const LiteralSearch::Probe& probe : probes_) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at + probe.first_offset));
            const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at + probe.second_offset));
            const __m128i hx = _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(static_cast<char>(probe.first_bytes[0]))),
                                            _mm_cmpeq_epi8(x, _mm_set1_epi8(static_cast<char>(probe.first_bytes[1]))));
            const __m128i hy =
                _mm_or_si128(_mm_cmpeq_epi8(y, _mm_set1_epi8(static_cast<char>(probe.second_bytes[0]))),
                             _mm_cmpeq_epi8(y, _mm_set1_epi8(static_cast<char>(probe.second_bytes[1]))));
            // Both bytes of one literal must stand, but any literal will do, so a set bit does not
            // say which literal it came from.
            mask |= static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(hx, hy)));
        }
        while (mask != 0) {
            // The lowest set bit is the smallest start, which keeps the result leftmost.
            const std::size_t candidate = at + static_cast<std::size_t>(__builtin_ctz(mask));
            // A block may reach past last: with at 16 and last 20 it covers starts 16 to 31. Later
            // bits are larger still, so the search can end.
            if (candidate > last) return LiteralSearch::npos;
            if (any_occurs(text, size, candidate)) return candidate;
            mask &= mask - 1;
        }
    }
    return at > last ? LiteralSearch::npos : find_scalar(text, size, at, last);
}

// Where one of the probe pairs stands among the 32 starts at `at`. Without folding each probe has
// one byte, and half the comparisons go.
template <bool kFold>
__attribute__((target("avx2"))) static inline std::uint32_t avx2_pairs_block(
    const std::vector<LiteralSearch::Probe>& probes, const std::uint8_t* at) {
    std::uint32_t mask = 0;
    for (const LiteralSearch::Probe& probe : probes) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + probe.first_offset));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + probe.second_offset));
        __m256i hx = _mm256_cmpeq_epi8(x, _mm256_set1_epi8(static_cast<char>(probe.first_bytes[0])));
        __m256i hy = _mm256_cmpeq_epi8(y, _mm256_set1_epi8(static_cast<char>(probe.second_bytes[0])));
        if constexpr (kFold) {
            hx = _mm256_or_si256(hx, _mm256_cmpeq_epi8(x, _mm256_set1_epi8(static_cast<char>(probe.first_bytes[1]))));
            hy = _mm256_or_si256(hy, _mm256_cmpeq_epi8(y, _mm256_set1_epi8(static_cast<char>(probe.second_bytes[1]))));
        }
        mask |= static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(hx, hy)));
    }
    return mask;
}

// Compiled for AVX2 whatever the rest of the build targets, so it may run only where the processor
// has it; find comes here only when scan_ is Avx2.
__attribute__((target("avx2"))) std::size_t MultiLiteralSearch::find_avx2(const std::uint8_t* text, std::size_t size,
                                                                          std::size_t from, std::size_t last) const {
    const std::size_t end = vector_end(size, farthest_probe_, last, 32);
    std::size_t at = from;
    for (; at < end; at += 32) {
        std::uint32_t mask = fold_ ? avx2_pairs_block<true>(probes_, text + at) : avx2_pairs_block<false>(probes_, text + at);
        while (mask != 0) {
            const std::size_t candidate = at + static_cast<std::size_t>(__builtin_ctz(mask));
            if (candidate > last) return LiteralSearch::npos;
            if (any_occurs(text, size, candidate)) return candidate;
            mask &= mask - 1;
        }
    }
    // With size 100, farthest_probe_ 3 and last 97, blocks at 0, 32 and 64 run here; 96 is too
    // late for a 16-byte block as well, so the scalar loop tests 96 and 97.
    return at > last ? LiteralSearch::npos : find_sse2(text, size, at, last);
}

#endif

}  // namespace qmshgrep
