// The match table as the search and the insert reach it. A table type gives
//   chunk(first):       the kChunkSlots slots from `first` (a multiple of kChunkSlots) on, 16-byte
//                       aligned, as the table holds them now;
//   write(slot, value): one slot write;
//   prefetch(first, n): a request for the n slots from `first` on, ahead of a scan.
// The compressed bytes depend only on the values the slots hold, so any representation that
// reads back what was written, and 0 for a slot never written, gives the same output.
#pragma once

#include <cstdint>

#include "compress/bucket_search.h"

namespace qmsh {

// The whole table in one allocation of 2^28 slots.
struct FlatTable {
    std::uint32_t* slots;

    const std::uint32_t* chunk(std::uint32_t first) const { return slots + first; }
    void write(std::uint32_t slot, std::uint32_t value) const { slots[slot] = value; }
    void prefetch(std::uint32_t first, std::uint32_t count) const { bucket_search::prefetch_slots(slots + first, count); }
};

}  // namespace qmsh
