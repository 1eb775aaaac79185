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
#include "system/memory.h"
#include "system/worker_pool.h"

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

// The segments of the speculative parses of one batch, which any thread claims. Reset before each
// batch's parse.
class SegmentSchedule {
public:
    // A segment's state; the calling thread also knows the segments it parses itself.
    static constexpr std::uint8_t kFree = 0;
    static constexpr std::uint8_t kClaimed = 1;
    static constexpr std::uint8_t kParsed = 2;
    static constexpr std::uint8_t kOwn = 3;

    bool allocate(std::size_t most_segments) { return states_.allocate(most_segments); }

    // The parses of [from, end) in segments of `body` positions, then of `tail` positions for the
    // last tail_positions, all free.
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

// The next batch's steps 1 and 2 while the current batch is parsed, in pieces that the threads
// without a segment take: every chunk hashed, the lists planned by the thread that hashed the last,
// then the lists' pieces. Reset before each batch's parse.
class NextBatchPieces {
public:
    void reset(BatchHistory& next, const std::uint8_t* data, std::int32_t data_end, unsigned pieces) {
        next_ = &next;
        data_ = data;
        data_end_ = data_end;
        pieces_ = pieces;
        next_hash_piece_.store(0, std::memory_order_relaxed);
        hashed_pieces_.store(0, std::memory_order_relaxed);
        lists_planned_.store(false, std::memory_order_relaxed);
        next_list_piece_.store(0, std::memory_order_relaxed);
    }

    // One piece of step 1, the next that no thread took; false when none is left.
    bool hash_next_piece() {
        const unsigned piece = next_hash_piece_.fetch_add(1, std::memory_order_relaxed);
        if (piece >= pieces_) return false;
        next_->hash_chunk(data_, data_end_, piece);
        // The last chunk hashed plans the lists, which open them: it sees every chunk's counts,
        // and those who take the lists' pieces see its plan.
        if (hashed_pieces_.fetch_add(1, std::memory_order_acq_rel) + 1 == pieces_) {
            next_->plan_lists();
            lists_planned_.store(true, std::memory_order_release);
        }
        return true;
    }
    bool lists_planned() const { return lists_planned_.load(std::memory_order_acquire); }
    // One piece of step 2, once the lists are planned; false when none is left.
    bool list_next_piece() {
        const unsigned piece = next_list_piece_.fetch_add(1, std::memory_order_relaxed);
        if (piece >= pieces_) return false;
        next_->list_writes(data_, piece);
        return true;
    }
    // The pieces that no thread took during the parse.
    void finish() {
        while (hash_next_piece()) {
        }
        while (list_next_piece()) {
        }
    }

private:
    BatchHistory* next_ = nullptr;
    const std::uint8_t* data_ = nullptr;
    std::int32_t data_end_ = 0;
    unsigned pieces_ = 0;
    std::atomic<unsigned> next_hash_piece_{0};
    std::atomic<unsigned> hashed_pieces_{0};
    std::atomic<bool> lists_planned_{false};
    std::atomic<unsigned> next_list_piece_{0};
};

// The speculative parses of the current batch's segments, each search's result kept with its
// position, and the true parse's results taken from them.
class SpeculativeParses {
public:
    explicit SpeculativeParses(const ParallelSettings& settings)
        : segment_positions_(std::max(settings.segment_positions, 1)),
          tail_segment_positions_(std::max(settings.tail_segment_positions, 1)),
          tail_positions_(std::max(settings.tail_positions, 0)) {}

    bool allocate(std::size_t batch) {
        return found_.allocate(batch) && marks_.allocate(batch) && schedule_.allocate(batch);
    }

    void begin_block(const std::uint8_t* data, std::int32_t data_end, bool near_distance, std::uint32_t* table) {
        data_ = data;
        data_end_ = data_end;
        near_distance_ = near_distance;
        table_ = table;
    }
    // The batch's positions from `from` on, all in free segments.
    void begin_batch(const BatchHistory& batch, std::int32_t from) {
        current_ = &batch;
        schedule_.reset(from, batch.end(), segment_positions_, tail_segment_positions_, tail_positions_);
    }

