// Several literals found in one pass: each block of the buffer is tested for every literal's pair
// of probe bytes at once, and a place where one pair stands is checked against each literal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pattern/literal_search.h"

namespace qmshgrep {

class MultiLiteralSearch {
public:
    // The most literals one pass tests; beyond it each literal's own scan is quicker.
    static constexpr std::size_t kMostLiterals = 8;

    // `literals`: two to kMostLiterals, none of them empty, all with the same folding and scan.
    explicit MultiLiteralSearch(std::vector<LiteralSearch> literals);

    // The first start p in [from, stop) where one of the literals lies whole inside text[0, size);
    // LiteralSearch::npos when there is none.
    std::size_t find(const std::uint8_t* text, std::size_t size, std::size_t from, std::size_t stop) const;

private:
    bool any_occurs(const std::uint8_t* text, std::size_t size, std::size_t at) const;
    std::size_t find_scalar(const std::uint8_t* text, std::size_t size, std::size_t from, std::size_t last) const;
    std::size_t find_avx2(const std::uint8_t* text, std::size_t size, std::size_t from, std::size_t last) const;
    std::size_t find_sse2(const std::uint8_t* text, std::size_t size, std::size_t from, std::size_t last) const;

    std::vector<LiteralSearch> literals_;
    std::vector<LiteralSearch::Probe> probes_;
    std::size_t shortest_ = 0;
    std::size_t farthest_probe_ = 0;  // the largest second probe offset
    bool fold_ = false;               // some probe may stand in either case
    LiteralScan scan_;
};

}  // namespace qmshgrep
