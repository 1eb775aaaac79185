#include "dumper/decode_in_memory.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "dumper/dump_contexts.h"
#include "dumper/text_statistics.h"
#include "engine/decode_report.h"
#include "handover/piece_writer.h"
#include "engine/run.h"
#include "numfmt.h"
#include "quillmarsh/qmsh.h"
#include "streams.h"
#include "system/memory.h"

namespace {

constexpr int kBenchmarkCopies = 32;

RunOutcome refuse_text(const char* how_large, std::uint64_t size) {
    char size_text[kGroupedBufferSize];
    std::fflush(stdout);
    std::fprintf(stderr, "Quillmarsh: Out of memory for a decompressed text of %s%s bytes.\n", how_large,
                 grouped_text(size, size_text, 10));
    return RunOutcome::NoTextMemory;
}

// Input decoded at a time: its text (about 100 KB of English) is still in the core's own cache when
// its lines are counted. Steps of 1 MiB made the decoding and counting take 1.1 times as long.
constexpr std::size_t kDecodeStep = std::size_t{32} << 10;


// The writer thread's idle work while the text is decoded: the text buffer faulted in ahead of
// the decoder, up to twice the text decoded so far (the benchmark's copy goes right behind the
// text, so no page below that is faulted in for nothing), so that the kernel's zeroing of fresh
// pages happens beside the decoding and the copies instead of inside them.
struct TextPrefault {
    std::uint8_t* buffer;
    std::atomic<std::uint64_t> wanted{0};  // bytes from the buffer's start that will be written
    std::atomic<bool> final{false};        // `wanted` has its last value
    std::uint64_t done = 0;

    void want(std::uint64_t bytes, bool last) {
        wanted.store(std::min(bytes, kTextBufferSize), std::memory_order_relaxed);
        final.store(last, std::memory_order_release);
    }
};

PieceWriter::Idle prefault_text(void* context) {
    auto& prefault = *static_cast<TextPrefault*>(context);
    const bool last = prefault.final.load(std::memory_order_acquire);
    const std::uint64_t wanted = prefault.wanted.load(std::memory_order_relaxed);
    if (prefault.done >= wanted) return last ? PieceWriter::Idle::Done : PieceWriter::Idle::Waiting;
    const std::uint64_t size = std::min<std::uint64_t>(qmsh::system::kLargePage, wanted - prefault.done);
    if (!qmsh::system::populate_pages(prefault.buffer + prefault.done, static_cast<std::size_t>(size)))
        return PieceWriter::Idle::Done;
    prefault.done += size;
    return PieceWriter::Idle::Stepped;
}

bool write_text(void* context, const std::uint8_t* bytes, std::size_t size) {
    return std::fwrite(bytes, 1, size, static_cast<std::FILE*>(context)) == size;
}

// A file written early is also committed on the writer thread, beside the copies: replacing an
// earlier file frees that file's pages, which takes the system about as long as writing them.
bool write_and_commit(void* context, const std::uint8_t* bytes, std::size_t size) {
    auto& output = *static_cast<OutputFile*>(context);
    return write_text(output.stream, bytes, size) && commit_output(output);
}

// The text buffer: the caller's memory for the whole decoded text, which grows when a text does
// not fit (and may move then).
struct TextBuffer {
    std::uint8_t* data;
    std::size_t capacity;
    std::size_t size = 0;
    bool out_of_memory = false;

    TextBuffer(std::uint8_t* data, std::size_t capacity) : data(data), capacity(capacity) {}
    ~TextBuffer() { std::free(data); }
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;

    // Makes the buffer hold at least `wanted` bytes; false when the memory cannot be had.
    bool ensure_capacity(std::size_t wanted) {
        if (wanted <= capacity) return true;
        void* grown = std::realloc(data, wanted);
        if (grown == nullptr) {
            out_of_memory = true;
            return false;
        }
        data = static_cast<std::uint8_t*>(grown);
        capacity = wanted;
        return true;
    }
};

// Decodes the input to its end, whatever its kind, in large chunks, and counts its lines as each
// chunk's text comes out. False when a read failed.
bool decode_whole_input(std::FILE* input, qmsh_linear_decompressor* decompressor, TextBuffer& text,
                        std::uint64_t& consumed, LineCounter& lines, PieceWriter& helper, TextPrefault& prefault) {
    std::vector<std::uint8_t> chunk(kDecodeStep);
    for (;;) {
        bool read_failed = false;
        const std::size_t got = read_block(input, chunk.data(), chunk.size(), read_failed);
        if (read_failed) return false;
        if (got == 0) return true;
        consumed += got;
        // The buffer may move when it grows: nothing may fault it in then.
        if (text.size + QMSH_OUTPUT_PER_INPUT_BYTE * (got + 3) > text.capacity)
            helper.stop_idle_work();
        const std::size_t counted = text.size;
        for (std::size_t taken = 0;;) {
            std::size_t used = 0;
            const qmsh_status status = qmsh_linear_decompressor_write(decompressor, chunk.data() + taken, got - taken,
                                                                      &used, text.data, text.capacity, &text.size);
            taken += used;
            if (status == QMSH_OK) break;
            if (!text.ensure_capacity(2 * text.capacity)) return true;
        }
        lines.add(text.data, counted, text.size);
        prefault.want(2 * text.size + 1, false);
        helper.wake();
    }
}

void print_text_report(const LineStatistics& stats, std::uint64_t size, std::uint64_t consumed) {
    std::printf("Number Of Lines: %" PRIu64 "\n", stats.lines);
    std::printf("Longest Line: %" PRIu64 "\n", stats.longest);
    const double ratio = consumed == 0 ? 0.0 : static_cast<double>(size) / static_cast<double>(consumed);
    std::printf("Original/Compressed ratio: %1.2f:1\n", ratio);
}

// Copies the text behind itself 32 times and prints the rate over the run's seconds so far. The
// copies go through a pointer the compiler cannot see through, so none of them is dropped as
// redundant.
void run_copy_benchmark(std::uint8_t* text, std::uint64_t size, const RunClock& clock) {
    void* (*volatile copy)(void*, const void*, std::size_t) = std::memcpy;
    for (int i = 0; i < kBenchmarkCopies; ++i) copy(text + size, text, static_cast<std::size_t>(size));
    const std::uint64_t rate = bytes_per_second(kBenchmarkCopies * size, clock.seconds()) >> kMiBShift;
    char size_text[kGroupedBufferSize];
    char rate_text[kGroupedBufferSize];
    std::printf("Performance of memcpy() for block %s bytes in length: %s MB/s\n",
                grouped_text(size, size_text, 10), grouped_text(rate, rate_text, 10));
}

}  // namespace

