// The search of the match finder over two buckets, shared by the single-threaded finder, which
// reads the buckets straight from the match table, and the parallel compressor, which reads them
// as they stood before the searching position.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "codec/unaligned.h"
#include "compress/match_finder.h"

namespace qmsh::bucket_search {

inline constexpr std::uint32_t kPositionMask = (1u << 24) - 1;
inline constexpr std::uint32_t kTableMask = kTableSlots - 1;
// Slots filtered at once; both bucket sizes are multiples of it.
inline constexpr std::uint32_t kChunkSlots = 64;
inline constexpr std::uint32_t kSlotsPerLine = 16;  // 64-byte cache lines
// How much of the next position's order-1 bucket a search requests for the next search.
inline constexpr std::uint32_t kNextOrder1Slots = 128;

// The number of leading bytes in which a and b agree, at most limit.
inline std::int32_t common_length(const std::uint8_t* a, const std::uint8_t* b, std::int32_t limit) {
    std::int32_t n = 0;
    for (; n + 8 <= limit; n += 8) {
        const std::uint64_t diff = load64(a + n) ^ load64(b + n);
        if (diff != 0) return n + first_difference(diff);
    }
    while (n < limit && a[n] == b[n]) ++n;
    return n;
}

// Asks for the cache lines of the `slots` slots from `first` on, ahead of a scan.
inline void prefetch_slots(const std::uint32_t* first, std::uint32_t slots) {
#pragma GCC unroll 32
    for (std::uint32_t at = 0; at < slots; at += kSlotsPerLine) __builtin_prefetch(first + at);
}

// Bit j is set when slot j of the kChunkSlots slots from `slots` (64-byte aligned) stores `byte`.
inline std::uint64_t slots_storing(const std::uint32_t* slots, std::uint8_t byte) {
#ifdef __SSE2__
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(byte));
    const auto* vectors = reinterpret_cast<const __m128i*>(slots);
    std::uint64_t mask = 0;
#pragma GCC unroll 4
    for (unsigned group = 0; group < kChunkSlots / 16; ++group) {
        // A slot's sign bit is its top byte's comparison; saturating packs keep signs, so each
        // slot ends up as one bit of the byte mask.
        const __m128i a = _mm_cmpeq_epi8(_mm_load_si128(vectors + 4 * group + 0), wanted);
        const __m128i b = _mm_cmpeq_epi8(_mm_load_si128(vectors + 4 * group + 1), wanted);
        const __m128i c = _mm_cmpeq_epi8(_mm_load_si128(vectors + 4 * group + 2), wanted);
        const __m128i d = _mm_cmpeq_epi8(_mm_load_si128(vectors + 4 * group + 3), wanted);
        const __m128i packed = _mm_packs_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
        mask |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(packed))} << (16 * group);
    }
    return mask;
#else
    std::uint64_t mask = 0;
    for (std::uint32_t j = 0; j < kChunkSlots; ++j)
        mask |= std::uint64_t{(slots[j] >> 24) == byte} << j;
    return mask;
#endif
}

// The key that orders candidates the way a search ranks them: the longer first, and among equally
// long ones the nearer, which is the one further up the block buffer.
inline std::uint64_t rank(std::int32_t length, std::int32_t source) {
    return (std::uint64_t{static_cast<std::uint32_t>(length)} << 32) | static_cast<std::uint32_t>(source);
}

// One search in progress: the position, its byte and the best candidate so far.
struct Search {
    const std::uint8_t* data;
    std::int32_t position;
    std::int32_t limit;          // data_end - position: no match runs further
    std::uint32_t block_offset;  // position - kBlockStart
    std::uint8_t byte;
    std::int32_t length = 0;
    std::int32_t source = 0;

    // Offers the position stored in a slot that holds this search's byte. Returns true when it
    // became the best.
    bool offer(std::uint32_t slot) {
        const std::uint32_t stored = slot & kPositionMask;
        const std::int32_t from = source_of(stored);
        const std::uint64_t candidate = rank_of(stored, from);
        if (candidate <= rank(length, source)) return false;
        length = static_cast<std::int32_t>(candidate >> 32);
        source = from;
        return true;
    }

