// The match table's history over one batch of positions: every slot write of the batch done at
// once, and each slot taken back to what it held before any position of the batch.
//
// Why that is possible: every position of a block is entered into both hash orders once, in
// position order, whatever the parse makes of it, and the hashes take in bytes only. So the
// writes of a batch are known before it is parsed, and the table before position p is the table
// after the batch with the writes of p and later positions undone.
//
// The steps, each split into pieces that threads take in any order:
//   1. hash_chunk: the two hashes of every position (a hash no longer depends on what it took in
//      11 or 5 updates before, so a chunk starts its own from the bytes before it), counting how
//      many of the chunk's slot writes fall in each table region;
//   2. plan_lists once, then list_writes: every write put in its region's list, in position order;
//   3. insert_region: each region's writes done in order, each keeping the value it replaced and
//      its place in the chain of writes to its slot.
// Then chunk_before reads the table as it stood before any position of the batch, from any
// thread, until the next batch's step 3 on the same table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "compress/match_finder.h"
#include "system/memory.h"

namespace qmsh {

class BatchHistory {
public:
    // The most positions of a batch: a write keeps its position's offset in the batch, and the
    // length of its slot's chain, in 16 bits. (A slot is written by the positions of one residue
    // modulo 64 and one modulo 512, so by at most 2^10 + 2^7 of a batch.)
    static constexpr std::size_t kMostPositions = std::size_t{1} << 16;

    // Room for batches of up to `positions` positions (at most kMostPositions) split into up to
    // `most_pieces` pieces. False when the memory could not be had.
    bool allocate(std::size_t positions, unsigned most_pieces);

    // A batch of the positions [begin, end) of a block whose data ends at data_end, entered from
    // the hashes `hashes` on, in `pieces` hash chunks and table regions.
    void plan(std::int32_t begin, std::int32_t end, std::int32_t data_end, const std::uint32_t* hashes,
              unsigned pieces);
    // Step 1 for chunk `index`.
    void hash_chunk(const std::uint8_t* data, std::int32_t data_end, unsigned index);
    // Once every chunk is hashed: where each region's list and each chunk's part of it begin.
    void plan_lists();
    // Step 2 for chunk `index`.
    void list_writes(const std::uint8_t* data, unsigned index);
    // Step 3 for region `index`, on the table that held the slots before the batch.
    void insert_region(std::uint32_t* table, unsigned index);

    std::int32_t begin() const { return begin_; }
    std::int32_t end() const { return end_; }
    // The hash of order k that `position` of the batch is entered under (after step 1).
    std::uint32_t bucket(std::int32_t position, int k) const { return entered_[position - begin_].bucket[k]; }
    // Both hashes after the batch's last position: those the next batch starts from.
    const std::uint32_t* hashes_after() const;

    // The kChunkSlots slots from `first` on as they stood before `position`: the table itself when
    // no position from there to the batch's end wrote any of them, else `copy` with those slots
    // taken back.
    const std::uint32_t* chunk_before(const std::uint32_t* table, std::int32_t position, std::uint32_t first,
                                      std::uint32_t* copy) const;
    // Asks for what chunk_before reads of `position`'s own slots, ahead of its search.
    void prefetch_own_writes(std::int32_t position) const {
        const Entry& entry = entered_[static_cast<std::size_t>(position - begin_)];
        __builtin_prefetch(writes_.get() + entry.write_at[0]);
        __builtin_prefetch(writes_.get() + entry.write_at[1]);
    }

private:
    // One slot write. Until it is done it holds the value to write and, in `jump`, the slot; from
    // then on the value it replaced and its place in its slot's chain. The writes of one slot form
    // a chain back in time, with jump pointers (each to an earlier write of the chain, chosen so
    // that any earlier write is reached in a number of steps that grows with the logarithm of the
    // chain's length): a slot that a run of repeated bytes rewrites thousands of times in a batch
    // is taken back to any position quickly. Sixteen bytes, four to a line, as taking a slot back
    // reads them at random.
    struct SlotWrite {
        std::uint32_t value;
        std::uint32_t earlier;  // the chain's previous write, or the write itself for its first
        std::uint32_t jump;
        std::uint16_t offset;  // the writing position's, from the batch's begin
        std::uint16_t depth;   // 0 for the chain's first write
    };
    // Per position, in one record so that taking a slot back reads one line.
    struct Entry {
        std::uint32_t bucket[kOrders];    // the hashes it is entered under
        std::uint32_t write_at[kOrders];  // where its writes are in writes_
    };

    // The region of `slot` among `pieces`, the batch's (passed in a local, as the loops that store
    // through uint32_t pointers would otherwise reload it for every write).
    static unsigned region_of(std::uint32_t slot, unsigned pieces) {
        return static_cast<unsigned>((std::uint64_t{slot} * pieces) >> kTableBits);
    }
    static constexpr unsigned kRowSlots = system::kCacheLine / sizeof(std::uint32_t);  // counts in a line
    static std::size_t row_slots(unsigned pieces) {
        return (std::size_t{pieces} + kRowSlots - 1) / kRowSlots * kRowSlots;
    }
    // Chunk `chunk`'s row of region_writes_.
    std::uint32_t* region_row(unsigned chunk) const;
    // What the slot of write w, a write of a position from `position` on, held before `position`.
    std::uint32_t held_before(std::int32_t position, std::uint32_t w) const;
    // The write of `slot` that position `writer` made last, or kNoWrite when it wrote another slot.
    std::uint32_t last_write_of(std::uint32_t slot, std::int32_t writer) const;

    std::int32_t begin_ = 0;
    std::int32_t end_ = 0;
    unsigned pieces_ = 1;
    std::uint32_t hashes_[kOrders] = {0, 0};  // both hashes at begin_
    system::ZeroedArray<Entry> entered_;               // at position - begin_
    system::ZeroedArray<SlotWrite> writes_;
    system::ZeroedArray<std::int32_t> chunk_start_;    // per hash chunk, and the batch's end after the last
    system::ZeroedArray<std::uint32_t> chunk_hashes_;  // per hash chunk: both hashes after its last position
    // Per hash chunk, a row of one count per table region: first how many of the chunk's writes
    // fall into the region, then where in writes_ the next of them goes. Rows start on cache lines
    // of their own, as each chunk's thread updates its row for every write (sharing lines with the
    // neighbouring chunks' rows, the whole compression took 1.08 times as long on 4 threads and 1.21
    // on 8).
    system::ZeroedArray<std::uint32_t> region_writes_;
    system::ZeroedArray<std::uint32_t> region_start_;  // per region, and the end of the last
};

}  // namespace qmsh
