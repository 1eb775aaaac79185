#include "compress/parallel_compressor.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <utility>

#include "compress/bucket_search.h"
#include "compress/compress_block.h"
#include "compress/worker_pool.h"

using namespace bucket_search;

namespace {

// Slot writes that one thread of the batch insert keeps in flight: each slot is requested this
// many writes before it is written.
constexpr int kWritesAhead = 16;

// After this many updates a hash of order k no longer depends on its value before them: 44^11 is
// a multiple of 2^22 and 48^5 of 2^19, and a hash is a multiple of 2^6 or 2^9 below 2^28.
constexpr std::int32_t kForgetfulUpdates[kOrders] = {11, 5};

// A segment's state; the calling thread also knows the segments it parses itself.
constexpr std::uint8_t kSegmentFree = 0;
constexpr std::uint8_t kSegmentClaimed = 1;
constexpr std::uint8_t kSegmentParsed = 2;
constexpr std::uint8_t kSegmentOwn = 3;

// No write: the value a slot held came from before the batch.
constexpr std::uint32_t kNoWrite = ~std::uint32_t{0};

// A kept search result's mark: a search ran at this position (with its SearchStops beside it).
constexpr std::uint8_t kSearched = 0x80;

// Hash chunks and table regions of a batch per thread.
constexpr unsigned kPiecesPerThread = 4;

// Zero-filled memory that may fail to come, freed with the object.
template <class T>
class Array {
public:
    Array() = default;
    ~Array() { std::free(items_); }
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;
    // False when the memory could not be had.
    bool allocate(std::size_t count) {
        items_ = static_cast<T*>(std::calloc(count, sizeof(T)));
        return items_ != nullptr;
    }
    T* get() const { return items_; }

private:
    T* items_ = nullptr;
};

// The batch's slot writes, region after region, each region's in position order. A write holds
// the value to write until it is done, and the value it replaced from then on. The writes of one
// slot form a chain back in time, with jump pointers (each to an earlier write of the chain,
// chosen so that any earlier write is reached in a number of steps that grows with the logarithm
// of the chain's length): a slot that a run of repeated bytes rewrites thousands of times in a
// batch is taken back to any position quickly.
struct SlotWrite {
    std::uint32_t slot;
    std::uint32_t value;
    std::int32_t position;
    std::uint32_t earlier;  // the chain's previous write, or the write itself for its first
    std::uint32_t jump;
    std::uint32_t depth;  // 0 for the chain's first write
};

// One batch's positions, their hashes and their writes. Two of them take turns: the next batch is
// hashed and listed while the current one is parsed.
struct Batch {
    bool allocate(std::size_t positions, unsigned pieces) {
        return entered.allocate(positions) && writes.allocate(2 * positions) && chunk_start.allocate(pieces + 1) &&
               chunk_hashes.allocate(2 * std::size_t{pieces}) &&
               region_writes.allocate(std::size_t{pieces} * pieces) && region_start.allocate(pieces + 1);
    }

    std::int32_t begin = 0;
    std::int32_t end = 0;
    std::uint32_t hashes[kOrders] = {0, 0};  // both hashes at `begin`
    // Per position, at position - begin, in one record so that taking a slot back reads one line.
    struct Entry {
        std::uint32_t bucket[kOrders];    // the hashes it is entered under
        std::uint32_t write_at[kOrders];  // where its writes are in `writes`
    };
    Array<Entry> entered;
    Array<SlotWrite> writes;
    Array<std::int32_t> chunk_start;    // per hash chunk, and the batch's end after the last
    Array<std::uint32_t> chunk_hashes;  // per hash chunk: both hashes after its last position
    // Per hash chunk and table region (chunk * pieces + region): first how many of the chunk's
    // writes fall into the region, then where in `writes` the first of them goes.
    Array<std::uint32_t> region_writes;
    Array<std::uint32_t> region_start;  // per region, and the end of the last
};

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

struct ParallelCompressor::State {
    State(const ParallelSettings& settings, std::size_t batch, std::int32_t segment)
        : batch_positions(static_cast<std::int32_t>(batch)), segment_positions(segment) {
        // Every thread but the calling one needs nothing of its own; the pool is started only
        // when the memory of the batches is there, and shrinks the pieces when it starts fewer.
        const unsigned most_pieces = kPiecesPerThread * settings.threads;
        if (!batches[0].allocate(batch, most_pieces) || !batches[1].allocate(batch, most_pieces) ||
            !found.allocate(batch) || !marks.allocate(batch) || !segment_state.allocate(batch))
            return;
        pool.reset(new (std::nothrow) WorkerPool(settings.threads));
        if (pool == nullptr) return;
        threads = pool->size();
        pieces = kPiecesPerThread * threads;
    }

