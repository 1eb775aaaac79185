#include "compress/chunk_directory.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/large_pages.h"

using bucket_search::kChunkSlots;

alignas(64) const std::uint32_t ChunkDirectory::kZeroChunk[kChunkSlots] = {};

bool ChunkDirectory::reserve(std::size_t positions) {
    const std::size_t most = std::min<std::size_t>(2 * std::max<std::size_t>(positions, 1), kTableChunks);
    // At most half the directory in use keeps the probes short.
    const std::size_t entries = std::bit_ceil(2 * most);
    entries_.reset(static_cast<std::uint64_t*>(std::calloc(entries, sizeof(std::uint64_t))));
    // One chunk more than needed, to start the pool on a 64-byte boundary.
    pool_memory_.reset(static_cast<std::uint32_t*>(std::calloc((most + 1) * kChunkSlots, sizeof(std::uint32_t))));
    used_ = 0;
    if (entries_ == nullptr || pool_memory_ == nullptr) {
        entries_.reset();
        pool_memory_.reset();
        mask_ = 0;
        pool_ = nullptr;
        return false;
    }
    // Both are written wherever the hashes lead, the directory scattered and the pool from its
    // start on: large pages fault them in hundreds of times less often.
    platform::prefer_large_pages(entries_.get(), entries * sizeof(std::uint64_t));
    platform::prefer_large_pages(pool_memory_.get(), (most + 1) * kChunkSlots * sizeof(std::uint32_t));
    const auto address = reinterpret_cast<std::uintptr_t>(pool_memory_.get());
    pool_ = pool_memory_.get() + ((64 - address % 64) % 64) / sizeof(std::uint32_t);
    mask_ = entries - 1;
    shift_ = 64 - std::countr_zero(entries);
    return true;
}

void ChunkDirectory::move_into(std::uint32_t* slots) {
    for (std::size_t i = 0; i <= mask_ && entries_ != nullptr; ++i) {
        const std::uint64_t entry = entries_[i];
        if (entry == 0) continue;
        const std::size_t chunk = (entry >> 32) - 1;
        const std::size_t place = static_cast<std::uint32_t>(entry);
        std::memcpy(slots + chunk * kChunkSlots, pool_ + place * kChunkSlots, kChunkSlots * sizeof *slots);
    }
    entries_.reset();
    pool_memory_.reset();
    pool_ = nullptr;
    mask_ = 0;
    used_ = 0;
}
