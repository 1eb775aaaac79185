// The parse of a block, written once for every way of compressing it: at each position that is
// not inside a match, a search result, its early stops counted, the acceptance rule, and the
// tokens. Where a search result comes from is the caller's policy: a search made there and then
// (the single-threaded compressor), or one kept from a speculative parse (the parallel one).
#pragma once

#include <cstdint>

#include "codec/tokens.h"
#include "compress/bucket_search.h"
#include "compress/match_finder.h"

namespace qmsh {

// True when a found length at this distance is worth a match token rather than a literal.
bool accept_match(std::int32_t length, std::int32_t distance);

// How far a parse moves on from `position` with this search result: over the whole match when it
// is accepted, else one literal.
inline std::int32_t parse_step(const FoundMatch& found, std::int32_t position) {
    return accept_match(found.length, position - found.source) ? found.length : 1;
}

// The parse from `position` on while it lies below `end`; position and pending go out as the
// parse left them (a match may end past `end`). results.at(p) gives the search result at p, and
// results.consumed(p, n) hears of every step, n positions from p on.
template <class Results>
void parse(Results& results, MatchFinder& finder, const std::uint8_t* data, std::int32_t& position,
           std::int32_t end, std::int32_t& pending, TokenOutput& out) {
    while (position < end) {
        const bucket_search::SearchResult searched = results.at(position);
        bucket_search::count_stops(finder, searched.stops);
        const std::int32_t distance = position - searched.found.source;
        std::int32_t step = 1;
        if (accept_match(searched.found.length, distance)) {
            write_literal(data, position, pending, out);
            write_match(searched.found.length, distance, out);
            step = searched.found.length;
        } else {
            ++pending;
        }
        results.consumed(position, step);
        position += step;
    }
}

// The end of a block: its pending literals written, and a full block moved down into the window
// half for the next.
void finish_block(std::uint8_t* data, std::int32_t data_end, std::int32_t pending, TokenOutput& out);

}  // namespace qmsh
