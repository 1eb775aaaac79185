#include "compress/chunk_directory.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "system/large_pages.h"

using bucket_search::kChunkSlots;

alignas(64) const std::uint32_t ChunkDirectory::kZeroChunk[kChunkSlots] = {};

namespace {

// The first 64-byte boundary at or above `memory`, which calloc aligns for 16 bytes at least.
template <class T>
T* first_line(T* memory) {
    const auto address = reinterpret_cast<std::uintptr_t>(memory);
    return memory + ((64 - address % 64) % 64) / sizeof(T);
}

}  // namespace

bool ChunkDirectory::reserve(std::size_t positions) {
    const std::size_t most = std::min<std::size_t>(2 * std::max<std::size_t>(positions, 1), kTableChunks);
    // At most half the directory in use keeps the probes short; two groups at least.
    const std::size_t entries = std::bit_ceil(std::max<std::size_t>(2 * most, 2 * kGroupChunks));
    // A line more than needed of each, to start them on a 64-byte boundary.
    entries_memory_.reset(static_cast<std::uint64_t*>(std::calloc(entries + 8, sizeof(std::uint64_t))));
    pool_memory_.reset(static_cast<std::uint32_t*>(std::calloc((most + 1) * kChunkSlots, sizeof(std::uint32_t))));
    used_ = 0;
    if (entries_memory_ == nullptr || pool_memory_ == nullptr) {
        release();
        return false;
    }
    // Both are written wherever the hashes lead, the directory scattered and the pool from its
    // start on: large pages fault them in hundreds of times less often.
    qmsh::system::prefer_large_pages(entries_memory_.get(), (entries + 8) * sizeof(std::uint64_t));
    qmsh::system::prefer_large_pages(pool_memory_.get(), (most + 1) * kChunkSlots * sizeof(std::uint32_t));
    entries_ = first_line(entries_memory_.get());
    pool_ = first_line(pool_memory_.get());
    mask_ = entries - 1;
    shift_ = 64 - std::countr_zero(entries / kGroupChunks);
    return true;
}

void ChunkDirectory::release() {
    entries_memory_.reset();
    pool_memory_.reset();
    entries_ = nullptr;
    pool_ = nullptr;
    mask_ = 0;
    used_ = 0;
}

void ChunkDirectory::move_into(std::uint32_t* slots) {
    for (std::size_t i = 0; entries_ != nullptr && i <= mask_; ++i) {
        const std::uint64_t entry = entries_[i];
        if (entry == 0) continue;
        const std::size_t chunk = (entry >> 32) - 1;
        const std::size_t place = static_cast<std::uint32_t>(entry);
        std::memcpy(slots + chunk * kChunkSlots, pool_ + place * kChunkSlots, kChunkSlots * sizeof *slots);
    }
    release();
}
