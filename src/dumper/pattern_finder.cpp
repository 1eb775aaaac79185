#include "dumper/pattern_finder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

struct Suffix {
    std::ptrdiff_t start_minus_one;  // the maximal suffix starts one past this index
    std::ptrdiff_t period;
};

// The lexicographically maximal suffix of x[0 .. m - 1] and its period, under the byte order
// (`reversed` false) or its reverse.
Suffix maximal_suffix(const std::uint8_t* x, std::ptrdiff_t m, bool reversed) {
    std::ptrdiff_t ms = -1;  // the candidate suffix starts at ms + 1
    std::ptrdiff_t j = 0;    // the compared suffix starts at j + 1
    std::ptrdiff_t k = 1;
    std::ptrdiff_t p = 1;
    while (j + k < m) {
        const std::uint8_t a = x[j + k];
        const std::uint8_t b = x[ms + k];
        if (reversed ? a > b : a < b) {
            j += k;
            k = 1;
            p = j - ms;
        } else if (a == b) {
            if (k != p) {
                ++k;
            } else {
                j += p;
                k = 1;
            }
        } else {
            ms = j;
            j = ms + 1;
            k = p = 1;
        }
    }
    return {ms, p};
}

}  // namespace

PatternFinder::PatternFinder(std::string_view pattern)
    : pattern_(reinterpret_cast<const std::uint8_t*>(pattern.data()), pattern.size()) {
    const std::uint8_t* x = pattern_.data();
    const auto m = static_cast<std::ptrdiff_t>(pattern_.size());

    // The later of the two maximal suffixes gives a critical factorization.
    const Suffix forward = maximal_suffix(x, m, false);
    const Suffix backward = maximal_suffix(x, m, true);
    const Suffix critical = forward.start_minus_one > backward.start_minus_one ? forward : backward;
    left_end_ = critical.start_minus_one;
    periodic_ = std::memcmp(x, x + critical.period, static_cast<std::size_t>(left_end_ + 1)) == 0;
    period_ = periodic_ ? critical.period : std::max(left_end_ + 1, m - left_end_ - 1) + 1;

    skip_.fill(pattern_.size());
    for (std::size_t i = 0; i + 1 < pattern_.size(); ++i) skip_[x[i]] = pattern_.size() - 1 - i;
    skip_[x[m - 1]] = 0;
}

std::size_t PatternFinder::find(const std::uint8_t* text, std::size_t from, std::size_t end) const {
    if (from > end || end - from < pattern_.size()) return kNotFound;
    if (pattern_.size() == 1) {
        const void* hit = std::memchr(text + from, pattern_[0], end - from);
        return hit == nullptr ? kNotFound : static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - text);
    }
    return find_filtered(text, from, end);
}

std::size_t PatternFinder::find_two_way(const std::uint8_t* text, std::size_t from, std::size_t end) const {
    if (from > end || end - from < pattern_.size()) return kNotFound;
    return periodic_ ? find_periodic(text, from, end) : find_aperiodic(text, from, end);
}

// Sixteen windows at a time, those whose first and last bytes are the pattern's are picked out
// with vector compares and checked whole; in text the pattern's two end bytes seldom meet at its
// length, so few are checked. Texts where many are and fail (a pattern of few distinct bytes in
// a text of them) would cost up to n * m compares: once the failed checks have compared more
// bytes than the filter has passed over, plus a few patterns' worth, the two-way search takes
// the rest, which keeps the whole search linear.
std::size_t PatternFinder::find_filtered(const std::uint8_t* text, std::size_t from, std::size_t end) const {
#if defined(__SSE2__)
    constexpr std::size_t kLanes = 16;
    const std::size_t m = pattern_.size();
    const std::uint8_t* x = pattern_.data();
    const __m128i first = _mm_set1_epi8(static_cast<char>(x[0]));
    const __m128i last = _mm_set1_epi8(static_cast<char>(x[m - 1]));
    const std::size_t windows_end = end - m + 1;  // windows start below this
    std::size_t failed_bytes = 0;
    std::size_t at = from;
    for (; windows_end - at >= kLanes; at += kLanes) {
        // Both loads stay below `end`: the last window here starts at windows_end - 1 at most.
        const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        const __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at + m - 1));
        auto mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(heads, first), _mm_cmpeq_epi8(tails, last))));
        for (; mask != 0; mask &= mask - 1) {
            const std::size_t window = at + static_cast<std::size_t>(std::countr_zero(mask));
            if (m <= 2 || std::memcmp(text + window + 1, x + 1, m - 2) == 0) return window;
            failed_bytes += m;
        }
        if (failed_bytes > at - from + 4 * m) return find_two_way(text, at + kLanes, end);
    }
    return find_two_way(text, at, end);
#else
    return find_two_way(text, from, end);
#endif
}

// A periodic pattern: after a full match the window moves by one period, and `memory` keeps the
// length of the pattern prefix known to match there, which the next comparison need not repeat.
std::size_t PatternFinder::find_periodic(const std::uint8_t* text, std::size_t from, std::size_t end) const {
    const std::uint8_t* x = pattern_.data();
    const auto m = static_cast<std::ptrdiff_t>(pattern_.size());
    const std::size_t last_window = end - pattern_.size();
    std::ptrdiff_t memory = -1;  // x[0 .. memory] is known to match at the window
    for (std::size_t at = from; at <= last_window;) {
        const std::uint8_t* y = text + at;
        if (const std::size_t skip = skip_[y[m - 1]]; skip != 0) {
            at += skip;
            memory = -1;
            continue;
        }
        std::ptrdiff_t i = std::max(left_end_, memory) + 1;
        while (i < m && x[i] == y[i]) ++i;
        if (i < m) {
            at += static_cast<std::size_t>(i - left_end_);
            memory = -1;
            continue;
        }
        i = left_end_;
        while (i > memory && x[i] == y[i]) --i;
        if (i <= memory) return at;
        at += static_cast<std::size_t>(period_);
        memory = m - period_ - 1;
    }
    return kNotFound;
}

std::size_t PatternFinder::find_aperiodic(const std::uint8_t* text, std::size_t from, std::size_t end) const {
    const std::uint8_t* x = pattern_.data();
    const auto m = static_cast<std::ptrdiff_t>(pattern_.size());
    const std::size_t last_window = end - pattern_.size();
    for (std::size_t at = from; at <= last_window;) {
        const std::uint8_t* y = text + at;
        if (const std::size_t skip = skip_[y[m - 1]]; skip != 0) {
            at += skip;
            continue;
        }
        std::ptrdiff_t i = left_end_ + 1;
        while (i < m && x[i] == y[i]) ++i;
        if (i < m) {
            at += static_cast<std::size_t>(i - left_end_);
            continue;
        }
        i = left_end_;
        while (i >= 0 && x[i] == y[i]) --i;
        if (i < 0) return at;
        at += static_cast<std::size_t>(period_);
    }
    return kNotFound;
}
