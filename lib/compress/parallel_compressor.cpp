#include "compress/parallel_compressor.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <utility>

#include "compress/batch_history.h"
#include "compress/bucket_search.h"
#include "compress/match_table.h"
#include "compress/parse.h"
#include "compress/single_thread_compressor.h"
#include "compress/worker_pool.h"
#include "system/memory.h"

namespace qmsh {

using namespace bucket_search;

namespace {

// A kept search result's mark: a search ran at this position (with its SearchStops beside it).
constexpr std::uint8_t kSearched = 0x80;

// Hash chunks and table regions of a batch per thread.
constexpr unsigned kPiecesPerThread = 4;

// From this many threads on, a thread parses the batch's segments before it prepares the next
// batch: the true parse waits for the segments, and the many threads then prepare the next batch
// quickly. On fewer, preparing first keeps the batch's end short. Against always preparing first,
// on the 24 MB text: 0.94 of the time on 8 threads, 0.91 on 15, 1.01 on 4 (paired medians of 9).
constexpr unsigned kParseFirstThreads = 8;

// Who does what while a batch is parsed: the segments of the speculative parses, which any thread
// claims, and the next batch's hash and list pieces, which the threads without a segment take.
// Reset once before each batch's parse.
class ParseSchedule {
public:
    // A segment's state; the calling thread also knows the segments it parses itself.
    static constexpr std::uint8_t kFree = 0;
    static constexpr std::uint8_t kClaimed = 1;
    static constexpr std::uint8_t kParsed = 2;
    static constexpr std::uint8_t kOwn = 3;

    bool allocate(std::size_t most_segments) { return states_.allocate(most_segments); }

    // The parses of [from, end) in segments of `body` positions, then of `tail` positions for the
    // last tail_positions, all free, and the next batch's pieces all to do.
    void reset(std::int32_t from, std::int32_t end, std::int32_t body, std::int32_t tail, std::int32_t tail_positions) {
        parse_from_ = from;
        end_ = end;
        body_positions_ = body;
        tail_segment_positions_ = tail;
        tail_start_ = std::max(from, end - tail_positions);
        body_segments_ = (tail_start_ - from + body - 1) / body;
        segments_ = segment_of(end - 1) + 1;
        std::memset(states_.get(), kFree, segments_);
        next_segment_.store(0, std::memory_order_relaxed);
        next_hash_piece.store(0, std::memory_order_relaxed);
        hashed_pieces.store(0, std::memory_order_relaxed);
        lists_planned.store(false, std::memory_order_relaxed);
        next_list_piece.store(0, std::memory_order_relaxed);
    }

    std::size_t segment_of(std::int32_t position) const {
        if (position < tail_start_) return static_cast<std::size_t>((position - parse_from_) / body_positions_);
        return static_cast<std::size_t>(body_segments_ + (position - tail_start_) / tail_segment_positions_);
    }
    // The next segment in order that no thread has taken yet, or false when none is left; it may
    // still turn out claimed by the calling thread (see claim).
    bool next(std::size_t& segment, std::int32_t& from, std::int32_t& to) {
        const auto taken = static_cast<std::size_t>(next_segment_.fetch_add(1, std::memory_order_relaxed));
        if (taken >= segments_) return false;
        segment = taken;
        from = start_of(taken);
        to = taken + 1 < segments_ ? start_of(taken + 1) : end_;
        return true;
    }
    bool claim(std::size_t segment) {
        std::uint8_t free = kFree;
        return std::atomic_ref(states_[segment]).compare_exchange_strong(free, kClaimed, std::memory_order_acq_rel);
    }
    std::uint8_t state_of(std::size_t segment) const {
        return std::atomic_ref(states_[segment]).load(std::memory_order_acquire);
    }
    void mark_parsed(std::size_t segment) {
        std::atomic_ref(states_[segment]).store(kParsed, std::memory_order_release);
    }

