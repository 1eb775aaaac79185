// The library's zero-filled memory: on the boundary asked for, zero throughout, and the same
// memory after a move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "system/memory.h"

namespace {

using qmsh::system::ZeroedArray;

TEST(ZeroedMemory, StartsOnTheBoundaryAskedForAndReadsZeroThroughout) {
    for (const std::size_t alignment : {std::size_t{1}, std::size_t{16}, qmsh::system::kCacheLine, std::size_t{4096},
                                        qmsh::system::kLargePage}) {
        for (const std::size_t count : {std::size_t{1}, std::size_t{1000}, std::size_t{3} << 20}) {
            ZeroedArray<std::uint32_t> array;
            ASSERT_TRUE(array.allocate(count, alignment));
            // An alignment of 1 is weaker than what the items themselves need, so the larger of
            // the two is checked: for 1 the address must still be a multiple of
            // alignof(std::uint32_t).
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(array.get()) % std::max(alignment, alignof(std::uint32_t)), 0u)
                << alignment;
            // Must run before the fill below. The array is destroyed each turn full of nonzero
            // items, so a later allocation that got the same memory back without clearing would
            // fail here.
            EXPECT_TRUE(std::all_of(array.get(), array.get() + count, [](std::uint32_t item) { return item == 0; }));
            // All of it is the caller's to write.
            std::fill(array.get(), array.get() + count, 0xA5A5A5A5u);
        }
    }
}

TEST(ZeroedMemory, MovesAndReleases) {
    ZeroedArray<std::uint64_t> first;
    ASSERT_TRUE(first.allocate(64, qmsh::system::kCacheLine));
    first[5] = 7;
    std::uint64_t* const items = first.get();
    ZeroedArray<std::uint64_t> second = std::move(first);
    EXPECT_EQ(first.get(), nullptr);
    EXPECT_EQ(second.get(), items);
    EXPECT_EQ(second[5], 7u);
    second.release();
    EXPECT_EQ(second.get(), nullptr);
}

TEST(ZeroedMemory, RefusesASizeBeyondTheAddressSpace) {
    ZeroedArray<std::uint64_t> array;
    // With a 64-bit size_t this is 2^62 - 1 items of 8 bytes, which wraps to 2^64 - 8; rounding
    // that up to a page would wrap again, to 0.
    EXPECT_FALSE(array.allocate(SIZE_MAX / 4, qmsh::system::kLargePage));
    EXPECT_EQ(array.get(), nullptr);
}

}  // namespace
