// Decompression in runs against the sequential decoder: streams of independent and reaching pieces
// mixed, whole and cut, come as runs that each thread opens, hands over in order and closes, that
// together cover the output once, and put together by offset give the sequential decoder's bytes
// and status; independent pieces come on several threads; a failing function stops the decoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <random>
#include <set>
#include <vector>

#include "bytes.h"
#include "quillmarsh/qmsh.h"
#include "token_streams.h"

namespace {

using token_streams::PieceShape;

// One closed stretch of output: `offset` is the position in the whole output of the first of
// `bytes`, so the end of a run is `offset + bytes.size()`. The chunk checks and the final assembly
// both rest on that sum.
struct Run {
    unsigned thread;
    std::uint64_t offset;
    Bytes bytes;
};

// The runs as they come, each thread's checked for the order of its calls.
class Collector {
public:
    // The callback takes a plain function pointer, so the collector travels as `context`. A
    // nonzero result from chunk() goes straight back to the decoder and ends the decoding.
    static int take(void* context, unsigned thread, std::uint64_t offset, const void* bytes, size_t size,
                    unsigned flags) {
        return static_cast<Collector*>(context)->chunk(thread, offset, static_cast<const std::uint8_t*>(bytes), size,
                                                       flags);
    }

    // Runs on several threads at once. The open run is reached without a lock because a thread
    // index selects its own slot; the lock is needed for `runs_` and `fault_`, which the threads
    // share.
    int chunk(unsigned thread, std::uint64_t offset, const std::uint8_t* bytes, std::size_t size, unsigned flags) {
        if (thread >= open_.size()) return fault("thread index out of range");
        Open& open = open_[thread];
        // A closing call carries this flag alone, no bytes, and the offset just past the run. A
        // run begun at 1000 with chunks of 300 and 200 bytes must close at 1500.
        if (flags == QMSH_RUN_END) {
            if (!open.running || size != 0 || offset != open.run.offset + open.run.bytes.size())
                return fault("an end that closes no run where it ends");
            open.running = false;
            const std::lock_guard lock(mutex_);
            // Runs land here in the order they close, not by offset. The moved-from run in the
            // slot is not read again before a begin call assigns it anew.
            runs_.push_back(std::move(open.run));
            return 0;
        }
        // The pure end was handled above, so an end flag still set here is combined with another
        // one and is refused.
        if (size == 0 || (flags & QMSH_RUN_END) != 0) return fault("an empty chunk, or an end with bytes");
        if ((flags & QMSH_RUN_BEGIN) != 0) {
            if (open.running) return fault("a run begun inside another");
            open.running = true;
            // The run starts out empty at the given offset; the bytes of this first chunk are
            // appended below, as for later chunks.
            open.run = {thread, offset, {}};
        } else if (!open.running || offset != open.run.offset + open.run.bytes.size()) {
            return fault("a chunk that does not go on from the one before");
        }
        open.run.bytes.insert(open.run.bytes.end(), bytes, bytes + size);
        return 0;
    }

    // The runs by offset, which must follow one another from 0; their bytes put together.
    Bytes assembled() {
        // Call this after the decoding has returned: it reads the slots and the closed runs
        // without the lock.
        EXPECT_TRUE(std::none_of(open_.begin(), open_.end(), [](const Open& open) { return open.running; }))
            << "a run left open";
        std::sort(runs_.begin(), runs_.end(), [](const Run& a, const Run& b) { return a.offset < b.offset; });
        Bytes out;
        for (const Run& run : runs_) {
            // With the runs sorted, the bytes gathered so far give the offset due next. After a
            // run of 500 bytes at 0 the next must start at 500; 400 would overlap and 600 would
            // leave a gap.
            EXPECT_EQ(run.offset, out.size()) << "runs that overlap or leave a gap";
            out.insert(out.end(), run.bytes.begin(), run.bytes.end());
        }
        return out;
    }

    std::set<unsigned> threads() const {
        std::set<unsigned> seen;
        for (const Run& run : runs_) seen.insert(run.thread);
        return seen;
    }
    const std::string& fault_seen() const { return fault_; }

private:
    struct Open {
        bool running = false;
        Run run;
    };