    // The next batch's steps 1 and 2: pieces hashed, and the lists' pieces.
    std::atomic<unsigned> next_hash_piece{0};
    std::atomic<unsigned> hashed_pieces{0};
    std::atomic<bool> lists_planned{false};
    std::atomic<unsigned> next_list_piece{0};

private:
    std::int32_t start_of(std::size_t segment) const {
        const auto k = static_cast<std::int32_t>(segment);
        if (k < body_segments_) return parse_from_ + k * body_positions_;
        return tail_start_ + (k - body_segments_) * tail_segment_positions_;
    }

    std::int32_t parse_from_ = 0;
    std::int32_t end_ = 0;
    std::int32_t body_positions_ = 1;
    std::int32_t tail_segment_positions_ = 1;
    std::int32_t tail_start_ = 0;     // where the tail's segments begin
    std::int32_t body_segments_ = 0;  // segments before tail_start_
    std::size_t segments_ = 0;
    std::atomic<std::int32_t> next_segment_{0};
    // Per segment: kFree, kClaimed or kParsed, read and written atomically.
    system::ZeroedArray<std::uint8_t> states_;
};

}  // namespace

struct ParallelCompressor::State {
    State(const ParallelSettings& settings, std::size_t batch)
        : batch_positions(static_cast<std::int32_t>(batch)),
          segment_positions(std::max(settings.segment_positions, 1)),
          tail_segment_positions(std::max(settings.tail_segment_positions, 1)),
          tail_positions(std::max(settings.tail_positions, 0)) {
        // Every thread but the calling one needs nothing of its own; the pool is started only
        // when the memory of the batches is there, and shrinks the pieces when it starts fewer.
        const unsigned most_pieces = kPiecesPerThread * settings.threads;
        if (!batches[0].allocate(batch, most_pieces) || !batches[1].allocate(batch, most_pieces) ||
            !found.allocate(batch) || !marks.allocate(batch) || !schedule.allocate(batch))
            return;
        pool.reset(new (std::nothrow) WorkerPool(settings.threads));
        if (pool == nullptr) return;
        threads = pool->size();
        pieces = kPiecesPerThread * threads;
    }

    void compress_block(MatchFinder& finder, std::uint8_t* data, std::int32_t data_end, bool near_distance,
                        TokenOutput& out);

    // The results of the true parse, on the calling thread while the speculative parses run: at
    // each position where a token starts the kept result, or a search made there and then where
    // no parse has been (a segment that starts inside a match, until the two parses meet; a
    // segment no thread has reached, which it claims). While a thread is still parsing the
    // segment it has reached, it parses one further on, and it searches itself only when none is
    // left.
    struct KeptOrSearched {
        State& state;
        std::size_t segment = SIZE_MAX;
        std::uint8_t segment_state = ParseSchedule::kFree;  // of `segment`, as far as this thread knows

        SearchResult at(std::int32_t position);
        void consumed(std::int32_t, std::int32_t) {}
    };

    // Steps 1 and 2 of a batch from `begin` on, given the hashes there.
    void plan(BatchHistory& batch, std::int32_t begin, const std::uint32_t* hashes) const;
    void hash_and_list(BatchHistory& batch);
    // On every thread but the calling one while the current batch is parsed: the next batch's
    // steps 1 and 2 when `next` is given, and speculative parses of the current batch's segments,
    // as long as there are any.
    void parse_segments(BatchHistory* next);
    // The next batch's pieces of steps 1 and 2 that no thread took during the parse.
    void finish_preparing(BatchHistory& next);
    // One piece of the next batch's step 1 (the last one hashed plans the lists) or of its step 2,
    // the next that no thread took; false when none is left.
    bool hash_next_piece(BatchHistory& next);
    bool list_next_piece(BatchHistory& next);
    // One speculative parse; false when there are no segments left.
    bool parse_segment();
    template <class Step>
    void run_pieces(Step&& step);
    // The search at `position` over the table as it stood before it.
    SearchResult search_before(std::int32_t position) const;

    const std::int32_t batch_positions;
    const std::int32_t segment_positions;
    const std::int32_t tail_segment_positions;
    const std::int32_t tail_positions;
    BatchHistory batches[2];
    // Per position of the current batch, at position - its begin.
    system::ZeroedArray<FoundMatch> found;    // a speculative search's result
    system::ZeroedArray<std::uint8_t> marks;  // kSearched and SearchStops, or 0 where no search ran
    ParseSchedule schedule;
    std::unique_ptr<WorkerPool> pool;
    unsigned threads = 1;
    // Hash chunks and table regions per batch; each thread takes the next one left, so that a
    // thread the system holds back delays a step by a piece at most.
    unsigned pieces = 0;
    std::atomic<unsigned> next_piece{0};