    void compress_block(match_finder& finder, std::uint8_t* data, std::int32_t data_end, bool near_distance,
                        TokenOutput& out);

    // Step 1: the buckets of the positions of chunk `index` of a batch, and how many of their
    // writes fall into each table region.
    void hash_chunk(Batch& batch, unsigned index);
    // Step 2: the writes of the positions of chunk `index`, each put in its region's list, which
    // holds them in position order.
    void list_writes(Batch& batch, unsigned index);
    // Step 3: the writes of the table region `index` of the current batch.
    void insert_region(unsigned index);
    // Step 4, on every thread but the calling one: the next batch's steps 1 and 2 when `next` is
    // given, and speculative parses of the current batch's segments, as long as there are any.
    void parse_segments(Batch* next);
    // One speculative parse; false when there are no segments left.
    bool parse_segment();
    bool claim_segment(std::size_t segment);
    // Step 5, on the calling thread while step 4 runs: the true parse from `position` to the
    // batch's end or beyond.
    void follow_parse(std::int32_t& position, std::int32_t& pending, match_finder& finder, TokenOutput& out);

    // Steps 1 and 2 of a batch from `begin` on, given the hashes there, on every thread.
    void prepare(Batch& batch, std::int32_t begin, const std::uint32_t* hashes);
    void plan_hash_chunks(Batch& batch);
    void plan_region_lists(Batch& batch);
    // Both hashes after the batch's end: those after its last chunk that has positions.
    const std::uint32_t* hashes_after(const Batch& batch) const;
    template <class Step>
    void run_pieces(Step&& step);
    unsigned region_of(std::uint32_t slot) const {
        return static_cast<unsigned>((std::uint64_t{slot} * pieces) >> Hash_Table_Size);
    }
    SearchResult search_before(std::int32_t position) const;
    const std::uint32_t* chunk_before(std::int32_t position, std::uint32_t first, std::uint32_t* copy) const;
    std::uint32_t slot_before(std::int32_t position, std::uint32_t slot, std::uint32_t value) const;
    std::uint32_t last_write_of(const Batch& batch, std::uint32_t slot, std::int32_t writer) const;

    const std::int32_t batch_positions;
    const std::int32_t segment_positions;
    Batch batches[2];
    // Per position of the current batch, at position - its begin.
    Array<FoundMatch> found;    // a speculative search's result
    Array<std::uint8_t> marks;  // kSearched and SearchStops, or 0 where no search ran
    // Per segment of the current batch: kSegmentFree, kSegmentClaimed or kSegmentParsed, read and
    // written atomically.
    Array<std::uint8_t> segment_state;
    std::unique_ptr<WorkerPool> pool;
    unsigned threads = 1;
    // Hash chunks and table regions per batch; each thread takes the next one left, so that a
    // thread the system holds back delays a step by a piece at most.
    unsigned pieces = 0;
    std::atomic<unsigned> next_piece{0};
    // The next batch's steps 1 and 2 during step 4: pieces hashed, and the lists' pieces.
    std::atomic<unsigned> next_hash_piece{0};
    std::atomic<unsigned> hashed_pieces{0};
    std::atomic<bool> lists_planned{false};
    std::atomic<unsigned> next_list_piece{0};

