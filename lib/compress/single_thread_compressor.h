// The compressor's core: one block of the block buffer into tokens, in memory.
#pragma once

#include <cstdint>

#include "codec/tokens.h"
#include "compress/bucket_search.h"
#include "compress/match_finder.h"
#include "compress/match_table.h"
#include "compress/parse.h"

namespace qmsh {

// The results of the single-threaded parse: each search made at its position over the table as it
// stands, and every position consumed entered at once.
template <class Table>
struct SearchedNow {
    Table& table;
    std::uint32_t* hashes;  // the finder's, those of the next position to enter
    const std::uint8_t* data;
    std::int32_t data_end;
    bool near_distance;

    bucket_search::SearchResult at(std::int32_t position) const {
        return bucket_search::search_table(table, hashes, data, position, data_end, near_distance);
    }
    void consumed(std::int32_t position, std::int32_t count) {
        // After a match, the next search's buckets are requested before the match's positions are
        // entered, so that their fetch overlaps the writes. The hashes from the bytes are those the
        // insert reaches there, away from the data's end.
        const std::int32_t next = position + count;
        if (count > 1 && next + kHashOrders[0] <= data_end)
            bucket_search::request_next_buckets(table, bucket_search::hash_from_bytes<0>(data, next),
                                                bucket_search::hash_from_bytes<1>(data, next));
        bucket_search::insert_into(table, hashes, data, position, count, data_end);
    }
};

// Compresses data[kBlockStart .. data_end) (kBlockStart < data_end <= kBlockBufferSize), with the
// window half as the reach back into the previous block, and writes its tokens to out: the
// literals pending before each accepted match, the match, and the literals pending at the end,
// so the tokens of a block never reach into the next. A full block is then moved down into the
// window half for the next block. The finder's hashes and counters go on; its slots are those of
// `table`.
template <class Table>
void compress_block(Table& table, MatchFinder& finder, std::uint8_t* data, std::int32_t data_end,
                    bool near_distance, TokenOutput& out) {
    SearchedNow<Table> results{table, finder.hashes, data, data_end, near_distance};
    std::int32_t position = kBlockStart;
    std::int32_t pending = 0;
    parse(results, finder, data, position, data_end, pending, out);
    finish_block(data, data_end, pending, out);
}

// The same over the finder's own table.
void compress_block(MatchFinder& finder, std::uint8_t* data, std::int32_t data_end,
                    bool near_distance, TokenOutput& out);

}  // namespace qmsh
