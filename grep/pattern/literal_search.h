// One literal found in a byte buffer: a vectorised scan for two of its rarest bytes at their
// distance in the literal, then a check of the whole literal where both occur.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qmshgrep {

// The loop that scans: the widest the processor has, or a narrower one for comparisons.
enum class LiteralScan { Widest, Avx2, Sse2, Portable };

class LiteralSearch {
public:
    // `fold_ascii`: ASCII letters match either case (the literal's other bytes match themselves).
    // A scan the processor lacks falls back to the next narrower one.
    LiteralSearch(std::string literal, bool fold_ascii, LiteralScan scan = LiteralScan::Widest);

    // The first start p in [from, stop) with the literal at text[p, p + size()) inside
    // text[0, size); `npos` when there is none.
    std::size_t find(const std::uint8_t* text, std::size_t size, std::size_t from, std::size_t stop) const;

    std::size_t size() const { return literal_.size(); }
    LiteralScan scan() const { return scan_; }  // the loop that runs

    // Whether the literal stands at text[at, at + size()), which the caller keeps in bounds.
    bool occurs_at(const std::uint8_t* at) const { return matches_at(at); }

    // The two probes: their offsets in the literal and the bytes that may stand at each.
    struct Probe {
        std::size_t first_offset;
        std::size_t second_offset;
        std::uint8_t first_bytes[2];
        std::uint8_t second_bytes[2];
    };
    Probe probe() const {
        return Probe{first_offset_, second_offset_, {first_bytes_[0], first_bytes_[1]},
                     {second_bytes_[0], second_bytes_[1]}};
    }

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

private:
    bool matches_at(const std::uint8_t* at) const;
    std::size_t find_scalar(const std::uint8_t* text, std::size_t from, std::size_t last) const;
    std::size_t find_sse2(const std::uint8_t* text, std::size_t from, std::size_t last) const;
    std::size_t find_avx2(const std::uint8_t* text, std::size_t from, std::size_t last) const;

    std::string literal_;  // ASCII letters lowered when folding
    bool fold_;
    LiteralScan scan_ = LiteralScan::Portable;
    // The two probe offsets and, for each, the one or two byte values that may stand there.
    std::size_t first_offset_ = 0;
    std::size_t second_offset_ = 0;
    std::uint8_t first_bytes_[2] = {0, 0};
    std::uint8_t second_bytes_[2] = {0, 0};
};

std::uint8_t ascii_lower(std::uint8_t byte);

}  // namespace qmshgrep
