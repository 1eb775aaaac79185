#include "compress/match_finder.h"

#include "compress/bucket_search.h"

using namespace bucket_search;

match_finder set_up_match_finder(std::uint32_t* allocation) {
    const auto address = reinterpret_cast<std::uintptr_t>(allocation);
    const std::uintptr_t shift = 16 - ((address / 4) % 16);
    return match_finder{allocation + shift, {0, 0}, 0, {0, 0}};
}

FoundMatch find_match(match_finder& finder, const std::uint8_t* data, std::int32_t position,
                      std::int32_t data_end, bool near_distance) {
    // Most buckets are read from main memory. Both of this position's are requested at once, and
    // the start of the next position's, which the next search reads when this one yields a literal.
    prefetch_slots(finder.table + finder.HashValue[0], HASHBUCKET[0]);
    prefetch_slots(finder.table + finder.HashValue[1], HASHBUCKET[1]);
    prefetch_slots(finder.table + hash_after<0>(finder.HashValue[0], data, position, data_end), HASHBUCKET[0]);
    prefetch_slots(finder.table + hash_after<1>(finder.HashValue[1], data, position, data_end), kNextOrder1Slots);
    const SearchResult result =
        search([&](int k, std::uint32_t offset) { return finder.table + finder.HashValue[k] + offset; }, data,
               position, data_end, near_distance);
    if (result.stops & kCutOffStop) ++finder.CutOffs;
    if (result.stops & kHashBreakStop0) ++finder.HashBreaks[0];
    if (result.stops & kHashBreakStop1) ++finder.HashBreaks[1];
    return result.found;
}

bool accept_match(std::int32_t length, std::int32_t distance) {
    if (distance < 1 || distance > kMaxMatchDistance) return false;
    const std::int32_t minimum = distance < 2048 ? 4 : distance < 65536 ? 5 : 6;
    return length >= minimum;
}

void insert_positions(match_finder& finder, const std::uint8_t* data, std::int32_t position,
                      std::int32_t count, std::int32_t data_end) {
    std::uint32_t* const table = finder.table;
    walk_positions(data, position, position + count, data_end, finder.HashValue[0], finder.HashValue[1],
                   [&](std::int32_t i, std::uint32_t h0, std::uint32_t h1) {
                       const auto at = static_cast<std::uint32_t>(i);
                       const std::uint32_t slot = (std::uint32_t{data[i]} << 24) | (at & kPositionMask);
                       table[h0 + (at & (HASHBUCKET[0] - 1))] = slot;
                       table[h1 + (at & (HASHBUCKET[1] - 1))] = slot;
                   });
}
