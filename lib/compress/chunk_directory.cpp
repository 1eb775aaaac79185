#include "compress/chunk_directory.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "system/memory.h"

namespace qmsh {

using bucket_search::kChunkSlots;

alignas(64) const std::uint32_t ChunkDirectory::kZeroChunk[kChunkSlots] = {};

namespace {

// An array that spans a large page starts on one, a smaller one on a cache line.
std::size_t alignment_for(std::size_t bytes) { return bytes >= system::kLargePage ? system::kLargePage : system::kCacheLine; }

}  // namespace

bool ChunkDirectory::reserve(std::size_t positions) {
    const std::size_t most = std::min<std::size_t>(2 * std::max<std::size_t>(positions, 1), kTableChunks);
    // At most half the directory in use keeps the probes short; two groups at least.
    const std::size_t entries = std::bit_ceil(std::max<std::size_t>(2 * most, 2 * kGroupChunks));
    // Each starts on a large page where it spans one, else on a line: only the pages written are
    // ever touched.
    const std::size_t pool_slots = most * kChunkSlots;
    used_ = 0;
    if (!entries_.allocate(entries, alignment_for(entries * sizeof(std::uint64_t))) ||
        !pool_.allocate(pool_slots, alignment_for(pool_slots * sizeof(std::uint32_t)))) {
        release();
        return false;
    }
    // Both are written wherever the hashes lead, the directory scattered and the pool from its
    // start on: large pages fault them in hundreds of times less often.
    entries_.prefer_large_pages();
    pool_.prefer_large_pages();
    mask_ = entries - 1;
    shift_ = 64 - std::countr_zero(entries / kGroupChunks);
    return true;
}

void ChunkDirectory::release() {
    entries_.release();
    pool_.release();
    mask_ = 0;
    used_ = 0;
}

void ChunkDirectory::move_into(std::uint32_t* slots) {
    for (std::size_t i = 0; entries_.get() != nullptr && i <= mask_; ++i) {
        const std::uint64_t entry = entries_[i];
        if (entry == 0) continue;
        const std::size_t chunk = (entry >> 32) - 1;
        const std::size_t place = static_cast<std::uint32_t>(entry);
        std::memcpy(slots + chunk * kChunkSlots, pool_.get() + place * kChunkSlots, kChunkSlots * sizeof *slots);
    }
    release();
}

}  // namespace qmsh