    // The rank of the candidate stored as `stored`, which lies at `from`: exactly 2^24 back is out
    // of reach, and its rank of 0 never beats a best.
    std::uint64_t rank_of(std::uint32_t stored, std::int32_t from) const {
        return stored == block_offset ? 0 : rank(candidate_length(data + from), from);
    }

    // Where the position stored in a slot lies in the buffer. One behind the current position lies
    // in the block half, one at or ahead of it in the window half. Both are below 2^24, so their
    // difference has bit 24 set exactly when the stored one is behind.
    std::int32_t source_of(std::uint32_t stored) const {
        return static_cast<std::int32_t>(stored + ((stored - block_offset) & static_cast<std::uint32_t>(kBlockStart)));
    }

    // How far the bytes from `candidate` on agree with those from the position, at most limit.
    // Most candidates differ within their first eight bytes: one word compare decides them.
    std::int32_t candidate_length(const std::uint8_t* candidate) const {
        const std::uint8_t* here = data + position;
        if (limit < 8) return common_length(candidate, here, limit);
        const std::uint64_t diff = load64(candidate) ^ load64(here);
        if (diff != 0) return first_difference(diff);
        return 8 + common_length(candidate + 8, here + 8, limit - 8);
    }

    bool near_stop(bool near_distance, std::int32_t order) const {
        return near_distance && near_enough(length, source, order);
    }

    // Mode C's stop: a candidate at least as long as the order's hash and at most kNearDistance
    // back ends the search at once.
    bool near_enough(std::int32_t candidate_length, std::int32_t from, std::int32_t order) const {
        return candidate_length >= order && position - from <= kNearDistance;
    }
};

// The hash of order k after taking in `byte`, the one kHashOrders[k] positions ahead, in unsigned
// 32-bit arithmetic: the shift may carry past 2^32, which the 28-bit mask discards anyway. A hash
// is a multiple of its bucket size, so ((hash >> shift) * m + byte + 1) << shift is the product
// below plus the shifted byte.
template <int k>
std::uint32_t advance_hash(std::uint32_t hash, std::uint8_t byte) {
    constexpr int shift = std::countr_zero(kHashBuckets[k]);
    return (hash * kHashMultipliers[k] + ((std::uint32_t{byte} + 1) << shift)) & kTableMask;
}

// The hash of order k that the next position is entered under, once `position` is entered.
template <int k>
std::uint32_t hash_after(std::uint32_t hash, const std::uint8_t* data, std::int32_t position, std::int32_t data_end) {
    return position + kHashOrders[k] + 1 <= data_end ? advance_hash<k>(hash, data[position + kHashOrders[k]]) : hash;
}

// The slot of order k that `position` is entered at under the hash `bucket`: a bucket is a ring
// of the latest positions entered under its hash.
inline std::uint32_t slot_of(std::uint32_t bucket, std::int32_t position, int k) {
    return bucket + (static_cast<std::uint32_t>(position) & (kHashBuckets[k] - 1));
}

// What a slot stores for `position`: the byte there over the position modulo 2^24.
inline std::uint32_t slot_value(const std::uint8_t* data, std::int32_t position) {
    return (std::uint32_t{data[position]} << 24) | (static_cast<std::uint32_t>(position) & kPositionMask);
}

// After this many updates a hash of order k no longer depends on its value before them: 44^11 is
// a multiple of 2^22 and 48^5 of 2^19, and a hash is a multiple of 2^6 or 2^9 below 2^28.
inline constexpr std::int32_t kForgetfulUpdates[kOrders] = {11, 5};

// The hash of order k that `position` is entered under, from the bytes alone: the updates of the
// kForgetfulUpdates[k] positions before it, from zero. It is the rolling hash wherever all of
// those updates took in their byte (see walk_positions).
template <int k>
std::uint32_t hash_from_bytes(const std::uint8_t* data, std::int32_t position) {
    std::uint32_t hash = 0;
    for (std::int32_t j = position - kForgetfulUpdates[k]; j < position; ++j)
        hash = advance_hash<k>(hash, data[j + kHashOrders[k]]);
    return hash;
}

