#include "decompress/piece_decoder.h"

#include <atomic>
#include <thread>
#include <vector>
#include <cstring>
#include <memory>
#include <new>

#include "codec/output_windows.h"
#include "codec/token_reader.h"
#include "decompress/chain_ring.h"
#include "system/memory.h"

namespace qmsh {
namespace {

// The window of a piece decoded on its own: its history starts at the piece, and a match that
// reaches before that is refused, writing nothing, and noted. Nothing is written at or past the
// piece's end, where the next piece's thread may be writing.
class PieceWindow {
public:
    PieceWindow(std::uint8_t* start, std::size_t capacity) : start_(start), capacity_(capacity) {}

    bool literals(const std::uint8_t* bytes, std::uint32_t count) {
        if (capacity_ - size_ < count) return false;
        std::memcpy(start_ + size_, bytes, count);
        size_ += count;
        return true;
    }

    bool match(std::uint32_t distance, std::uint32_t length) {
        if (distance > size_) {
            reached_back_ = true;
            return false;
        }
        if (capacity_ - size_ < length) return false;
        // Forward, byte by byte, so that an overlapping copy repeats the last `distance` bytes.
        std::uint8_t* const at = start_ + size_;
        for (std::uint32_t i = 0; i < length; ++i) at[i] = at[std::ptrdiff_t{i} - std::ptrdiff_t{distance}];
        size_ += length;
        return true;
    }

    std::uint8_t* cursor() const { return start_ + size_; }
    std::uint8_t* fast_end() const { return start_ + (capacity_ > kWildOverrun ? capacity_ - kWildOverrun : 0); }
    std::uint8_t* history() const { return start_; }
    std::uint32_t turn() const { return 0; }
    // A source before the piece: the careful path refuses it and notes the reach.
    bool refuses_before_start() const { return true; }
    void commit(std::uint8_t* at) { size_ = static_cast<std::size_t>(at - start_); }

    std::size_t size() const { return size_; }
    bool reached_back() const { return reached_back_; }

private:
    std::uint8_t* start_;
    std::size_t capacity_;
    std::size_t size_ = 0;
    bool reached_back_ = false;
};

enum PieceState : std::uint8_t {
    kUnclaimed,
    kDecoding,
    kStopped,     // a match reached before the piece: waits for the piece before
    kContinuing,  // being decoded on over the output before it
    kWhole,
};

// Where a stopped piece goes on.
struct Resume {
    const std::uint8_t* input = nullptr;
    std::size_t output = 0;  // buffer offset of its next byte
    ReaderState state;
};

struct Run {
    const std::uint8_t* input;
    const PieceMap& map;
    std::size_t first;
    std::size_t last;
    std::uint8_t* buffer;
    std::uint64_t origin;
    std::unique_ptr<std::atomic<std::uint8_t>[]> states;  // per piece from `first`
    std::unique_ptr<Resume[]> resumes;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> whole_alone{0};
    std::atomic<unsigned> threads_that_decoded{0};

    std::atomic<std::uint8_t>& state(std::size_t piece) { return states[piece - first]; }
    Resume& resume(std::size_t piece) { return resumes[piece - first]; }
    bool before_is_whole(std::size_t piece) { return piece == first || state(piece - 1).load() == kWhole; }
    std::size_t offset(std::uint64_t output) const { return static_cast<std::size_t>(output - origin); }

    // The piece from its first token, on its own; true when it is whole.
    bool decode_alone(std::size_t index) {
        const Piece& piece = map.pieces[index];
        const std::uint8_t* const begin = input + piece.input_begin;
        const std::uint8_t* const end = input + piece.input_end;
        Resume& at = resume(index);
        if (piece.output_begin == 0) {
            // The stream's start, where a match from before the first byte reads zero bytes as in
            // every decoder.
            LinearWindow window(buffer, offset(piece.output_end));
            at.input = read_tokens(at.state, window, begin, end);
            at.output = window.size();
            return at.input == end;
        }
        PieceWindow window(buffer + offset(piece.output_begin), piece.output_end - piece.output_begin);
        at.input = read_tokens(at.state, window, begin, end);
        at.output = offset(piece.output_begin) + window.size();
        return at.input == end && !window.reached_back();
    }

    // The rest of a stopped piece, over the output before it, all of which is whole.
    void decode_on(std::size_t index) {
        const Piece& piece = map.pieces[index];
        Resume& at = resume(index);
        LinearWindow window(buffer, offset(piece.output_end), at.output);
        at.input = read_tokens(at.state, window, at.input, input + piece.input_end);
    }

    // Marks the piece whole, and decodes on each stopped piece after it that was waiting for it.
    void complete(std::size_t index) {
        while (true) {
            state(index).store(kWhole);
            if (++index == last) return;
            std::uint8_t stopped = kStopped;
            if (!state(index).compare_exchange_strong(stopped, kContinuing)) return;
            decode_on(index);
        }
    }

    void take(std::size_t index) {
        state(index).store(kDecoding, std::memory_order_relaxed);
        if (decode_alone(index)) {
            whole_alone.fetch_add(1, std::memory_order_relaxed);
            return complete(index);
        }
        // Whichever comes second, this stop or the completion of the piece before, decodes on.
        state(index).store(kStopped);
        std::uint8_t stopped = kStopped;
        if (before_is_whole(index) && state(index).compare_exchange_strong(stopped, kContinuing)) {
            decode_on(index);
            complete(index);
        }
    }

