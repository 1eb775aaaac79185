/*
 * Runs block compression over the finder's whole table, and ends a block by writing its pending
 * literals and sliding a full one down.
 */
#include "compress/compress_block.h"

#include <cstring>

namespace qmsh {

void finish_block(std::uint8_t* data, std::int32_t data_end, std::int32_t pending, TokenOutput& out) {
    write_literal(data, data_end, pending, out);
    // The two halves never overlap, so memcpy suffices; a partial block leaves the window half
    // untouched.
    if (data_end == kBlockBufferSize) std::memcpy(data, data + kBlockStart, kBlockSize);
}

void compress_block(match_finder& finder, std::uint8_t* data, std::int32_t data_end,
                    bool near_distance, TokenOutput& out) {
    FlatTable table{finder.table};
    compress_block(table, finder, data, data_end, near_distance, out);
}

}  // namespace qmsh