// Walks the positions from `from` to `to`, handing each to enter(i, h0, h1) with the two hashes
// it is entered under, then taking in the bytes that follow it: a hash takes in the byte
// kHashOrders[k] ahead only while that byte lies before data_end. h0 and h1 come in as the hashes
// of `from` and go out as those of `to`.
template <class Enter>
void walk_positions(const std::uint8_t* data, std::int32_t from, std::int32_t to, std::int32_t data_end,
                    std::uint32_t& hash0, std::uint32_t& hash1, Enter enter) {
    static_assert(kHashOrders[0] >= kHashOrders[1]);
    std::uint32_t h0 = hash0;
    std::uint32_t h1 = hash1;
    // Below this position both hashes find the byte they take in before data_end.
    const std::int32_t both_ahead_end = std::max(from, std::min(to, data_end - kHashOrders[0]));
    std::int32_t i = from;
    for (; i < both_ahead_end; ++i) {
        enter(i, h0, h1);
        h0 = advance_hash<0>(h0, data[i + kHashOrders[0]]);
        h1 = advance_hash<1>(h1, data[i + kHashOrders[1]]);
    }
    for (; i < to; ++i) {
        enter(i, h0, h1);
        h0 = hash_after<0>(h0, data, i, data_end);
        h1 = hash_after<1>(h1, data, i, data_end);
    }
    hash0 = h0;
    hash1 = h1;
}

enum class ScanEnd { Exhausted, CutOff, NearStop };

// Offers the candidates marked in `candidates` (bits of the kChunkSlots slots from `slots`) in slot
// order. Same outcome as offering them one by one, with fewer branches: the best is kept as one
// rank.
template <bool near_distance>
ScanEnd offer_chunk(Search& search, const std::uint32_t* slots, std::uint64_t candidates, std::int32_t order) {
    std::uint64_t best = rank(search.length, search.source);
    ScanEnd end = ScanEnd::Exhausted;
    for (std::uint64_t ahead = candidates; ahead != 0; ahead &= ahead - 1)
        __builtin_prefetch(search.data + search.source_of(slots[std::countr_zero(ahead)] & kPositionMask));
    while (candidates != 0) {
        const auto j = static_cast<std::size_t>(std::countr_zero(candidates));
        candidates &= candidates - 1;
        const std::uint32_t stored = slots[j] & kPositionMask;
        const std::int32_t from = search.source_of(stored);
        const std::uint64_t candidate = search.rank_of(stored, from);
        if (candidate <= best) continue;
        best = candidate;
        const auto n = static_cast<std::int32_t>(candidate >> 32);
        if (n >= kCutOff) {
            end = ScanEnd::CutOff;
            break;
        }
        if (near_distance && search.near_enough(n, from, order)) {
            end = ScanEnd::NearStop;
            break;
        }
    }
    search.length = static_cast<std::int32_t>(best >> 32);
    search.source = static_cast<std::int32_t>(best & 0xFFFFFFFFu);
    return end;
}

// Scans one bucket, candidates in slot order. The stop tests of a slot-by-slot scan run after
// every slot, but they can only change their answer when the best does, so they run after each
// improvement, and once before the scan for the best carried in from the other order.
// chunk_at(offset) gives the kChunkSlots slots of the bucket from `offset` on, 16-byte aligned;
// a chunk is asked for only when the scan reaches it.
template <class Chunks>
ScanEnd scan_bucket(Search& search, Chunks&& chunk_at, std::uint32_t slots, std::int32_t order, bool near_distance) {
    std::uint32_t first = 0;
    const std::uint32_t* const first_chunk = chunk_at(0u);
    if (search.near_stop(near_distance, order)) {
        // The carried best already meets the near-distance stop: the scan ends after its first
        // slot, unless that slot changes the best to one that does not.
        if ((first_chunk[0] >> 24) == search.byte && search.offer(first_chunk[0])) {
            if (search.length >= kCutOff) return ScanEnd::CutOff;
            if (!search.near_stop(near_distance, order)) first = 1;
        }
        if (first == 0) return ScanEnd::NearStop;
    }
    for (std::uint32_t chunk = 0; chunk < slots; chunk += kChunkSlots) {
        const std::uint32_t* const chunk_slots = chunk == 0 ? first_chunk : chunk_at(chunk);
        std::uint64_t candidates = slots_storing(chunk_slots, search.byte);
        if (chunk == 0) candidates &= ~std::uint64_t{0} << first;
        const ScanEnd end = near_distance ? offer_chunk<true>(search, chunk_slots, candidates, order)
                                          : offer_chunk<false>(search, chunk_slots, candidates, order);
        if (end != ScanEnd::Exhausted) return end;
    }
    return ScanEnd::Exhausted;
}

