// The dual-order hash match finder: its parameters and its state, below the search
// (bucket_search.h) and the compressors built on it.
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

inline constexpr int kTableBits = QMSH_TABLE_BITS;
inline constexpr std::uint32_t kTableSlots = 1u << kTableBits;

inline constexpr int kOrders = 2;
inline constexpr std::int32_t kHashOrders[kOrders] = {QMSH_HASH_ORDER_0, QMSH_HASH_ORDER_1};
inline constexpr std::uint32_t kHashBuckets[kOrders] = {QMSH_HASH_BUCKET_0, QMSH_HASH_BUCKET_1};
inline constexpr std::uint32_t kHashMultipliers[kOrders] = {44, 48};

// A bucket scan ends as soon as the best length reaches this.
inline constexpr std::int32_t kCutOff = QMSH_CUT_OFF;
inline constexpr std::int32_t kMaxMatchDistance = (1 << 24) - 1;
// Mode C ends a search at once on a good enough match at most this far back.
inline constexpr std::int32_t kNearDistance = 65535;

// A finder over a zero-filled table: both hashes and all counters start at 0.
struct MatchFinder {
    std::uint32_t* table;                        // 2^28 slots, starting on a 64-byte boundary
    std::uint32_t hashes[kOrders] = {0, 0};      // those the next position is entered under
    std::int64_t cut_offs = 0;                   // scans stopped by kCutOff
    std::int64_t hash_breaks[kOrders] = {0, 0};  // searches ended in order k with a length >= kHashOrders[k]
};

struct FoundMatch {
    std::int32_t length;  // 0 when nothing was found
    std::int32_t source;  // offset in the block buffer; 0 when nothing was found
};

}  // namespace qmsh