    // One speculative parse; false when there are no segments left.
    bool parse_segment();

    // The results of the true parse, on the calling thread while the speculative parses run: at
    // each position where a token starts the kept result, or a search made there and then where
    // no parse has been (a segment that starts inside a match, until the two parses meet; a
    // segment no thread has reached, which it claims). While a thread is still parsing the
    // segment it has reached, it parses one further on, and it searches itself only when none is
    // left.
    struct KeptOrSearched {
        SpeculativeParses& parses;
        std::size_t segment = SIZE_MAX;
        std::uint8_t segment_state = SegmentSchedule::kFree;  // of `segment`, as far as this thread knows

        SearchResult at(std::int32_t position);
        void consumed(std::int32_t, std::int32_t) {}
    };

private:
    // The search at `position` over the table as it stood before it.
    SearchResult search_before(std::int32_t position) const;

    const std::int32_t segment_positions_;
    const std::int32_t tail_segment_positions_;
    const std::int32_t tail_positions_;
    SegmentSchedule schedule_;
    // Per position of the current batch, at position - its begin.
    system::ZeroedArray<FoundMatch> found_;    // a speculative search's result
    system::ZeroedArray<std::uint8_t> marks_;  // kSearched and SearchStops, or 0 where no search ran
    // The block and the batch being parsed.
    const std::uint8_t* data_ = nullptr;
    std::int32_t data_end_ = 0;
    bool near_distance_ = false;
    std::uint32_t* table_ = nullptr;
    const BatchHistory* current_ = nullptr;
};

}  // namespace

// The batches' steps on all threads, the true parse on the calling one.
struct ParallelCompressor::State {
    State(const ParallelSettings& settings, std::size_t batch)
        : batch_positions(static_cast<std::int32_t>(batch)), parses(settings) {
        // Every thread but the calling one needs nothing of its own; the pool is started only
        // when the memory of the batches is there, and shrinks the pieces when it starts fewer.
        const unsigned most_pieces = kPiecesPerThread * settings.threads;
        if (!batches[0].allocate(batch, most_pieces) || !batches[1].allocate(batch, most_pieces) ||
            !parses.allocate(batch))
            return;
        pool.reset(new (std::nothrow) WorkerPool(settings.threads));
        if (pool == nullptr) return;
        threads = pool->size();
        pieces = kPiecesPerThread * threads;
    }

    void compress_block(MatchFinder& finder, std::uint8_t* data, std::int32_t data_end, bool near_distance,
                        TokenOutput& out);

    // Steps 1 and 2 of a batch from `begin` on, given the hashes there.
    void plan(BatchHistory& batch, std::int32_t begin, const std::uint32_t* hashes) const;
    void hash_and_list(BatchHistory& batch);
    // On every thread but the calling one while the current batch is parsed: the next batch's
    // steps 1 and 2 when there is one, and speculative parses of the current batch's segments, as
    // long as there are any.
    void parse_segments(bool next_batch);
    template <class Step>
    void run_pieces(Step&& step);

    const std::int32_t batch_positions;
    BatchHistory batches[2];
    SpeculativeParses parses;
    NextBatchPieces next_pieces;
    std::unique_ptr<WorkerPool> pool;
    unsigned threads = 1;
    // Hash chunks and table regions per batch; each thread takes the next one left, so that a
    // thread the system holds back delays a step by a piece at most.
    unsigned pieces = 0;
    std::atomic<unsigned> next_piece{0};