    void work() {
        bool decoded = false;
        for (std::size_t index; (index = first + next.fetch_add(1, std::memory_order_relaxed)) < last;) {
            take(index);
            decoded = true;
        }
        if (decoded) threads_that_decoded.fetch_add(1, std::memory_order_relaxed);
    }
};

// The pieces decoded into rings of the threads' own. The thread that made a piece whole holds the
// history of the next one, so it decides that one: it waits while another thread decodes it on its
// own, and takes it over where that stopped, or where no thread has begun it.
struct DiscardingRun {
    const std::uint8_t* input;
    const PieceMap& map;
    RunObserver* observer;
    std::unique_ptr<std::atomic<std::uint8_t>[]> states;
    // Per piece: the bytes its stopped attempt on its own showed, written before it is marked
    // stopped.
    std::unique_ptr<std::uint64_t[]> shown_alone;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> whole_alone{0};
    std::atomic<unsigned> threads_that_decoded{0};
    std::atomic<bool> stop{false};  // the observer asked to stop

    // The ring's observer: the observer's chunk, on this thread.
    struct ThreadView {
        RunObserver* observer;
        unsigned thread;
    };
    static bool show_chunk(void* context, std::uint64_t offset, const std::uint8_t* bytes, std::size_t size) {
        const auto& view = *static_cast<const ThreadView*>(context);
        return view.observer->chunk(view.thread, offset, bytes, size);
    }

    bool decode(ChainRing& ring, std::size_t index, bool alone) {
        const Piece& piece = map.pieces[index];
        ring.start_piece(alone, piece.output_begin, alone ? 0 : shown_alone[index]);
        ReaderState state;
        const std::uint8_t* const end = input + piece.input_end;
        const bool whole = read_tokens(state, ring, input + piece.input_begin, end) == end && !ring.reached_back();
        ring.show();
        if (ring.stopped()) stop.store(true);
        if (alone && !whole) shown_alone[index] = ring.piece_produced();
        return whole && !ring.stopped();
    }

    // Piece `index` is whole in `ring`: decides each next piece in turn.
    void complete(ChainRing& ring, std::size_t index) {
        while (true) {
            states[index].store(kWhole);
            if (++index == map.pieces.size() || stop.load(std::memory_order_relaxed)) return;
            std::uint8_t seen = states[index].load();
            while (true) {
                if (seen == kWhole || stop.load(std::memory_order_relaxed)) return;
                if (seen == kDecoding) {
                    std::this_thread::yield();
                    seen = states[index].load();
                } else if (states[index].compare_exchange_weak(seen, kContinuing)) {
                    break;
                }
            }
            if (!decode(ring, index, false)) return;
        }
    }

    void end_run(unsigned thread) {
        if (observer != nullptr && !stop.load() && !observer->end_run(thread)) stop.store(true);
    }

    void work(std::uint8_t* memory, unsigned thread) {
        ThreadView view{observer, thread};
        ChainRing ring(memory, observer != nullptr ? show_chunk : nullptr, &view);
        bool decoded = false;
        for (std::size_t index; !stop.load(std::memory_order_relaxed) &&
                                (index = next.fetch_add(1, std::memory_order_relaxed)) < map.pieces.size();) {
            std::uint8_t unclaimed = kUnclaimed;
            if (!states[index].compare_exchange_strong(unclaimed, kDecoding)) continue;
            decoded = true;
            // The first piece is the stream's start, over the zero-filled ring; it cannot stop.
            if (decode(ring, index, index != 0)) {
                whole_alone.fetch_add(1, std::memory_order_relaxed);
                complete(ring, index);
            } else {
                states[index].store(kStopped);
            }
            end_run(thread);
        }
        if (decoded) threads_that_decoded.fetch_add(1, std::memory_order_relaxed);
    }
};

}  // namespace

bool decode_pieces_discarding(const std::uint8_t* input, const PieceMap& map, WorkerPool* pool,
                              PieceReport& report, RunObserver* observer) {
    const unsigned threads = pool != nullptr ? pool->size() : 1;
    // On large pages where the system has them: a thread faults its ring in a few pages at a time.
    std::vector<system::ZeroedMemory> rings(threads);
    for (system::ZeroedMemory& ring : rings) {
        if (!ring.allocate(ChainRing::kBufferSize, system::kLargePage)) return false;
        ring.prefer_large_pages();
    }
    const std::size_t count = map.pieces.size();
    DiscardingRun run{input, map, observer,
                      std::unique_ptr<std::atomic<std::uint8_t>[]>(new std::atomic<std::uint8_t>[count]),
                      std::unique_ptr<std::uint64_t[]>(new std::uint64_t[count]())};
    for (std::size_t i = 0; i < count; ++i) run.states[i].store(kUnclaimed, std::memory_order_relaxed);
    auto job = [&](unsigned index) { run.work(static_cast<std::uint8_t*>(rings[index].get()), index); };
    if (pool != nullptr) {
        pool->run(job);
    } else {
        job(0);
    }
    report = {count, run.whole_alone.load(), run.threads_that_decoded.load()};
    return true;
}

PieceReport decode_pieces(const std::uint8_t* input, const PieceMap& map, std::size_t first, std::size_t last,
                          std::uint8_t* buffer, std::uint64_t origin, WorkerPool* pool) {
    const std::size_t count = last - first;
    Run run{input, map, first, last, buffer, origin,
            std::unique_ptr<std::atomic<std::uint8_t>[]>(new std::atomic<std::uint8_t>[count]),
            std::unique_ptr<Resume[]>(new Resume[count])};
    for (std::size_t i = 0; i < count; ++i) run.states[i].store(kUnclaimed, std::memory_order_relaxed);
    auto job = [&](unsigned) { run.work(); };
    if (pool != nullptr) {
        pool->run(job);
    } else {
        job(0);
    }
    return {count, run.whole_alone.load(), run.threads_that_decoded.load()};
}

}  // namespace qmsh
