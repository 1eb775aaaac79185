// The match table of a small input: only the 64-slot chunks that have been written, found through
// a directory, instead of the whole 2^28 slots.
//
// A position writes two slots, so an input of n bytes writes at most 2n chunks of the table, and
// every other chunk reads as zero. The whole table's pages, scattered as the hashes scatter the
// writes, are faulted in almost all even for a few kilobytes: for a small input that costs far
// more than its searches. Here the written chunks lie one after another in a pool in the order of
// their first writes, and an open-addressed directory maps a chunk's index to its place in the
// pool; a chunk never written reads as a chunk of zeros. It holds exactly the slot values the
// whole table would, so a search reads the same slots and the compressed bytes are the same.
//
// The table type of match_table.h: chunk(first), write(slot, value), prefetch(first, n).
#pragma once

#include <cstddef>
#include <cstdint>

#include "compress/bucket_search.h"
#include "compress/match_finder.h"
#include "system/memory.h"

namespace qmsh {

class ChunkDirectory {
public:
    // Room for every chunk that `positions` positions can write (2 each, and no more chunks than
    // the table has). Empties the directory. False when the memory cannot be had.
    bool reserve(std::size_t positions);

    const std::uint32_t* chunk(std::uint32_t first) const {
        const std::uint32_t at = place_of(first / bucket_search::kChunkSlots);
        return at == kNowhere ? kZeroChunk : pool_.get() + std::size_t{at} * bucket_search::kChunkSlots;
    }

    void write(std::uint32_t slot, std::uint32_t value) {
        pool_[std::size_t{place_for(slot / bucket_search::kChunkSlots)} * bucket_search::kChunkSlots +
              slot % bucket_search::kChunkSlots] = value;
    }

    // The chunks' places in the directory, which a scan looks up first: the line of their homes.
    void prefetch(std::uint32_t first, std::uint32_t) const {
        __builtin_prefetch(entries_.get() + home_of(first / bucket_search::kChunkSlots));
    }

    // The chunks written so far.
    std::size_t chunks() const { return used_; }

    // Copies every chunk written to its place in the whole table `slots`, which must read zero
    // everywhere, and empties the directory.
    void move_into(std::uint32_t* slots);

private:
    void release();

    static constexpr std::uint32_t kNowhere = ~std::uint32_t{0};
    static constexpr std::uint32_t kTableChunks = kTableSlots / bucket_search::kChunkSlots;
    static constexpr std::uint32_t kGroupChunks = kHashBuckets[1] / bucket_search::kChunkSlots;
    alignas(64) static const std::uint32_t kZeroChunk[bucket_search::kChunkSlots];

    // An entry is 0 while free, else (chunk + 1) << 32 | its place in the pool.
    // The eight chunks of an order-1 bucket (512 slots from a multiple of 512) have their homes side
    // by side, in one cache line of the directory: a scan of the bucket looks them up together.
    std::size_t home_of(std::uint32_t chunk) const {
        const auto group = static_cast<std::size_t>((std::uint64_t{chunk / kGroupChunks} * 0x9E3779B97F4A7C15u) >> shift_);
        return (group * kGroupChunks + chunk % kGroupChunks) & mask_;
    }

    std::uint32_t place_of(std::uint32_t chunk) const {
        const std::uint64_t key = std::uint64_t{chunk + 1} << 32;
        for (std::size_t i = home_of(chunk);; i = (i + 1) & mask_) {
            const std::uint64_t entry = entries_[i];
            if (entry == 0) return kNowhere;
            if ((entry & ~std::uint64_t{0xFFFFFFFFu}) == key) return static_cast<std::uint32_t>(entry);
        }
    }

    // The chunk's place in the pool, given one if it had none: the pool is zero-filled.
    std::uint32_t place_for(std::uint32_t chunk) {
        const std::uint64_t key = std::uint64_t{chunk + 1} << 32;
        for (std::size_t i = home_of(chunk);; i = (i + 1) & mask_) {
            const std::uint64_t entry = entries_[i];
            if ((entry & ~std::uint64_t{0xFFFFFFFFu}) == key) return static_cast<std::uint32_t>(entry);
            if (entry == 0) {
                const auto place = static_cast<std::uint32_t>(used_++);
                entries_[i] = key | place;
                return place;
            }
        }
    }

    // The directory's entries are a power of two, at most half of them used.
    system::ZeroedArray<std::uint64_t> entries_;
    system::ZeroedArray<std::uint32_t> pool_;
    std::size_t mask_ = 0;
    int shift_ = 64;
    std::size_t used_ = 0;
};

}  // namespace qmsh