    // The block being compressed.
    const std::uint8_t* data = nullptr;
    std::int32_t data_end = 0;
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
                                               bool near_distance, TokenOutput& out) {
    data = block;
    data_end = end_of_data;
    std::uint32_t* const table = finder.table;
    parses.begin_block(data, data_end, near_distance, table);
    std::int32_t position = kBlockStart;
    std::int32_t pending = 0;
    BatchHistory* now = &batches[0];
    BatchHistory* next = &batches[1];
    plan(*now, kBlockStart, finder.hashes);
    hash_and_list(*now);
    for (;;) {
        run_pieces([&](unsigned piece) { now->insert_region(table, piece); });
        const bool more = now->end() < data_end;
        if (more) plan(*next, now->end(), now->hashes_after());
        // A match found in an earlier batch may cover this one.
        if (position < now->end()) {
            parses.begin_batch(*now, position);
            if (more) next_pieces.reset(*next, data, data_end, pieces);
            auto parse_job = [&](unsigned index) {
                if (index == 0) {
                    SpeculativeParses::KeptOrSearched results{parses};
                    parse(results, finder, data, position, now->end(), pending, out);
                } else {
                    parse_segments(more);
                }
            };
            pool->run(parse_job);
            if (more) next_pieces.finish();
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

void ParallelCompressor::State::parse_segments(bool next_batch) {
    if (!next_batch || threads >= kParseFirstThreads) {
        while (parses.parse_segment()) {
        }
        if (!next_batch) return;
    }
    for (;;) {
        if (next_pieces.hash_next_piece()) continue;
        if (next_pieces.lists_planned()) {
            if (next_pieces.list_next_piece()) continue;
            while (parses.parse_segment()) {
            }
            return;
        }
        // Some chunk is still being hashed: parse meanwhile, and wait for the lists only when
        // there is nothing left to parse.
        if (!parses.parse_segment()) {
            while (!next_pieces.lists_planned()) std::this_thread::yield();
        }
    }
}

bool SpeculativeParses::parse_segment() {
    std::size_t segment;
    std::int32_t from;
    std::int32_t to;
    if (!schedule_.next(segment, from, to)) return false;
    if (!schedule_.claim(segment)) return true;
    const std::int32_t begin = current_->begin();
    std::uint8_t* const mark = marks_.get() - begin;
    FoundMatch* const result = found_.get() - begin;
    std::memset(mark + from, 0, static_cast<std::size_t>(to - from));
    for (std::int32_t position = from; position < to;) {
        const SearchResult searched = search_before(position);
        result[position] = searched.found;
        mark[position] = kSearched | searched.stops;
        position += parse_step(searched.found, position);
    }
    schedule_.mark_parsed(segment);
    return true;
}

SearchResult SpeculativeParses::KeptOrSearched::at(std::int32_t position) {
    SegmentSchedule& schedule = parses.schedule_;
    const std::size_t here = schedule.segment_of(position);
    if (here != segment) {
        segment = here;
        segment_state = schedule.claim(segment) ? SegmentSchedule::kOwn : schedule.state_of(segment);
    } else if (segment_state == SegmentSchedule::kClaimed) {
        segment_state = schedule.state_of(segment);
    }
    // A thread is still parsing this segment: parse one further on meanwhile, while there is one.
    while (segment_state == SegmentSchedule::kClaimed && parses.parse_segment())
        segment_state = schedule.state_of(segment);
    const std::size_t at = static_cast<std::size_t>(position - parses.current_->begin());
    if (segment_state == SegmentSchedule::kParsed && (parses.marks_[at] & kSearched) != 0)
        return SearchResult{parses.found_[at], static_cast<std::uint8_t>(parses.marks_[at] & ~kSearched)};
    return parses.search_before(position);
}

SearchResult SpeculativeParses::search_before(std::int32_t position) const {
    const BatchHistory& batch = *current_;
    const std::uint32_t first0 = batch.bucket(position, 0);
    const std::uint32_t first1 = batch.bucket(position, 1);
    const FlatTable flat{table_};
    request_buckets(flat, first0, first1);
    if (position + 1 < batch.end()) {
        request_next_buckets(flat, batch.bucket(position + 1, 0), batch.bucket(position + 1, 1));
        batch.prefetch_own_writes(position + 1);
    }
    alignas(64) std::uint32_t copy[kChunkSlots];
    return search(
        [&](int k, std::uint32_t offset) {
            return batch.chunk_before(table_, position, (k == 0 ? first0 : first1) + offset, copy);
        },
        data_, position, data_end_, near_distance_);
}

}  // namespace qmsh
