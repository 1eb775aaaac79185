/*
 * Wraps the finder's slot pointer in a non-owning FlatTable, so the templated compress_block
 * writes straight into the finder's slots.
 */
#include "compress/single_thread_compressor.h"

namespace qmsh {

void compress_block(MatchFinder& finder, std::uint8_t* data, std::int32_t data_end,
                    bool near_distance, TokenOutput& out) {
    FlatTable table{finder.table};
    compress_block(table, finder, data, data_end, near_distance, out);
}

}  // namespace qmsh
