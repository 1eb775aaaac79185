// Quillmarsh: compresses files into QMSH, decompresses them, and searches compressed texts.
//
// The front end owns the run's resources and its file policy: it opens the two files, refuses
// an output that is the input itself, allocates the buffers, dispatches to the mode, and on any
// failure reports it and removes a partial output, so that nothing truncated is left looking
// like a good file.
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "codec/decode_stream.h"
#include "codec/tokens.h"
#include "compress/compress_blocks.h"
#include "compress/match_finder.h"
#include "dumper/decode_in_memory.h"
#include "platform/platform.h"
#include "run_outcome.h"
#include "thread_count.h"
#include "usage.h"

namespace {

constexpr int kExitFailure = 1;

bool is_mode(char letter) { return letter == 'c' || letter == 'C' || letter == 'd' || letter == 'D'; }

struct Run {
    char mode;
    const char* input_name;
    const char* output_name;
    std::FILE* input;
    std::FILE* output;
    bool output_is_regular;
    std::clock_t start;
    std::chrono::steady_clock::time_point wall_start;
    unsigned threads;  // modes c and C
};

void fail_out_of_memory() { std::fputs("Quillmarsh: Out of memory.\n", stderr); }

RunOutcome carry_out(const Run& run) {
    // Mode D keeps the whole text in a buffer of its own, which also serves the matches.
    if (run.mode == 'D') return decode_in_memory(run.input, run.output, run.output_name);
    // Block buffer: the window and block halves when compressing, the history ring when decoding.
    const bool compressing = run.mode == 'c' || run.mode == 'C';
    auto* block = static_cast<std::uint8_t*>(std::calloc(qmsh::kRingSize, compressing ? 2 : 1));
    // The match table is asked for even when the block buffer could not be had.
    auto* table = compressing ? static_cast<std::uint32_t*>(std::calloc(kTableAllocationSlots, 4)) : nullptr;
    if (block == nullptr || (compressing && table == nullptr)) {
        fail_out_of_memory();
        std::exit(kExitFailure);
    }
    if (run.mode == 'd') return decode_stream(run.input, run.output, block, run.start);
    match_finder finder = set_up_match_finder(table);
    return compress_blocks(run.input, run.output, block, finder, run.mode == 'C', RunStart{run.start, run.wall_start},
                           run.threads);
}

// Flushes and closes the output; false when any of its bytes could not be written.
bool close_output(std::FILE* output) {
    const bool flushed = std::fflush(output) == 0;
    return std::fclose(output) == 0 && flushed;
}

}  // namespace

int main(int argc, char** argv) {
    const std::clock_t start = std::clock();
    const auto wall_start = std::chrono::steady_clock::now();
    platform::report_broken_pipes_as_errors();
    std::printf("%s\n", kBanner);
    std::fflush(stdout);  // the banner comes before anything on standard error
    if (argc != 4 || !is_mode(argv[1][0])) {
        print_usage();
        return kExitFailure;
    }
    Run run{argv[1][0], argv[2], argv[3], nullptr, nullptr, false, start, wall_start, 1};
    if (run.mode == 'c' || run.mode == 'C') {
        const std::optional<unsigned> threads = compression_threads();
        if (!threads) return kExitFailure;
        run.threads = *threads;
    }

    run.input = std::fopen(run.input_name, "rb");
    if (run.input == nullptr) {
        std::perror(run.input_name);
        return kExitFailure;
    }
    // Opening the output truncates it, so the input must not be the same file under another name.
    if (platform::same_file(run.input, run.output_name)) {
        std::fprintf(stderr, "Quillmarsh: %s and %s are the same file; refusing to overwrite the input.\n",
                     run.input_name, run.output_name);
        return kExitFailure;
    }
    run.output = std::fopen(run.output_name, "wb");
    if (run.output == nullptr) {
        std::perror(run.output_name);
        return kExitFailure;
    }
    run.output_is_regular = platform::is_regular_file(run.output);
    if (run.output_is_regular) platform::remove_output_on_signal(run.output_name);

    RunOutcome outcome = carry_out(run);
    const int saved_errno = errno;
    std::fflush(stdout);
    if (!close_output(run.output) && outcome == RunOutcome::Completed) {
        outcome = RunOutcome::OutputFailed;
    } else {
        errno = saved_errno;
    }
    if (outcome == RunOutcome::Completed) return 0;

    std::perror(outcome == RunOutcome::InputFailed ? run.input_name : run.output_name);
    if (run.output_is_regular) platform::remove_file(run.output_name);
    return kExitFailure;
}
