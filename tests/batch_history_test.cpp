// The table's history over a batch against a naive snapshot: the table as a slot-by-slot insert
// leaves it before each position of the batch, every slot that the position's search reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "compress/batch_history.h"
#include "compress/bucket_search.h"
#include "compress/match_table.h"
#include "generated_inputs.h"
#include "zeroed_memory.h"

using namespace qmsh;

namespace {

using namespace bucket_search;

struct HistoryCase {
    const char* name;
    std::function<Bytes(std::mt19937_64&, std::size_t)> make;
    std::size_t size;      // bytes of the block
    std::size_t before;    // positions entered one by one before the batch
    std::size_t batch;     // positions of the batch (cut at the block's end)
    unsigned pieces;       // hash chunks and table regions
};

const HistoryCase kCases[] = {
    {"words, one piece", words_text, 6000, 1000, 3000, 1},
    {"words, many pieces", words_text, 6000, 1000, 3000, 7},
    // Both hashes start at 0, so the first positions write one slot in both orders: the order-1
    // write replaces the position's own order-0 value.
    {"batch at the block's start", words_text, 5000, 0, 2500, 4},
    {"batch to the block's end", records, 5000, 2000, 4000, 5},
    {"block shorter than a hash chunk", words_text, 9, 0, 9, 3},
    {"one byte repeated", [](auto&, std::size_t n) { return Bytes(n, 'z'); }, 6000, 500, 5000, 3},
    {"two letters", two_letters, 7000, 3000, 4000, 16},
    {"runs and noise", runs_and_noise, 8000, 100, 7000, 6},
    // The largest batch, where a write's offset and its chain's length use all their bits.
    {"largest batch of one byte", [](auto&, std::size_t n) { return Bytes(n, 'z'); }, 70000, 1000,
     BatchHistory::kMostPositions, 5},
};

void PrintTo(const HistoryCase& c, std::ostream* os) { *os << c.name; }

class BatchHistoryCases : public testing::TestWithParam<HistoryCase> {};

TEST_P(BatchHistoryCases, EverySlotASearchReadsIsTakenBackToItsValueBeforeThePosition) {
    const HistoryCase& c = GetParam();
    std::mt19937_64 random(99);
    const MappedMemory block_memory(kBlockBufferSize, false);
    const MappedMemory table_memory(std::size_t{kTableSlots} * 4, false);
    auto* const data = block_memory.as<std::uint8_t>();
    std::uint32_t* const table = table_memory.as<std::uint32_t>();
    const Bytes input = c.make(random, c.size);
    std::copy(input.begin(), input.end(), data + kBlockStart);
    const auto data_end = static_cast<std::int32_t>(kBlockStart + input.size());
    const auto begin = static_cast<std::int32_t>(kBlockStart + c.before);
    const auto end = static_cast<std::int32_t>(std::min<std::size_t>(kBlockStart + c.before + c.batch, data_end));

    // The table before the batch: the positions before it entered one by one, and stray values
    // that name positions of the batch in slots those positions never write, as slots of an
    // earlier block do.
    FlatTable flat{table};
    std::uint32_t hashes[kOrders] = {0, 0};
    insert_into(flat, hashes, data, kBlockStart, begin - kBlockStart, data_end);
    std::vector<std::uint32_t> bucket_of[kOrders];
    {
        std::uint32_t h[kOrders] = {hashes[0], hashes[1]};
        walk_positions(data, begin, end, data_end, h[0], h[1], [&](std::int32_t, std::uint32_t h0, std::uint32_t h1) {
            bucket_of[0].push_back(h0);
            bucket_of[1].push_back(h1);
        });
    }
    for (int stray = 0; stray < 300; ++stray) {
        const std::size_t at = random() % bucket_of[1].size();
        const std::uint32_t slot = bucket_of[1][at] + static_cast<std::uint32_t>(random() % kHashBuckets[1]);
        const auto named = static_cast<std::uint32_t>(begin + random() % (end - begin) - kBlockStart);
        table[slot] = (static_cast<std::uint32_t>(random() % 256) << 24) | named;
    }

    // The naive snapshot: the values of the slots the batch writes, kept as they change.
    std::unordered_map<std::uint32_t, std::uint32_t> snapshot;
    for (std::int32_t p = begin; p < end; ++p)
        for (int k = 0; k < kOrders; ++k) {
            const std::uint32_t slot = bucket_of[k][p - begin] + (static_cast<std::uint32_t>(p) & (kHashBuckets[k] - 1));
            snapshot.emplace(slot, table[slot]);
        }

    BatchHistory batch;
    ASSERT_TRUE(batch.allocate(c.batch, c.pieces));
    batch.plan(begin, end, data_end, hashes, c.pieces);
    // Pieces of a step in any order, as threads take them.
    std::vector<unsigned> order(c.pieces);
    for (unsigned i = 0; i < c.pieces; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), random);
    for (unsigned piece : order) batch.hash_chunk(data, data_end, piece);
    batch.plan_lists();
    std::shuffle(order.begin(), order.end(), random);
    for (unsigned piece : order) batch.list_writes(data, piece);
    std::shuffle(order.begin(), order.end(), random);
    for (unsigned piece : order) batch.insert_region(table, piece);

    std::uint32_t after[kOrders] = {hashes[0], hashes[1]};
    walk_positions(data, begin, end, data_end, after[0], after[1], [](std::int32_t, std::uint32_t, std::uint32_t) {});
    EXPECT_EQ(batch.hashes_after()[0], after[0]);
    EXPECT_EQ(batch.hashes_after()[1], after[1]);

    alignas(64) std::uint32_t copy[kChunkSlots];
    std::size_t taken_back = 0;
    for (std::int32_t p = begin; p < end; ++p) {
        for (int k = 0; k < kOrders; ++k) {
            ASSERT_EQ(batch.bucket(p, k), bucket_of[k][p - begin]) << "position " << p - kBlockStart;
            for (std::uint32_t offset = 0; offset < kHashBuckets[k]; offset += kChunkSlots) {
                const std::uint32_t first = bucket_of[k][p - begin] + offset;
                const std::uint32_t* const chunk = batch.chunk_before(table, p, first, copy);
                if (chunk == copy) ++taken_back;
                for (std::uint32_t j = 0; j < kChunkSlots; ++j) {
                    const auto known = snapshot.find(first + j);
                    const std::uint32_t expected = known != snapshot.end() ? known->second : table[first + j];
                    ASSERT_EQ(chunk[j], expected) << "position " << p - kBlockStart << ", slot " << first + j;
                }
            }
        }
        const std::uint32_t value = (std::uint32_t{data[p]} << 24) | (static_cast<std::uint32_t>(p) & kPositionMask);
        for (int k = 0; k < kOrders; ++k)
            snapshot[bucket_of[k][p - begin] + (static_cast<std::uint32_t>(p) & (kHashBuckets[k] - 1))] = value;
    }
    // The batch's own writes were there to take back.
    if (end - begin > 1) {
        EXPECT_GT(taken_back, 0u);
    }
    // After the batch the table is the snapshot's.
    for (const auto& [slot, value] : snapshot) {
        ASSERT_EQ(table[slot], value) << "slot " << slot;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BatchHistoryCases, testing::ValuesIn(kCases),
                         [](const auto& info) { return test_name(info.param.name); });

}  // namespace
