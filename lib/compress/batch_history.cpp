#include "compress/batch_history.h"

#include <algorithm>
#include <bit>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "compress/bucket_search.h"

namespace qmsh {

using namespace bucket_search;

namespace {

// Slot writes that one thread keeps in flight: each slot is requested this many writes before it
// is written.
constexpr int kWritesAhead = 16;

// No write: the value a slot held came from before the batch.
constexpr std::uint32_t kNoWrite = ~std::uint32_t{0};

// The position of the block half that a slot's value names.
std::int32_t writer_of(std::uint32_t value) { return static_cast<std::int32_t>(value & kPositionMask) + kBlockStart; }

// Bit j is set when slot j of the kChunkSlots slots from `slots` stores a position of the block
// half from `first` up to first + count - 1 (offsets within the block half, below 2^24).
std::uint64_t slots_storing_positions(const std::uint32_t* slots, std::uint32_t first, std::uint32_t count) {
#ifdef __SSE2__
    const __m128i position_mask = _mm_set1_epi32(static_cast<int>(kPositionMask));
    const __m128i from = _mm_set1_epi32(static_cast<int>(first));
    const __m128i limit = _mm_set1_epi32(static_cast<int>(count));
    const __m128i below_zero = _mm_set1_epi32(-1);
    const auto* vectors = reinterpret_cast<const __m128i*>(slots);
    std::uint64_t mask = 0;
#pragma GCC unroll 16
    for (unsigned group = 0; group < kChunkSlots / 4; ++group) {
        // Both offsets lie below 2^24, so their difference is a small signed number.
        const __m128i offset = _mm_sub_epi32(_mm_and_si128(_mm_load_si128(vectors + group), position_mask), from);
        const __m128i inside = _mm_and_si128(_mm_cmpgt_epi32(offset, below_zero), _mm_cmplt_epi32(offset, limit));
        mask |= std::uint64_t{static_cast<std::uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(inside)))} << (4 * group);
    }
    return mask;
#else
    std::uint64_t mask = 0;
    for (std::uint32_t j = 0; j < kChunkSlots; ++j)
        mask |= std::uint64_t{(slots[j] & kPositionMask) - first < count} << j;
    return mask;
#endif
}

}  // namespace

bool BatchHistory::allocate(std::size_t positions, unsigned most_pieces) {
    return positions <= kMostPositions && entered_.allocate(positions) && writes_.allocate(2 * positions) &&
           chunk_start_.allocate(most_pieces + 1) &&
           chunk_hashes_.allocate(2 * std::size_t{most_pieces}) &&
           region_writes_.allocate(std::size_t{most_pieces} * row_slots(most_pieces), system::kCacheLine) &&
           region_start_.allocate(most_pieces + 1);
}

std::uint32_t* BatchHistory::region_row(unsigned chunk) const {
    return region_writes_.get() + std::size_t{chunk} * row_slots(pieces_);
}

// Chunk 0 goes on from the hashes carried into the batch. Every other chunk starts its own from
// zero with the updates of the 11 (order 0) or 5 (order 1) positions before it, which leave no
// trace of the value they started from. So a later chunk starts at least 11 positions into the
// block, whose updates all lie in this block, and no nearer than 11 to the data's end, where the
// updates stop.
void BatchHistory::plan(std::int32_t begin, std::int32_t end, std::int32_t data_end, const std::uint32_t* hashes,
                        unsigned pieces) {
    begin_ = begin;
    end_ = end;
    pieces_ = pieces;
    hashes_[0] = hashes[0];
    hashes_[1] = hashes[1];
    const std::int32_t low = std::max(begin, kBlockStart + kHashOrders[0]);
    const std::int32_t high = std::min(end, data_end - kHashOrders[0]);
    chunk_start_[0] = begin;
    for (unsigned c = 1; c < pieces; ++c)
        chunk_start_[c] = low <= high ? low + static_cast<std::int32_t>(std::int64_t{high - low} * c / pieces) : end;
    chunk_start_[pieces] = end;
}