// What a search adds to the finder's counters.
enum SearchStops : std::uint8_t {
    kCutOffStop = 1,       // one more cut_offs
    kHashBreakStop0 = 2,   // one more hash_breaks[0]
    kHashBreakStop1 = 4,   // one more hash_breaks[1]
};

struct SearchResult {
    FoundMatch found;
    std::uint8_t stops;  // SearchStops
};

// The search at `position` through the buckets whose slots chunk_at(k, offset) gives: for order k,
// the kChunkSlots slots from `offset` on of the bucket as the table held it for that position,
// 16-byte aligned. A chunk is asked for only when the scan reaches it.
template <class Chunks>
SearchResult search(Chunks&& chunk_at, const std::uint8_t* data, std::int32_t position, std::int32_t data_end,
                    bool near_distance) {
    Search search{data, position, data_end - position, static_cast<std::uint32_t>(position - kBlockStart),
                  data[position]};
    std::uint8_t stops = 0;
    for (int k = 0; k < kOrders; ++k) {
        const ScanEnd end = scan_bucket(search, [&](std::uint32_t offset) { return chunk_at(k, offset); },
                                        kHashBuckets[k], kHashOrders[k], near_distance);
        if (end == ScanEnd::CutOff) stops |= kCutOffStop;
        if (end != ScanEnd::Exhausted || search.length >= kHashOrders[k]) {
            stops |= static_cast<std::uint8_t>(kHashBreakStop0 << k);
            break;
        }
    }
    return SearchResult{FoundMatch{search.length, search.source}, stops};
}

// What every compressor asks for ahead of a search (see match_table.h for the tables). Most buckets
// are read from main memory: both of a position's are requested at once, whole, before its search,
// and with them the start of the next position's (request_next_buckets), which the next search
// reads when this one yields a literal; after a match, the search at its end asks for those anew.
template <class Table>
void request_buckets(const Table& table, std::uint32_t hash0, std::uint32_t hash1) {
    table.prefetch(hash0, kHashBuckets[0]);
    table.prefetch(hash1, kHashBuckets[1]);
}

template <class Table>
void request_next_buckets(const Table& table, std::uint32_t hash0, std::uint32_t hash1) {
    table.prefetch(hash0, kHashBuckets[0]);
    table.prefetch(hash1, kNextOrder1Slots);
}

// The search at `position` in a table under the hashes it is entered under, with its requests.
template <class Table>
SearchResult search_table(const Table& table, const std::uint32_t* hashes, const std::uint8_t* data,
                          std::int32_t position, std::int32_t data_end, bool near_distance) {
    request_buckets(table, hashes[0], hashes[1]);
    request_next_buckets(table, hash_after<0>(hashes[0], data, position, data_end),
                         hash_after<1>(hashes[1], data, position, data_end));
    return search([&](int k, std::uint32_t offset) { return table.chunk(hashes[k] + offset); }, data, position,
                  data_end, near_distance);
}

// Enters the `count` positions from `position` on into both orders of a table, each followed by
// its hash updates; hashes[k] comes in as the hash of `position` and goes out as the next one's.
template <class Table>
void insert_into(Table& table, std::uint32_t* hashes, const std::uint8_t* data, std::int32_t position,
                 std::int32_t count, std::int32_t data_end) {
    walk_positions(data, position, position + count, data_end, hashes[0], hashes[1],
                   [&](std::int32_t i, std::uint32_t h0, std::uint32_t h1) {
                       const std::uint32_t value = slot_value(data, i);
                       table.write(slot_of(h0, i, 0), value);
                       table.write(slot_of(h1, i, 1), value);
                   });
}

// Adds a search's early stops to the finder's counters.
inline void count_stops(MatchFinder& finder, std::uint8_t stops) {
    if (stops & kCutOffStop) ++finder.cut_offs;
    if (stops & kHashBreakStop0) ++finder.hash_breaks[0];
    if (stops & kHashBreakStop1) ++finder.hash_breaks[1];
}

}  // namespace qmsh::bucket_search