    // The block and the batch being compressed.
    const std::uint8_t* data = nullptr;
    std::int32_t data_end = 0;
    bool near_distance = false;
    std::uint32_t* table = nullptr;
    const Batch* current = nullptr;
    std::int32_t parse_from = 0;
    std::atomic<std::int32_t> next_segment{0};
};

ParallelCompressor::ParallelCompressor(const ParallelSettings& settings) {
    if (settings.threads <= 1) return;
    const std::size_t batch = static_cast<std::size_t>(std::clamp(settings.batch_positions, 1, kBlockSize));
    const std::int32_t segment = std::max(settings.segment_positions, 1);
    state_.reset(new (std::nothrow) State(settings, batch, segment));
    if (state_ != nullptr && state_->threads <= 1) state_.reset();
}

ParallelCompressor::~ParallelCompressor() = default;

unsigned ParallelCompressor::threads() const { return state_ != nullptr ? state_->threads : 1; }

void ParallelCompressor::compress_block(match_finder& finder, std::uint8_t* data, std::int32_t data_end,
                                        bool near_distance, TokenOutput& out) {
    if (state_ == nullptr) return ::compress_block(finder, data, data_end, near_distance, out);
    state_->compress_block(finder, data, data_end, near_distance, out);
}

template <class Step>
void ParallelCompressor::State::run_pieces(Step&& step) {
    next_piece.store(0, std::memory_order_relaxed);
    auto job = [&](unsigned) {
        for (unsigned piece; (piece = next_piece.fetch_add(1, std::memory_order_relaxed)) < pieces;) step(piece);
    };
    pool->run(job);
}

void ParallelCompressor::State::prepare(Batch& batch, std::int32_t begin, const std::uint32_t* hashes) {
    batch.begin = begin;
    batch.end = begin + std::min(batch_positions, data_end - begin);
    batch.hashes[0] = hashes[0];
    batch.hashes[1] = hashes[1];
    plan_hash_chunks(batch);
}

const std::uint32_t* ParallelCompressor::State::hashes_after(const Batch& batch) const {
    unsigned last = pieces - 1;
    while (last > 0 && batch.chunk_start.get()[last] == batch.chunk_start.get()[last + 1]) --last;
    return batch.chunk_hashes.get() + 2 * last;
}

void ParallelCompressor::State::compress_block(match_finder& finder, std::uint8_t* block, std::int32_t end_of_data,
                                               bool near, TokenOutput& out) {
    data = block;
    data_end = end_of_data;
    near_distance = near;
    table = finder.table;
    std::int32_t position = kBlockStart;
    std::int32_t pending = 0;
    Batch* now = &batches[0];
    Batch* next = &batches[1];
    const auto hash_and_list = [&](Batch& batch) {
        run_pieces([&](unsigned piece) { hash_chunk(batch, piece); });
        plan_region_lists(batch);
        run_pieces([&](unsigned piece) { list_writes(batch, piece); });
    };
    prepare(*now, kBlockStart, finder.HashValue);
    hash_and_list(*now);
    for (;;) {
        current = now;
        run_pieces([&](unsigned piece) { insert_region(piece); });
        const bool more = now->end < data_end;
        if (more) prepare(*next, now->end, hashes_after(*now));
        // A match found in an earlier batch may cover this one.
        if (position < now->end) {
            parse_from = position;
            next_segment.store(0, std::memory_order_relaxed);
            const auto segments = static_cast<std::size_t>((now->end - parse_from - 1) / segment_positions + 1);
            std::memset(segment_state.get(), kSegmentFree, segments);
            next_hash_piece.store(0, std::memory_order_relaxed);
            hashed_pieces.store(0, std::memory_order_relaxed);
            lists_planned.store(false, std::memory_order_relaxed);
            next_list_piece.store(0, std::memory_order_relaxed);
            auto parse_job = [&](unsigned index) {
                if (index == 0) follow_parse(position, pending, finder, out);
                else parse_segments(more ? next : nullptr);
            };
            pool->run(parse_job);
        } else if (more) {
            hash_and_list(*next);
        }
        if (!more) break;
        std::swap(now, next);
    }
    const std::uint32_t* const hashes = hashes_after(*now);
    finder.HashValue[0] = hashes[0];
    finder.HashValue[1] = hashes[1];
    write_literal(data, data_end, pending, out);
    if (data_end == kBlockBufferSize) std::memcpy(block, block + kBlockStart, kBlockSize);
}

// Chunk 0 goes on from the hashes carried into the batch. Every other chunk starts its own from
// zero with the updates of the 11 (order 0) or 5 (order 1) positions before it, which leave no
// trace of the value they started from. So a later chunk starts at least 11 positions into the
// block, whose updates all lie in this block, and no nearer than 11 to the data's end, where the
// updates stop.
void ParallelCompressor::State::plan_hash_chunks(Batch& batch) {
    std::int32_t* start = batch.chunk_start.get();
    const std::int32_t low = std::max(batch.begin, kBlockStart + HASHORDER[0]);
    const std::int32_t high = std::min(batch.end, data_end - HASHORDER[0]);
    start[0] = batch.begin;
    for (unsigned c = 1; c < pieces; ++c)
        start[c] = low <= high ? low + static_cast<std::int32_t>(std::int64_t{high - low} * c / pieces) : batch.end;
    start[pieces] = batch.end;
}

void ParallelCompressor::State::hash_chunk(Batch& batch, unsigned index) {
    const std::int32_t from = batch.chunk_start.get()[index];
    const std::int32_t to = batch.chunk_start.get()[index + 1];
    if (index != 0 && from == to) return;
    std::uint32_t h0 = batch.hashes[0];
    std::uint32_t h1 = batch.hashes[1];
    if (index != 0) {
        h0 = 0;
        h1 = 0;
        for (std::int32_t j = from - kForgetfulUpdates[0]; j < from; ++j)
            h0 = advance_hash<0>(h0, data[j + HASHORDER[0]]);
        for (std::int32_t j = from - kForgetfulUpdates[1]; j < from; ++j)
            h1 = advance_hash<1>(h1, data[j + HASHORDER[1]]);
    }
    Batch::Entry* const out = batch.entered.get() - batch.begin;
    std::uint32_t* const counts = batch.region_writes.get() + std::size_t{index} * pieces;
    std::fill(counts, counts + pieces, 0u);
    walk_positions(data, from, to, data_end, h0, h1, [&](std::int32_t i, std::uint32_t at0, std::uint32_t at1) {
        out[i].bucket[0] = at0;
        out[i].bucket[1] = at1;
        const auto at = static_cast<std::uint32_t>(i);
        ++counts[region_of(at0 + (at & (HASHBUCKET[0] - 1)))];
        ++counts[region_of(at1 + (at & (HASHBUCKET[1] - 1)))];
    });
    batch.chunk_hashes.get()[2 * index] = h0;
    batch.chunk_hashes.get()[2 * index + 1] = h1;
}

// Region r's list starts after those of the regions below it, and holds chunk 0's writes first,
// then chunk 1's, and so on: position order.
void ParallelCompressor::State::plan_region_lists(Batch& batch) {
    std::uint32_t* const counts = batch.region_writes.get();
    std::uint32_t next = 0;
    for (unsigned r = 0; r < pieces; ++r) {
        batch.region_start.get()[r] = next;
        for (unsigned c = 0; c < pieces; ++c) {
            std::uint32_t& slot_count = counts[std::size_t{c} * pieces + r];
            // An empty chunk counted nothing this batch.
            const std::uint32_t count = batch.chunk_start.get()[c] == batch.chunk_start.get()[c + 1] ? 0 : slot_count;
            slot_count = next;
            next += count;
        }
    }
    batch.region_start.get()[pieces] = next;
}

void ParallelCompressor::State::list_writes(Batch& batch, unsigned index) {
    const std::int32_t from = batch.chunk_start.get()[index];
    const std::int32_t to = batch.chunk_start.get()[index + 1];
    std::uint32_t* const next = batch.region_writes.get() + std::size_t{index} * pieces;
    Batch::Entry* const entries = batch.entered.get() - batch.begin;
    SlotWrite* const list = batch.writes.get();
    for (std::int32_t i = from; i < to; ++i) {
        const auto at = static_cast<std::uint32_t>(i);
        const std::uint32_t value = (std::uint32_t{data[i]} << 24) | (at & kPositionMask);
        Batch::Entry& entry = entries[i];
        const std::uint32_t slot0 = entry.bucket[0] + (at & (HASHBUCKET[0] - 1));
        const std::uint32_t slot1 = entry.bucket[1] + (at & (HASHBUCKET[1] - 1));
        const std::uint32_t w0 = next[region_of(slot0)]++;
        list[w0] = SlotWrite{slot0, value, i, 0, 0, 0};
        entry.write_at[0] = w0;
        const std::uint32_t w1 = next[region_of(slot1)]++;
        list[w1] = SlotWrite{slot1, value, i, 0, 0, 0};
        entry.write_at[1] = w1;
    }
}

void ParallelCompressor::State::insert_region(unsigned index) {
    const Batch& batch = *current;
    SlotWrite* const list = batch.writes.get();
    const std::uint32_t from = batch.region_start.get()[index];
    const std::uint32_t to = batch.region_start.get()[index + 1];
    for (std::uint32_t w = from; w < std::min(to, from + kWritesAhead); ++w)
        __builtin_prefetch(table + list[w].slot, 1);
    for (std::uint32_t w = from; w < to; ++w) {
        if (w + kWritesAhead < to) __builtin_prefetch(table + list[w + kWritesAhead].slot, 1);
        SlotWrite& write = list[w];
        std::uint32_t& slot = table[write.slot];
        const std::uint32_t replaced = slot;
        slot = write.value;
        write.value = replaced;
        // The value replaced was this batch's when a position before this one, or this position's
        // order-0 write just before its order-1 write, wrote this slot and so left its mark.
        const std::int32_t writer = static_cast<std::int32_t>(replaced & kPositionMask) + kBlockStart;
        std::uint32_t earlier = kNoWrite;
        if (writer >= batch.begin && writer < write.position) {
            earlier = last_write_of(batch, write.slot, writer);
        } else if (writer == write.position && batch.entered.get()[writer - batch.begin].write_at[1] == w) {
            const std::uint32_t order0 = batch.entered.get()[writer - batch.begin].write_at[0];
            if (list[order0].slot == write.slot) earlier = order0;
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
        write.depth = previous.depth + 1;
        write.jump = previous.depth - jumped.depth == jumped.depth - list[jumped.jump].depth ? jumped.jump : earlier;
    }
}

void ParallelCompressor::State::parse_segments(Batch* next) {
    if (next == nullptr) {
        while (parse_segment()) {
        }
        return;
    }
    for (;;) {
        const unsigned hash_piece = next_hash_piece.fetch_add(1, std::memory_order_relaxed);
        if (hash_piece < pieces) {
            hash_chunk(*next, hash_piece);
            // The last chunk hashed plans the lists, which open them.
            if (hashed_pieces.fetch_add(1, std::memory_order_acq_rel) + 1 == pieces) {
                plan_region_lists(*next);
                lists_planned.store(true, std::memory_order_release);
            }
            continue;
        }
        if (lists_planned.load(std::memory_order_acquire)) {
            const unsigned list_piece = next_list_piece.fetch_add(1, std::memory_order_relaxed);
            if (list_piece < pieces) {
                list_writes(*next, list_piece);
                continue;
            }
            while (parse_segment()) {
            }
            return;
        }
        // Some chunk is still being hashed: parse meanwhile, and wait for the lists only when
        // there is nothing left to parse.
        if (!parse_segment()) {
            while (!lists_planned.load(std::memory_order_acquire)) std::this_thread::yield();
        }
    }
}

bool ParallelCompressor::State::parse_segment() {
    const Batch& batch = *current;
    const auto segment = next_segment.fetch_add(1, std::memory_order_relaxed);
    const std::int64_t from = parse_from + std::int64_t{segment} * segment_positions;
    if (from >= batch.end) return false;
    if (!claim_segment(static_cast<std::size_t>(segment))) return true;
    std::uint8_t* const mark = marks.get() - batch.begin;
    FoundMatch* const result = found.get() - batch.begin;
    const auto to = static_cast<std::int32_t>(std::min<std::int64_t>(batch.end, from + segment_positions));
    std::memset(mark + from, 0, static_cast<std::size_t>(to - from));
    for (auto position = static_cast<std::int32_t>(from); position < to;) {
        const SearchResult searched = search_before(position);
        result[position] = searched.found;
        mark[position] = kSearched | searched.stops;
        const bool match = accept_match(searched.found.length, position - searched.found.source);
        position += match ? searched.found.length : 1;
    }
    std::atomic_ref(segment_state.get()[segment]).store(kSegmentParsed, std::memory_order_release);
    return true;
}

bool ParallelCompressor::State::claim_segment(std::size_t segment) {
    std::uint8_t free = kSegmentFree;
    return std::atomic_ref(segment_state.get()[segment])
        .compare_exchange_strong(free, kSegmentClaimed, std::memory_order_acq_rel);
}

// The calling thread walks behind the speculative parses, or among them: a segment no thread has
// claimed yet it claims and searches itself; while a thread is still parsing the segment it has
// reached, it parses one further on, and it searches itself only when none is left.
void ParallelCompressor::State::follow_parse(std::int32_t& position, std::int32_t& pending, match_finder& finder,
                                             TokenOutput& out) {
    const Batch& batch = *current;
    const std::uint8_t* const mark = marks.get() - batch.begin;
    const FoundMatch* const result = found.get() - batch.begin;
    const auto state_of = [&](std::size_t segment) {
        return std::atomic_ref(segment_state.get()[segment]).load(std::memory_order_acquire);
    };
    std::size_t segment = SIZE_MAX;
    std::uint8_t state = kSegmentFree;  // of `segment`, as far as this thread knows
    while (position < batch.end) {
        const auto here = static_cast<std::size_t>((position - parse_from) / segment_positions);
        if (here != segment) {
            segment = here;
            state = claim_segment(segment) ? kSegmentOwn : state_of(segment);
        } else if (state == kSegmentClaimed) {
            state = state_of(segment);
        }
        // A thread is still parsing this segment: parse one further on meanwhile, while there is one.
        while (state == kSegmentClaimed && parse_segment()) state = state_of(segment);
        const bool kept = state == kSegmentParsed && (mark[position] & kSearched) != 0;
        const SearchResult searched =
            kept ? SearchResult{result[position], static_cast<std::uint8_t>(mark[position] & ~kSearched)}
                 : search_before(position);
        if (searched.stops & kCutOffStop) ++finder.CutOffs;
        if (searched.stops & kHashBreakStop0) ++finder.HashBreaks[0];
        if (searched.stops & kHashBreakStop1) ++finder.HashBreaks[1];
        const std::int32_t distance = position - searched.found.source;
        if (accept_match(searched.found.length, distance)) {
            write_literal(data, position, pending, out);
            write_match(searched.found.length, distance, out);
            position += searched.found.length;
        } else {
            ++pending;
            ++position;
        }
    }
}

SearchResult ParallelCompressor::State::search_before(std::int32_t position) const {
    const Batch& batch = *current;
    const std::size_t at = static_cast<std::size_t>(position - batch.begin);
    const std::uint32_t first0 = batch.entered.get()[at].bucket[0];
    const std::uint32_t first1 = batch.entered.get()[at].bucket[1];
    // As the single-threaded search does: both buckets of this position, and the next position's.
    prefetch_slots(table + first0, HASHBUCKET[0]);
    prefetch_slots(table + first1, HASHBUCKET[1]);
    if (position + 1 < batch.end) {
        prefetch_slots(table + batch.entered.get()[at + 1].bucket[0], HASHBUCKET[0]);
        prefetch_slots(table + batch.entered.get()[at + 1].bucket[1], kNextOrder1Slots);
    }
    alignas(64) std::uint32_t copy[kChunkSlots];
    return search(
        [&](int k, std::uint32_t offset) { return chunk_before(position, (k == 0 ? first0 : first1) + offset, copy); },
        data, position, data_end, near_distance);
}

// The kChunkSlots slots from `first` on as they stood before `position`: the table itself when no
// position from there to the batch's end wrote any of them, else a copy with those slots taken
// back.
const std::uint32_t* ParallelCompressor::State::chunk_before(std::int32_t position, std::uint32_t first,
                                                            std::uint32_t* copy) const {
    const std::uint32_t* const chunk = table + first;
    std::uint64_t later = slots_storing_positions(chunk, static_cast<std::uint32_t>(position - kBlockStart),
                                                  static_cast<std::uint32_t>(current->end - position));
    if (later == 0) return chunk;
    std::memcpy(copy, chunk, kChunkSlots * sizeof *chunk);
    for (; later != 0; later &= later - 1) {
        const auto j = static_cast<std::uint32_t>(std::countr_zero(later));
        copy[j] = slot_before(position, first + j, chunk[j]);
    }
    return copy;
}

// The write of `slot` that position `writer` made last, or kNoWrite when it wrote another slot:
// its order-1 write comes after its order-0 write.
std::uint32_t ParallelCompressor::State::last_write_of(const Batch& batch, std::uint32_t slot,
                                                       std::int32_t writer) const {
    const auto at = static_cast<std::size_t>(writer - batch.begin);
    const auto offset = static_cast<std::uint32_t>(writer);
    const Batch::Entry& entry = batch.entered.get()[at];
    if (slot == entry.bucket[1] + (offset & (HASHBUCKET[1] - 1))) return entry.write_at[1];
    if (slot == entry.bucket[0] + (offset & (HASHBUCKET[0] - 1))) return entry.write_at[0];
    return kNoWrite;
}

// What `slot`, now holding `value`, held before `position`. A value that names a position j of the
// batch at or after `position`, where j wrote this very slot, was written by j (positions of the
// batch are told apart by their low 24 bits; a value left from before the batch that named j
// would have been replaced by j's write). Then the slot held before `position` what the earliest
// write of its chain at or after `position` replaced. Any other value was already there before
// `position`.
std::uint32_t ParallelCompressor::State::slot_before(std::int32_t position, std::uint32_t slot,
                                                     std::uint32_t value) const {
    const Batch& batch = *current;
    const std::int32_t writer = static_cast<std::int32_t>(value & kPositionMask) + kBlockStart;
    if (writer < position || writer >= batch.end) return value;
    std::uint32_t w = last_write_of(batch, slot, writer);
    if (w == kNoWrite) return value;
    const SlotWrite* const list = batch.writes.get();
    for (;;) {
        const SlotWrite& write = list[w];
        if (write.earlier == w || list[write.earlier].position < position) return write.value;
        w = list[write.jump].position >= position ? write.jump : write.earlier;
    }
}
