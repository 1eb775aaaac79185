// The compressor's core: one block of the block buffer into tokens, in memory.
#pragma once

#include <cstdint>

#include "codec/tokens.h"
#include "compress/match_finder.h"

// Compresses data[kBlockStart .. data_end) (kBlockStart < data_end <= kBlockBufferSize), with the
// window half as the reach back into the previous block, and writes its tokens to out: the
// literals pending before each accepted match, the match, and the literals pending at the end,
// so the tokens of a block never reach into the next. A full block is then moved down into the
// window half for the next block.
void compress_block(match_finder& finder, std::uint8_t* data, std::int32_t data_end,
                    bool near_distance, TokenOutput& out);
