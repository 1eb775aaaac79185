#include "dumper/decode_in_memory.h"

#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "modes/decode_report.h"
#include "codec/output_windows.h"
#include "codec/token_reader.h"
#include "dumper/dump_contexts.h"
#include "dumper/text_statistics.h"
#include "numfmt.h"
#include "platform/large_pages.h"
#include "rates.h"
#include "streams.h"

namespace {

constexpr int kBenchmarkCopies = 32;

RunOutcome refuse_text(const char* how_large, std::uint64_t size) {
    char size_text[kGroupedBufferSize];
    std::fflush(stdout);
    std::fprintf(stderr, "Quillmarsh: Out of memory for a decompressed text of %s%s bytes.\n", how_large,
                 _ui64toaVESKcomma(size, size_text, 10));
    return RunOutcome::NoTextMemory;
}

// Decodes the input to its end, whatever its kind, in large chunks. False when a read failed.
bool decode_whole_input(std::FILE* input, qmsh::LinearWindow& text, qmsh::ReaderState& state,
                        std::uint64_t& consumed) {
    std::vector<std::uint8_t> chunk(kStreamChunk);
    for (;;) {
        bool read_failed = false;
        const std::size_t got = read_block(input, chunk.data(), chunk.size(), read_failed);
        if (read_failed) return false;
        if (got == 0) return true;
        consumed += got;
        qmsh::read_tokens(state, text, chunk.data(), chunk.data() + got);
        if (text.out_of_memory()) return true;
    }
}

void print_text_report(const std::uint8_t* text, std::uint64_t size, std::uint64_t consumed) {
    const LineStatistics stats = line_statistics(text, static_cast<std::size_t>(size));
    std::printf("Number Of Lines: %" PRIu64 "\n", stats.lines);
    std::printf("Longest Line: %" PRIu64 "\n", stats.longest);
    const double ratio = consumed == 0 ? 0.0 : static_cast<double>(size) / static_cast<double>(consumed);
    std::printf("Original/Compressed ratio: %1.2f:1\n", ratio);
}

// Copies the text behind itself 32 times and prints the rate since `start`. The copies go through
// a pointer the compiler cannot see through, so none of them is dropped as redundant.
void run_copy_benchmark(std::uint8_t* text, std::uint64_t size, std::clock_t start) {
    void* (*volatile copy)(void*, const void*, std::size_t) = std::memcpy;
    for (int i = 0; i < kBenchmarkCopies; ++i) copy(text + size, text, static_cast<std::size_t>(size));
    const std::clock_t t3 = std::clock();
    const std::uint64_t rate = bytes_per_second(kBenchmarkCopies * size, start, t3) >> kMiBShift;
    char size_text[kGroupedBufferSize];
    char rate_text[kGroupedBufferSize];
    std::printf("Performance of memcpy() for block %s bytes in length: %s MB/s\n",
                _ui64toaVESKcomma(size, size_text, 10), _ui64toaVESKcomma(rate, rate_text, 10));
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
    // Fewer, larger page faults as the text and the benchmark's copy fill the buffer.
    platform::prefer_large_pages(buffer, kTextBufferSize);
    const std::clock_t start = std::clock();

    // A copy from before the start of the text reads zeros, so the text serves as its own history.
    qmsh::LinearWindow text(buffer, kTextBufferSize);
    qmsh::ReaderState state;
    std::uint64_t consumed = 0;
    if (!decode_whole_input(input, text, state, consumed)) return RunOutcome::InputFailed;
    if (text.out_of_memory()) return refuse_text("more than ", text.size());
    const std::uint64_t size = text.size();
    // The benchmark's copy goes right behind the text, and the search's terminator behind that.
    if (!text.ensure_capacity(2 * size + 1)) return refuse_text("", size);

    warn_if_cut_short(state.inside_token());
    print_throughput(size, consumed, start);
    print_text_report(text.data(), size, consumed);
    run_copy_benchmark(text.data(), size, start);

    std::puts("Writing the decompressed stream at once ...");
    // Committed before the prompt, so that a run ended there keeps the whole text.
    if (std::fwrite(text.data(), 1, static_cast<std::size_t>(size), output.stream) != size) {
        return RunOutcome::OutputFailed;
    }
    if (!commit_output(output)) return RunOutcome::OutputFailed;

    dump_contexts(text.data(), size, label, stdin, stdout);
    return RunOutcome::Completed;
}