    // Takes `mutex_`, so a caller must not hold it already. The first fault is kept, since later
    // ones may merely follow from it.
    int fault(const char* what) {
        const std::lock_guard lock(mutex_);
        if (fault_.empty()) fault_ = what;
        return 1;
    }

    // Sized up front and not resized, so the reference that a thread holds to its slot stays valid
    // while others work.
    std::vector<Open> open_ = std::vector<Open>(256);
    std::mutex mutex_;
    std::vector<Run> runs_;
    std::string fault_;
};

qmsh_decompress_options with_threads(unsigned threads) {
    qmsh_decompress_options options;
    qmsh_decompress_options_init(&options);
    options.threads = threads;
    return options;
}

int discard(void*, const void*, size_t) { return 0; }

// `cut_token` has a meaning only with a truncated status; otherwise it stays 0 and is not
// compared.
struct Expected {
    Bytes output;
    qmsh_status status;
    std::uint64_t cut_token = 0;
};

// The sequential decoder's bytes and status, and the cut offset that the decoding in order finds.
Expected decode_sequentially(const Bytes& stream) {
    std::uint64_t total = 0;
    // The status is ignored on purpose: for a stream cut inside a token the call still reports the
    // output size of the whole tokens, which is the capacity needed below.
    qmsh_decompressed_size(stream.data(), stream.size(), &total);
    Expected expected{Bytes(total), QMSH_OK};
    size_t produced = 0;
    expected.status =
        qmsh_decompress(stream.data(), stream.size(), expected.output.data(), expected.output.size(), &produced);
    expected.output.resize(produced);
    if (expected.status == QMSH_ERROR_TRUNCATED_INPUT) {
        // qmsh_decompress() has no result for the cut offset, so a second decoding on one thread
        // finds it and throws the bytes away.
        const qmsh_decompress_options one = with_threads(1);
        std::uint64_t size = 0;
        qmsh_decompress_parallel_to(stream.data(), stream.size(), &one, discard, nullptr, &size, &expected.cut_token);
    }
    return expected;
}

void expect_runs_give(const Bytes& stream, unsigned threads, const Expected& expected) {
    const qmsh_decompress_options options = with_threads(threads);
    Collector collector;
    std::uint64_t size = 0;
    // Starts at the largest value, so an offset that the call fails to write does not pass for a
    // real one such as 0.
    std::uint64_t cut = ~std::uint64_t{0};
    EXPECT_EQ(qmsh_decompress_runs(stream.data(), stream.size(), &options, Collector::take, &collector, &size, &cut),
              expected.status);
    EXPECT_EQ(collector.fault_seen(), "");
    EXPECT_EQ(size, expected.output.size());
    EXPECT_TRUE(collector.assembled() == expected.output);
    if (expected.status == QMSH_ERROR_TRUNCATED_INPUT) {
        EXPECT_EQ(cut, expected.cut_token);
    }
}

TEST(DecompressRuns, RandomMixedStreamsWholeAndCutGiveTheSequentialBytes) {
    std::mt19937_64 random(2027);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        std::vector<PieceShape> shapes;
        const std::size_t pieces = 2 + random() % 3;
        for (std::size_t i = 0; i < pieces; ++i) shapes.push_back({random() % 2 == 0, i != 0 && random() % 3 == 0});
        const token_streams::MadeStream made =
            token_streams::make_stream(shapes, 1 + random() % token_streams::kPiece, random());
        // Whole, cut near the end (inside the last tokens), and cut at or just past a boundary.
        std::vector<std::size_t> cuts = {made.bytes.size(), made.bytes.size() - 1 - random() % 64};
        // Without this test an empty list would make the remainder below divide by zero.
        if (!made.boundaries.empty()) {
            const std::size_t boundary = made.boundaries[random() % made.boundaries.size()];
            cuts.insert(cuts.end(), {boundary, boundary + 1 + random() % 3});
        }
        for (const std::size_t cut : cuts) {
            SCOPED_TRACE(cut);
            const Bytes stream(made.bytes.begin(), made.bytes.begin() + static_cast<std::ptrdiff_t>(cut));
            const Expected expected = decode_sequentially(stream);
            // One thread, a few, and more threads than the four shaped pieces a stream has at
            // most.
            for (const unsigned threads : {1u, 3u, 8u}) {
                SCOPED_TRACE(threads);
                expect_runs_give(stream, threads, expected);
            }
        }
    }
}

