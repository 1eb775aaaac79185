/*
 * Searches and fills the finder's flat table, and decides which matches are long enough for their
 * distance. A search only reads the hashes and insertion alone advances them, so positions must be
 * inserted in order and without gaps.
 */
#include "compress/match_finder.h"

#include "codec/tokens.h"

#include "compress/bucket_search.h"
#include "compress/match_table.h"

namespace qmsh {

using namespace bucket_search;

FoundMatch find_match(match_finder& finder, const std::uint8_t* data, std::int32_t position,
                      std::int32_t data_end, bool near_distance) {
    const SearchResult result =
        search_table(FlatTable{finder.table}, finder.HashValue, data, position, data_end, near_distance);
    count_stops(finder, result.stops);
    return result.found;
}

bool accept_match(std::int32_t length, std::int32_t distance) {
    if (distance < 1 || distance > kMaxMatchDistance) return false;
    // The shortest match accepted grows by a byte with each step of the distance's form.
    const std::int32_t minimum = distance < kShortMatchMaxDistance ? kShortMatchMinLength
                                 : distance < kMatch16MaxDistance  ? kShortMatchMinLength + 1
                                                                   : kShortMatchMinLength + 2;
    // The bounds are exclusive: a distance of exactly kShortMatchMaxDistance already needs
    // kShortMatchMinLength + 1 bytes.
    return length >= minimum;
}

void insert_positions(match_finder& finder, const std::uint8_t* data, std::int32_t position,
                      std::int32_t count, std::int32_t data_end) {
    FlatTable table{finder.table};
    // Leaves the hashes as those of position + count; near data_end, a hash whose next byte would
    // lie outside stays unchanged.
    insert_into(table, finder.HashValue, data, position, count, data_end);
}

}  // namespace qmsh
