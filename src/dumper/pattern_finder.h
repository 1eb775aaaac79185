// Exact search for a fixed byte pattern in a text held in memory.
//
// The search is the two-way algorithm (Crochemore and Perrin): the pattern is split at a critical
// factorization, its right part is compared left to right and its left part right to left, and
// the shifts it derives skip no occurrence and never compare a text byte more than a few times,
// so no text or pattern makes it slower than linear. In front of it a bad-byte skip on the last
// byte of each window (as in Horspool's search) jumps over most of a text that the pattern's last
// byte seldom matches. In front of both, where the processor has vector compares, a filter on the
// pattern's first and last bytes passes over sixteen windows at a time. A one-byte pattern is
// searched with memchr.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class PatternFinder {
public:
    static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

    // The pattern must not be empty.
    explicit PatternFinder(std::string_view pattern);

    // The first index at or after `from` where the whole pattern occurs in text[0] .. text[end - 1];
    // kNotFound if there is none.
    std::size_t find(const std::uint8_t* text, std::size_t from, std::size_t end) const;

    std::size_t size() const { return pattern_.size(); }

private:
    std::size_t find_filtered(const std::uint8_t* text, std::size_t from, std::size_t end) const;
    std::size_t find_two_way(const std::uint8_t* text, std::size_t from, std::size_t end) const;
    std::size_t find_periodic(const std::uint8_t* text, std::size_t from, std::size_t end) const;
    std::size_t find_aperiodic(const std::uint8_t* text, std::size_t from, std::size_t end) const;

    std::basic_string<std::uint8_t> pattern_;
    // The left part of the factorization is pattern_[0 .. left_end]; -1 when it is empty.
    std::ptrdiff_t left_end_ = -1;
    // The pattern's period when it is periodic, else the safe shift after a full match.
    std::ptrdiff_t period_ = 1;
    bool periodic_ = false;
    // How far a window may move when the text byte under the pattern's last byte is c.
    std::array<std::size_t, 256> skip_{};
};