TEST(DecompressRuns, SmallAndEmptyStreamsComeAsOneRunOrNone) {
    const Bytes empty;
    // The collector refuses chunks without bytes and ends without a begin, so this passes only if
    // the function is not called at all.
    expect_runs_give(empty, 4, Expected{{}, QMSH_OK});
    const Bytes text(100000, 'q');
    Bytes stream(qmsh_compress_bound(text.size()));
    size_t stream_size = 0;
    ASSERT_EQ(qmsh_compress(text.data(), text.size(), stream.data(), stream.size(), &stream_size, nullptr), QMSH_OK);
    // The unused rest of the bound must go: zero bytes there would be read as headers of one-byte
    // literal runs.
    stream.resize(stream_size);
    expect_runs_give(stream, 4, decode_sequentially(stream));
}

TEST(DecompressRuns, IndependentPiecesComeOnSeveralThreads) {
    const PieceShape alone{false, false};
    const token_streams::MadeStream made = token_streams::make_stream({alone, alone, alone, alone, alone, alone}, 0, 7);
    const qmsh_decompress_options options = with_threads(6);
    Collector collector;
    std::uint64_t size = 0;
    ASSERT_EQ(qmsh_decompress_runs(made.bytes.data(), made.bytes.size(), &options, Collector::take, &collector, &size,
                                   nullptr),
              QMSH_OK);
    EXPECT_EQ(collector.assembled().size(), made.output_size);
    // Asks for more than one thread, not six, because how the pieces fall to the threads depends
    // on scheduling.
    EXPECT_GT(collector.threads().size(), 1u) << "the runs were decoded side by side";
}

// Called from several threads at once.
struct Failing {
    // Counts calls of every kind, including those that close a run, across the threads together.
    std::atomic<int> calls_left;
    std::atomic<bool> failed{false};
    std::atomic<int> calls_after_failure{0};
};

int fail_after(void* context, unsigned, std::uint64_t, const void*, size_t, unsigned) {
    auto& failing = *static_cast<Failing*>(context);
    if (failing.failed.load()) {
        ++failing.calls_after_failure;
        return 1;
    }
    // The atomic decrement gives zero to a single caller. From 3, the first two calls see 2 and 1
    // and succeed, and the third sees 0 and fails.
    if (--failing.calls_left != 0) return 0;
    failing.failed.store(true);
    return 1;
}

TEST(DecompressRuns, AFailingFunctionStopsTheDecoding) {
    const PieceShape alone{false, false};
    const PieceShape reaching{true, false};
    const token_streams::MadeStream made = token_streams::make_stream({alone, reaching, alone}, 0, 11);
    for (const unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        const qmsh_decompress_options options = with_threads(threads);
        // Made anew for each thread count, as the countdown and the failure flag are used up by
        // one decoding. The stream must cause at least three calls for the failure to come.
        Failing failing{3};
        std::uint64_t size = 0;
        EXPECT_EQ(qmsh_decompress_runs(made.bytes.data(), made.bytes.size(), &options, fail_after, &failing, &size,
                                       nullptr),
                  QMSH_ERROR_WRITE_FAILED);
        // Each other thread may be in a call, or about to make one, as the failure comes.
        EXPECT_LT(failing.calls_after_failure.load(), static_cast<int>(threads));
    }
    std::uint64_t size = 0;
    // The stream is valid here; the missing function alone must be reported, with null options
    // accepted as they are.
    EXPECT_EQ(qmsh_decompress_runs(made.bytes.data(), made.bytes.size(), nullptr, nullptr, nullptr, &size, nullptr),
              QMSH_ERROR_NULL_POINTER);
}

}  // namespace