void BatchHistory::hash_chunk(const std::uint8_t* data, std::int32_t data_end, unsigned index) {
    const std::int32_t from = chunk_start_[index];
    const std::int32_t to = chunk_start_[index + 1];
    if (index != 0 && from == to) return;
    std::uint32_t h0 = hashes_[0];
    std::uint32_t h1 = hashes_[1];
    if (index != 0) {
        h0 = hash_from_bytes<0>(data, from);
        h1 = hash_from_bytes<1>(data, from);
    }
    Entry* const out = entered_.get() - begin_;
    std::uint32_t* const counts = region_row(index);
    std::fill(counts, counts + pieces_, 0u);
    const unsigned pieces = pieces_;
    walk_positions(data, from, to, data_end, h0, h1, [&](std::int32_t i, std::uint32_t at0, std::uint32_t at1) {
        out[i].bucket[0] = at0;
        out[i].bucket[1] = at1;
        ++counts[region_of(slot_of(at0, i, 0), pieces)];
        ++counts[region_of(slot_of(at1, i, 1), pieces)];
    });
    chunk_hashes_[2 * index] = h0;
    chunk_hashes_[2 * index + 1] = h1;
}

const std::uint32_t* BatchHistory::hashes_after() const {
    unsigned last = pieces_ - 1;
    while (last > 0 && chunk_start_[last] == chunk_start_[last + 1]) --last;
    return chunk_hashes_.get() + 2 * last;
}

// Region r's list starts after those of the regions below it, and holds chunk 0's writes first,
// then chunk 1's, and so on: position order.
void BatchHistory::plan_lists() {
    std::uint32_t next = 0;
    for (unsigned r = 0; r < pieces_; ++r) {
        region_start_[r] = next;
        for (unsigned c = 0; c < pieces_; ++c) {
            std::uint32_t& slot_count = region_row(c)[r];
            // An empty chunk counted nothing this batch.
            const std::uint32_t count = chunk_start_[c] == chunk_start_[c + 1] ? 0 : slot_count;
            slot_count = next;
            next += count;
        }
    }
    region_start_[pieces_] = next;
}

void BatchHistory::list_writes(const std::uint8_t* data, unsigned index) {
    const std::int32_t from = chunk_start_[index];
    const std::int32_t to = chunk_start_[index + 1];
    std::uint32_t* const next = region_row(index);
    Entry* const entries = entered_.get() - begin_;
    SlotWrite* const list = writes_.get();
    const unsigned pieces = pieces_;
    for (std::int32_t i = from; i < to; ++i) {
        const std::uint32_t value = slot_value(data, i);
        Entry& entry = entries[i];
        const std::uint32_t slot0 = slot_of(entry.bucket[0], i, 0);
        const std::uint32_t slot1 = slot_of(entry.bucket[1], i, 1);
        const auto offset = static_cast<std::uint16_t>(i - begin_);
        const std::uint32_t w0 = next[region_of(slot0, pieces)]++;
        list[w0].value = value;
        list[w0].jump = slot0;
        list[w0].offset = offset;
        entry.write_at[0] = w0;
        const std::uint32_t w1 = next[region_of(slot1, pieces)]++;
        list[w1].value = value;
        list[w1].jump = slot1;
        list[w1].offset = offset;
        entry.write_at[1] = w1;
    }
}

void BatchHistory::insert_region(std::uint32_t* table, unsigned index) {
    SlotWrite* const list = writes_.get();
    const Entry* const entries = entered_.get() - begin_;
    const std::uint32_t from = region_start_[index];
    const std::uint32_t to = region_start_[index + 1];
    for (std::uint32_t w = from; w < std::min(to, from + kWritesAhead); ++w)
        __builtin_prefetch(table + list[w].jump, 1);
    for (std::uint32_t w = from; w < to; ++w) {
        if (w + kWritesAhead < to) __builtin_prefetch(table + list[w + kWritesAhead].jump, 1);
        SlotWrite& write = list[w];
        const std::int32_t position = begin_ + write.offset;
        const std::uint32_t written = write.jump;
        std::uint32_t& slot = table[written];
        const std::uint32_t replaced = slot;
        slot = write.value;
        write.value = replaced;
        // The value replaced was this batch's when a position before this one, or this position's
        // order-0 write just before its order-1 write, wrote this slot and so left its mark.
        const std::int32_t writer = writer_of(replaced);
        std::uint32_t earlier = kNoWrite;
        if (writer >= begin_ && writer < position) {
            earlier = last_write_of(written, writer);
        } else if (writer == position && entries[writer].write_at[1] == w) {
            if (slot_of(entries[writer].bucket[0], writer, 0) == written) earlier = entries[writer].write_at[0];
        }
        if (earlier == kNoWrite) {
            write.earlier = w;
            write.jump = w;
            write.depth = 0;
            continue;
        }
        // Skew-binary jump pointers: a jump spans as much as the two before it when those two span
        // the same, else one write.
        const SlotWrite& previous = list[earlier];
        const SlotWrite& jumped = list[previous.jump];
        write.earlier = earlier;
        write.depth = static_cast<std::uint16_t>(previous.depth + 1);
        write.jump = previous.depth - jumped.depth == jumped.depth - list[jumped.jump].depth ? jumped.jump : earlier;
    }
}

