// The dual-order hash match finder.
//
// One table of 2^28 32-bit slots serves two rolling hashes. Order 0 hashes the 11 bytes from a
// position on and uses buckets of 64 slots; order 1 hashes 4 bytes and uses buckets of 512
// slots. A hash value is always the index of its bucket's first slot, and position i is entered
// at slot (bucket + i mod bucket size), so a bucket is a small ring of the latest positions seen
// under that hash. The two orders share the table without any partition: an order-1 bucket
// covers eight order-0 buckets and either order overwrites the other's slots. The table holds
// hints only; a candidate counts only after its bytes are compared in the block buffer.
//
// A slot packs the byte found at the position (bits 31..24) with the position mod 2^24 (bits
// 23..0). The byte lets a search reject most slots without reading the block buffer; the
// position is decoded against the searching position into the block half (where it already
// lies behind) or the window half (the previous block).
//
// What the finder never does: write the block buffer, clear the table (a slot never written
// reads as byte 0 at position 0 and takes part like any other), or reset its hashes and counters
// between blocks. The compressed bytes depend on all of it down to the tie-breaks, so the fast
// scan visits candidates in slot order and stops exactly where a slot-by-slot scan stops.
#pragma once

#include <cstddef>
#include <cstdint>

#include "quillmarsh/qmsh.h"

namespace qmsh {

// Block buffer: the window half (the previous full block) below the block half.
inline constexpr std::int32_t kBlockSize = QMSH_BLOCK_SIZE;
inline constexpr std::int32_t kBlockStart = kBlockSize;
inline constexpr std::int32_t kBlockBufferSize = 2 * kBlockSize;

inline constexpr int Hash_Table_Size = QMSH_TABLE_BITS;
inline constexpr std::uint32_t kTableSlots = 1u << Hash_Table_Size;

inline constexpr int kOrders = 2;
inline constexpr std::int32_t HASHORDER[kOrders] = {QMSH_HASH_ORDER_0, QMSH_HASH_ORDER_1};
inline constexpr std::uint32_t HASHBUCKET[kOrders] = {QMSH_HASH_BUCKET_0, QMSH_HASH_BUCKET_1};
inline constexpr std::uint32_t HASHMULT[kOrders] = {44, 48};

// A bucket scan ends as soon as the best length reaches this.
inline constexpr std::int32_t CutOff = QMSH_CUT_OFF;
inline constexpr std::int32_t kMaxMatchDistance = (1 << 24) - 1;
// Mode C ends a search at once on a good enough match at most this far back.
inline constexpr std::int32_t kNearDistance = 65535;

// A finder over a zero-filled table: both hashes and all counters start at 0.
struct match_finder {
    std::uint32_t* table;  // 2^28 slots, starting on a 64-byte boundary
    std::uint32_t HashValue[kOrders] = {0, 0};
    std::int64_t CutOffs = 0;                 // scans stopped by CutOff
    std::int64_t HashBreaks[kOrders] = {0, 0};  // searches ended in order k with a length >= HASHORDER[k]
};

struct FoundMatch {
    std::int32_t length;  // 0 when nothing was found
    std::int32_t source;  // offset in the block buffer; 0 when nothing was found
};

// The best earlier occurrence of the bytes from `position` on (kBlockStart <= position <
// data_end <= kBlockBufferSize), at most kMaxMatchDistance back and not running past data_end.
// The longest wins, and among equally long ones the nearest. Counts its early stops.
FoundMatch find_match(match_finder& finder, const std::uint8_t* data, std::int32_t position,
                      std::int32_t data_end, bool near_distance);

// True when a found length at this distance is worth a match token rather than a literal.
bool accept_match(std::int32_t length, std::int32_t distance);

// Enters the `count` positions from `position` on into both orders, each followed by its hash
// updates; a hash takes in the byte HASHORDER[k] ahead only while that byte lies before data_end.
void insert_positions(match_finder& finder, const std::uint8_t* data, std::int32_t position,
                      std::int32_t count, std::int32_t data_end);

}  // namespace qmsh