RunOutcome decode_in_memory(std::FILE* input, OutputFile& output, const char* label) {
    std::fputs("Allocating 513MB ... ", stdout);
    auto* buffer = static_cast<std::uint8_t*>(std::calloc(kTextBufferSize, 1));
    if (buffer == nullptr) {
        std::puts("Denied!");
        std::fflush(stdout);
        std::fputs("Quillmarsh: Out of memory for the 513 MB text buffer.\n", stderr);
        return RunOutcome::NoTextMemory;
    }
    std::puts("OK");
    // Declared before the writer thread, which may fault it in until it ends.
    TextBuffer text(buffer, kTextBufferSize);
    // Fewer, larger page faults as the text and the benchmark's copy fill the buffer.
    qmsh::system::prefer_large_pages(buffer, kTextBufferSize);
    const RunStart start{std::clock(), std::chrono::steady_clock::now()};

    // A regular file takes the text while the reports and the benchmark run: nobody sees it
    // before the run ends. A console, a pipe or a device gets it only when the report says so.
    const bool write_early =
        output.kind == OutputFile::Kind::Replacement || output.kind == OutputFile::Kind::InPlace;
    // Unbuffered, so that the writer thread has no stream buffer to allocate: the text goes to
    // the system in one piece anyway.
    if (write_early) std::setvbuf(output.stream, nullptr, _IONBF, 0);
    TextPrefault prefault{buffer};
    PieceWriter helper = write_early ? PieceWriter(write_and_commit, &output, 1)
                                     : PieceWriter(write_text, output.stream, 1);
    helper.start(prefault_text, &prefault);
    // With the helper thread writing and faulting in beside the decoding and the copies,
    // processor time would run ahead of the wall.
    const RunClock clock{start, helper.threaded()};

    qmsh_linear_decompressor* decompressor = nullptr;
    if (qmsh_linear_decompressor_create(&decompressor) != QMSH_OK) {
        helper.finish();
        std::fputs("Quillmarsh: Out of memory.\n", stderr);
        return RunOutcome::NoMemory;
    }
    const std::unique_ptr<qmsh_linear_decompressor, void (*)(qmsh_linear_decompressor*)> owner(
        decompressor, qmsh_linear_decompressor_free);
    std::uint64_t consumed = 0;
    LineCounter lines;
    if (!decode_whole_input(input, decompressor, text, consumed, lines, helper, prefault)) {
        const int saved = errno;
        helper.finish();
        errno = saved;
        return RunOutcome::InputFailed;
    }
    if (text.out_of_memory) return refuse_text("more than ", text.size);
    const std::uint64_t size = text.size;
    // The benchmark's copy goes right behind the text, and the search's terminator behind that.
    if (text.capacity < 2 * size + 1) helper.stop_idle_work();
    if (!text.ensure_capacity(2 * size + 1)) return refuse_text("", size);
    prefault.want(2 * size + 1, true);
    helper.wake();
    // The text stays unchanged from here on: the benchmark copies it behind itself.
    if (write_early) helper.submit(text.data, static_cast<std::size_t>(size));

    warn_if_cut_short(qmsh_linear_decompressor_inside_token(decompressor) != 0);
    print_throughput(stdout, size, consumed, clock);
    print_text_report(lines.statistics(), size, consumed);
    run_copy_benchmark(text.data, size, clock);

    std::puts("Writing the decompressed stream at once ...");
    if (!write_early) helper.submit(text.data, static_cast<std::size_t>(size));
    if (!helper.finish()) return RunOutcome::OutputFailed;
    // Committed before the prompt, so that a run ended there keeps the whole text.
    if (!commit_output(output)) return RunOutcome::OutputFailed;

    dump_contexts(text.data, size, label, stdin, stdout);
    return RunOutcome::Completed;
}