const std::uint32_t* BatchHistory::chunk_before(const std::uint32_t* table, std::int32_t position,
                                                std::uint32_t first, std::uint32_t* copy) const {
    const std::uint32_t* const chunk = table + first;
    std::uint64_t later = slots_storing_positions(chunk, static_cast<std::uint32_t>(position - kBlockStart),
                                                  static_cast<std::uint32_t>(end_ - position));
    if (later == 0) return chunk;
    std::memcpy(copy, chunk, kChunkSlots * sizeof *chunk);
    // The position's own two slots hold a value of the batch now; before the position they held
    // what its first write to each replaced.
    const Entry& entry = entered_[static_cast<std::size_t>(position - begin_)];
    const std::uint32_t own0 = slot_of(entry.bucket[0], position, 0);
    const std::uint32_t own1 = slot_of(entry.bucket[1], position, 1);
    if (own0 - first < kChunkSlots) {
        copy[own0 - first] = writes_[entry.write_at[0]].value;
        later &= ~(std::uint64_t{1} << (own0 - first));
    }
    if (own1 != own0 && own1 - first < kChunkSlots) {
        copy[own1 - first] = writes_[entry.write_at[1]].value;
        later &= ~(std::uint64_t{1} << (own1 - first));
    }
    // Every other slot left names a position of the batch from `position` on. A value that names
    // a position j that wrote this very slot was written by j (positions of the batch are told
    // apart by their low 24 bits; a value left from before the batch that named j would have been
    // replaced by j's write), and the slot held before `position` what the earliest write of its
    // chain from `position` on replaced. Any other value was already there before `position`.
    // The writers' entries are requested together, then their writes, so that the misses overlap.
    for (std::uint64_t ahead = later; ahead != 0; ahead &= ahead - 1) {
        const auto j = static_cast<std::uint32_t>(std::countr_zero(ahead));
        __builtin_prefetch(entered_.get() + (writer_of(chunk[j]) - begin_));
    }
    std::uint32_t write_of[kChunkSlots];
    for (std::uint64_t ahead = later; ahead != 0; ahead &= ahead - 1) {
        const auto j = static_cast<std::uint32_t>(std::countr_zero(ahead));
        write_of[j] = last_write_of(first + j, writer_of(chunk[j]));
        if (write_of[j] != kNoWrite) __builtin_prefetch(writes_.get() + write_of[j]);
    }
    for (; later != 0; later &= later - 1) {
        const auto j = static_cast<std::uint32_t>(std::countr_zero(later));
        if (write_of[j] != kNoWrite) copy[j] = held_before(position, write_of[j]);
    }
    return copy;
}

// Its order-1 write comes after its order-0 write.
std::uint32_t BatchHistory::last_write_of(std::uint32_t slot, std::int32_t writer) const {
    const Entry& entry = entered_[static_cast<std::size_t>(writer - begin_)];
    if (slot == slot_of(entry.bucket[1], writer, 1)) return entry.write_at[1];
    if (slot == slot_of(entry.bucket[0], writer, 0)) return entry.write_at[0];
    return kNoWrite;
}

std::uint32_t BatchHistory::held_before(std::int32_t position, std::uint32_t w) const {
    const SlotWrite* const list = writes_.get();
    const auto offset = static_cast<std::uint16_t>(position - begin_);
    for (;;) {
        const SlotWrite& write = list[w];
        if (write.earlier == w || list[write.earlier].offset < offset) return write.value;
        w = list[write.jump].offset >= offset ? write.jump : write.earlier;
    }
}

}  // namespace qmsh
