#include "compress/compress_block.h"

#include <cstring>

void compress_block(match_finder& finder, std::uint8_t* data, std::int32_t data_end,
                    bool near_distance, TokenOutput& out) {
    std::int32_t pending = 0;
    std::int32_t position = kBlockStart;
    while (position < data_end) {
        const FoundMatch found = find_match(finder, data, position, data_end, near_distance);
        const std::int32_t distance = position - found.source;
        std::int32_t step = 1;
        if (accept_match(found.length, distance)) {
            write_literal(data, position, pending, out);
            write_match(found.length, distance, out);
            step = found.length;
        } else {
            ++pending;
        }
        insert_positions(finder, data, position, step, data_end);
        position += step;
    }
    write_literal(data, data_end, pending, out);
    if (data_end == kBlockBufferSize) std::memcpy(data, data + kBlockStart, kBlockSize);
}
