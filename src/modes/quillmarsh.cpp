// Quillmarsh: compresses files into QMSH, decompresses them, and searches compressed texts.
//
// The front end owns the run's resources and its file policy: it opens the two files (`-` is
// standard input or standard output), refuses an output that is the input itself, allocates the
// buffers, dispatches to the mode, and on any failure reports it and leaves the output path as it
// was, so that nothing truncated is left looking like a good file. When the output is standard
// output, the console text goes to standard error, so that the data stream carries data alone.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>

#include "dumper/decode_in_memory.h"
#include "engine/run.h"
#include "modes/compress_blocks.h"
#include "modes/decode_stream.h"
#include "modes/usage.h"
#include "output_file.h"
#include "platform/platform.h"
#include "thread_count.h"

namespace {

constexpr int kExitFailure = 1;
constexpr const char* kStreamName = "-";

bool is_mode(char letter) { return letter == 'c' || letter == 'C' || letter == 'd' || letter == 'D'; }

bool is_one_of(const char* word, const char* a, const char* b) {
    return std::strcmp(word, a) == 0 || std::strcmp(word, b) == 0;
}

struct Run {
    char mode;
    const char* input_name;
    std::FILE* input;
    OutputFile output;
    RunStart start;
    unsigned threads;  // modes c and C
};

RunOutcome carry_out(Run& run) {
    // Mode D keeps the whole text in a buffer of its own, which also serves the matches; the
    // library's decompressor and compressor keep their own buffers.
    if (run.mode == 'D') return decode_in_memory(run.input, run.output, run.output.name);
    if (run.mode == 'd') return decode_stream(run.input, run.output.stream, run.start);
    return compress_blocks(run.input, run.output.stream, run.mode == 'C', run.start, run.threads);
}

// True when the output named on the command line is standard output: `-`, or a name of the file
// that standard output is open on.
bool output_is_standard_output(int argc, char** argv) {
    if (argc != 4 || !is_mode(argv[1][0])) return false;
    return std::strcmp(argv[3], kStreamName) == 0 || platform::names_standard_output(argv[3]);
}

bool input_is_output(std::FILE* input, const char* output_name, std::FILE* standard_output) {
    if (standard_output != nullptr) return platform::same_regular_file(input, standard_output);
    return platform::same_file(input, output_name);
}

int finish(Run& run, RunOutcome outcome) {
    const int saved_errno = errno;
    std::fflush(stdout);
    if (outcome == RunOutcome::Completed) {
        if (commit_output(run.output)) return 0;
        outcome = RunOutcome::OutputFailed;
    } else {
        abandon_output(run.output);
        errno = saved_errno;
    }
    switch (outcome) {
    case RunOutcome::NoMemory:
        return kExitFailure;
    case RunOutcome::NoTextMemory:
        return kExitNoTextMemory;
    default:
        std::perror(outcome == RunOutcome::InputFailed ? run.input_name : run.output.name);
        return kExitFailure;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const RunStart start{std::clock(), std::chrono::steady_clock::now()};
    platform::report_broken_pipes_as_errors();
    // Decided before the banner, which goes to standard error when standard output carries data.
    const bool to_standard_output = output_is_standard_output(argc, argv);
    std::FILE* standard_output = to_standard_output ? platform::take_standard_output_for_data() : nullptr;
    std::printf("%s\n", kBanner);
    std::fflush(stdout);  // the banner comes before anything on standard error
    if (to_standard_output && standard_output == nullptr) {
        std::perror(argv[3]);
        return kExitFailure;
    }
    if (argc == 2 && is_one_of(argv[1], "-h", "--help")) {
        print_usage(stdout);
        return 0;
    }
    if (argc == 2 && is_one_of(argv[1], "-V", "--version")) {
        std::printf("quillmarsh %s\n", QUILLMARSH_VERSION);
        return 0;
    }
    if (argc != 4 || !is_mode(argv[1][0])) {
        print_usage(stderr);
        return kExitFailure;
    }
    const char* output_name = argv[3];
    Run run{argv[1][0], argv[2], nullptr, {}, start, 1};
    // Checked before any file is opened, so that a bad value changes nothing.
    if (run.mode == 'c' || run.mode == 'C') {
        const std::optional<unsigned> threads = compression_threads("Quillmarsh");
        if (!threads) return kExitFailure;
        run.threads = *threads;
    }

    run.input = std::strcmp(run.input_name, kStreamName) == 0 ? platform::binary_standard_input()
                                                              : std::fopen(run.input_name, "rb");
    if (run.input == nullptr) {
        std::perror(run.input_name);
        return kExitFailure;
    }
    // Writing the output would destroy the input if both were one file under two names.
    if (input_is_output(run.input, output_name, standard_output)) {
        std::fprintf(stderr, "Quillmarsh: %s and %s are the same file; refusing to overwrite the input.\n",
                     run.input_name, output_name);
        return kExitFailure;
    }
    if (!open_output(run.output, output_name, standard_output)) {
        std::perror(output_name);
        return kExitFailure;
    }
    return finish(run, carry_out(run));
}
