#include "compress/chunk_directory.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "compress/zeroed_array.h"
#include "memory_pages.h"

namespace qmsh {

using bucket_search::kChunkSlots;

alignas(64) const std::uint32_t ChunkDirectory::kZeroChunk[kChunkSlots] = {};

namespace {

// A large page, where the system has them: an array that starts on one takes no small pages
// before its first large one.
constexpr std::size_t kLargePage = std::size_t{2} << 20;

}  // namespace

bool ChunkDirectory::reserve(std::size_t positions) {
    const std::size_t most = std::min<std::size_t>(2 * std::max<std::size_t>(positions, 1), kTableChunks);
    // At most half the directory in use keeps the probes short; two groups at least.
    const std::size_t entries = std::bit_ceil(std::max<std::size_t>(2 * most, 2 * kGroupChunks));
    // Each starts on a large page where it spans one, else on a line, and has room for that
    // beyond its size: only the pages written are ever touched.
    const std::size_t entries_bytes = entries * sizeof(std::uint64_t);
    const std::size_t pool_bytes = most * kChunkSlots * sizeof(std::uint32_t);
    const std::size_t entries_alignment = entries_bytes >= kLargePage ? kLargePage : 64;
    const std::size_t pool_alignment = pool_bytes >= kLargePage ? kLargePage : 64;
    entries_memory_.reset(static_cast<std::uint64_t*>(std::calloc(entries_bytes + entries_alignment, 1)));
    pool_memory_.reset(static_cast<std::uint32_t*>(std::calloc(pool_bytes + pool_alignment, 1)));
    used_ = 0;
    if (entries_memory_ == nullptr || pool_memory_ == nullptr) {
        release();
        return false;
    }
    // Both are written wherever the hashes lead, the directory scattered and the pool from its
    // start on: large pages fault them in hundreds of times less often.
    memory_pages::prefer_large_pages(entries_memory_.get(), entries_bytes + entries_alignment);
    memory_pages::prefer_large_pages(pool_memory_.get(), pool_bytes + pool_alignment);
    entries_ = first_boundary(entries_memory_.get(), entries_alignment);
    pool_ = first_boundary(pool_memory_.get(), pool_alignment);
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

}  // namespace qmsh