    // The block and the batch being compressed.
    const std::uint8_t* data = nullptr;
    std::int32_t data_end = 0;
    bool near_distance = false;
    std::uint32_t* table = nullptr;
    const BatchHistory* current = nullptr;
};

std::int32_t batch_positions_for(unsigned threads) {
    const auto scaled = std::bit_ceil(std::uint32_t{4096} * std::min(threads, kMaxCompressionThreads));
    return static_cast<std::int32_t>(std::clamp(scaled, std::uint32_t{1} << 14, std::uint32_t{1} << 16));
}

ParallelCompressor::ParallelCompressor(const ParallelSettings& settings) {
    if (settings.threads <= 1) return;
    const std::int32_t asked =
        settings.batch_positions > 0 ? settings.batch_positions : batch_positions_for(settings.threads);
    const std::size_t batch = std::min(static_cast<std::size_t>(std::max(asked, 1)), BatchHistory::kMostPositions);
    state_.reset(new (std::nothrow) State(settings, batch));
    if (state_ != nullptr && state_->threads <= 1) state_.reset();
}

ParallelCompressor::~ParallelCompressor() = default;

unsigned ParallelCompressor::threads() const { return state_ != nullptr ? state_->threads : 1; }

void ParallelCompressor::compress_block(MatchFinder& finder, std::uint8_t* data, std::int32_t data_end,
                                        bool near_distance, TokenOutput& out) {
    if (state_ == nullptr) return qmsh::compress_block(finder, data, data_end, near_distance, out);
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

void ParallelCompressor::State::plan(BatchHistory& batch, std::int32_t begin, const std::uint32_t* hashes) const {
    batch.plan(begin, begin + std::min(batch_positions, data_end - begin), data_end, hashes, pieces);
}

void ParallelCompressor::State::hash_and_list(BatchHistory& batch) {
    run_pieces([&](unsigned piece) { batch.hash_chunk(data, data_end, piece); });
    batch.plan_lists();
    run_pieces([&](unsigned piece) { batch.list_writes(data, piece); });
}

void ParallelCompressor::State::compress_block(MatchFinder& finder, std::uint8_t* block, std::int32_t end_of_data,
                                               bool near, TokenOutput& out) {
    data = block;
    data_end = end_of_data;
    near_distance = near;
    table = finder.table;
    std::int32_t position = kBlockStart;
    std::int32_t pending = 0;
    BatchHistory* now = &batches[0];
    BatchHistory* next = &batches[1];
    plan(*now, kBlockStart, finder.hashes);
    hash_and_list(*now);
    for (;;) {
        current = now;
        run_pieces([&](unsigned piece) { now->insert_region(table, piece); });
        const bool more = now->end() < data_end;
        if (more) plan(*next, now->end(), now->hashes_after());
        // A match found in an earlier batch may cover this one.
        if (position < now->end()) {
            schedule.reset(position, now->end(), segment_positions, tail_segment_positions, tail_positions);
            auto parse_job = [&](unsigned index) {
                if (index == 0) {
                    KeptOrSearched results{*this};
                    parse(results, finder, data, position, now->end(), pending, out);
                } else {
                    parse_segments(more ? next : nullptr);
                }
            };
            pool->run(parse_job);
            if (more) finish_preparing(*next);
        } else if (more) {
            hash_and_list(*next);
        }
        if (!more) break;
        std::swap(now, next);
    }
    const std::uint32_t* const hashes = now->hashes_after();
    finder.hashes[0] = hashes[0];
    finder.hashes[1] = hashes[1];
    finish_block(block, data_end, pending, out);
}

void ParallelCompressor::State::parse_segments(BatchHistory* next) {
    if (next == nullptr || threads >= kParseFirstThreads) {
        while (parse_segment()) {
        }
        if (next == nullptr) return;
    }
    for (;;) {
        if (hash_next_piece(*next)) continue;
        if (schedule.lists_planned.load(std::memory_order_acquire)) {
            if (list_next_piece(*next)) continue;
            while (parse_segment()) {
            }
            return;
        }
        // Some chunk is still being hashed: parse meanwhile, and wait for the lists only when
        // there is nothing left to parse.
        if (!parse_segment()) {
            while (!schedule.lists_planned.load(std::memory_order_acquire)) std::this_thread::yield();
        }
    }
}

void ParallelCompressor::State::finish_preparing(BatchHistory& next) {
    while (hash_next_piece(next)) {
    }
    while (list_next_piece(next)) {
    }
}

bool ParallelCompressor::State::hash_next_piece(BatchHistory& next) {
    const unsigned piece = schedule.next_hash_piece.fetch_add(1, std::memory_order_relaxed);
    if (piece >= pieces) return false;
    next.hash_chunk(data, data_end, piece);
    // The last chunk hashed plans the lists, which open them: it sees every chunk's counts, and
    // those who take the lists' pieces see its plan.
    if (schedule.hashed_pieces.fetch_add(1, std::memory_order_acq_rel) + 1 == pieces) {
        next.plan_lists();
        schedule.lists_planned.store(true, std::memory_order_release);
    }
    return true;
}

bool ParallelCompressor::State::list_next_piece(BatchHistory& next) {
    const unsigned piece = schedule.next_list_piece.fetch_add(1, std::memory_order_relaxed);
    if (piece >= pieces) return false;
    next.list_writes(data, piece);
    return true;
}

bool ParallelCompressor::State::parse_segment() {
    std::size_t segment;
    std::int32_t from;
    std::int32_t to;
    if (!schedule.next(segment, from, to)) return false;
    if (!schedule.claim(segment)) return true;
    const std::int32_t begin = current->begin();
    std::uint8_t* const mark = marks.get() - begin;
    FoundMatch* const result = found.get() - begin;
    std::memset(mark + from, 0, static_cast<std::size_t>(to - from));
    for (std::int32_t position = from; position < to;) {
        const SearchResult searched = search_before(position);
        result[position] = searched.found;
        mark[position] = kSearched | searched.stops;
        position += parse_step(searched.found, position);
    }
    schedule.mark_parsed(segment);
    return true;
}

SearchResult ParallelCompressor::State::KeptOrSearched::at(std::int32_t position) {
    ParseSchedule& schedule = state.schedule;
    const std::size_t here = schedule.segment_of(position);
    if (here != segment) {
        segment = here;
        segment_state = schedule.claim(segment) ? ParseSchedule::kOwn : schedule.state_of(segment);
    } else if (segment_state == ParseSchedule::kClaimed) {
        segment_state = schedule.state_of(segment);
    }
    // A thread is still parsing this segment: parse one further on meanwhile, while there is one.
    while (segment_state == ParseSchedule::kClaimed && state.parse_segment())
        segment_state = schedule.state_of(segment);
    const std::size_t at = static_cast<std::size_t>(position - state.current->begin());
    if (segment_state == ParseSchedule::kParsed && (state.marks[at] & kSearched) != 0)
        return SearchResult{state.found[at], static_cast<std::uint8_t>(state.marks[at] & ~kSearched)};
    return state.search_before(position);
}

SearchResult ParallelCompressor::State::search_before(std::int32_t position) const {
    const BatchHistory& batch = *current;
    const std::uint32_t first0 = batch.bucket(position, 0);
    const std::uint32_t first1 = batch.bucket(position, 1);
    const FlatTable flat{table};
    request_buckets(flat, first0, first1);
    if (position + 1 < batch.end()) {
        request_next_buckets(flat, batch.bucket(position + 1, 0), batch.bucket(position + 1, 1));
        batch.prefetch_own_writes(position + 1);
    }
    alignas(64) std::uint32_t copy[kChunkSlots];
    return search(
        [&](int k, std::uint32_t offset) {
            return batch.chunk_before(table, position, (k == 0 ? first0 : first1) + offset, copy);
        },
        data, position, data_end, near_distance);
}

}  // namespace qmsh
