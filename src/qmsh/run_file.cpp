/*
 * Takes one input from its name to a finished output. run_file picks the destination, opens the
 * input and, after success, removes it when asked. In between, run_open makes the checks that need
 * both ends, opens the output, calls compress or decompress, and commits or abandons the result.
 * Those two hand back a RunOutcome, which run_open turns into a summary or an error message.
 * Standard output is taken once and kept in the Session, which the files share.
 */
#include "qmsh/run_file.h"

#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/compress_report.h"
#include "engine/compress_stream.h"
#include "engine/decode_file.h"
#include "engine/decode_parallel.h"
#include "engine/decode_report.h"
#include "engine/run.h"
#include "output_file.h"
#include "platform/platform.h"
#include "qmsh/console.h"
#include "qmsh/names.h"
#include "qmsh/progress.h"
#include "qmsh/sizes.h"

namespace {

constexpr const char* kStandardInputLabel = "(stdin)";
constexpr const char* kStandardOutputLabel = "(stdout)";

// Where a run's output goes.
struct Destination {
    // None stands for a test: the input is decoded with a null output stream.
    enum class Kind { None, StandardOutput, File } kind = Kind::None;
    std::string name;  // as the messages name it
};

// The output of `input` as the command line and the name rules give it; nothing, reported, when
// the name rules refuse the file.
std::optional<Destination> destination_of(const Options& options, const std::string& input) {
    if (options.operation == Operation::Test) return Destination{};
    const bool from_standard_input = input == "-";
    // Comes before the name rules, so `-c` and `-o` work with any input name. Standard input
    // without `-o` has no name to build on and goes to standard output.
    if (options.to_standard_output || (options.output && *options.output == "-") ||
        (from_standard_input && !options.output))
        return Destination{Destination::Kind::StandardOutput, kStandardOutputLabel};
    if (options.output) return Destination{Destination::Kind::File, *options.output};
    if (options.operation == Operation::Compress) {
        // Compressing `a.qmsh` would otherwise write `a.qmsh.QMSH`.
        if (has_compressed_suffix(input)) {
            console::report("%s already has the %s suffix; name the output with -o, or use -c", input.c_str(),
                            kSuffix);
            return std::nullopt;
        }
        return Destination{Destination::Kind::File, compressed_name(input)};
    }
    const std::optional<std::string> name = decompressed_name(input);
    if (!name) {
        console::report("%s: not a %s name; name the output with -o, or use -c", input.c_str(), kSuffix);
        return std::nullopt;
    }
    return Destination{Destination::Kind::File, *name};
}

// Leaves stdin open, since it was not opened here; unique_ptr calls this only for a pointer that
// is not null.
struct InputCloser {
    void operator()(std::FILE* file) const {
        if (file != stdin) std::fclose(file);
    }
};
using Input = std::unique_ptr<std::FILE, InputCloser>;

// What a run did, for its summary line.
struct Sizes {
    std::uint64_t in = 0;
    std::uint64_t out = 0;
};

RunOutcome compress(Session& session, std::FILE* input, std::FILE* output, Progress& progress, Sizes& sizes) {
    // Taken before the compressor exists, so the reported time includes setting it up.
    const RunStart start{std::clock(), std::chrono::steady_clock::now()};
    const CompressorHandle compressor =
        create_file_compressor(output, session.options.near_distance, session.threads, session.options.independent);
    if (!compressor) return RunOutcome::NoMemory;
    // The thread count is asked of the compressor, because the requested one may be 0 for one per
    // processor.
    const RunClock clock{start, qmsh_compressor_threads(compressor.get()) > 1};
    CompressionWatch watch;
    watch.context = &progress;
    watch.read = Progress::show;
    const RunOutcome outcome = compress_stream(compressor.get(), input, output, watch);
    // The counters are read only after a completed run, so sizes stays at zero after a failure.
    if (outcome != RunOutcome::Completed) return outcome;
    qmsh_compress_counters counters;
    qmsh_compressor_counters(compressor.get(), &counters);
    sizes = {counters.input_size, counters.output_size};
    if (console::shows_reports()) {
        console::clear_progress();
        print_compression_report(stderr, counters, clock.seconds());
    }
    return RunOutcome::Completed;
}

RunOutcome decompress(const Options& options, std::FILE* input, std::FILE* output, Progress& progress, Sizes& sizes,
                      DecodeResult& result) {
    const RunStart start{std::clock(), std::chrono::steady_clock::now()};
    DecodeWatch watch;
    watch.context = &progress;
    watch.read = Progress::show;
    const RunOutcome outcome = decode_file_on_threads(input, output, decoding_threads(options), watch, result);
    if (outcome != RunOutcome::Completed) return outcome;
    sizes = {result.consumed, result.produced};
    // A stream cut short still comes back as Completed; its throughput is left out here and
    // run_open makes it a failure.
    if (console::shows_reports() && !result.cut_short) {
        console::clear_progress();
        print_throughput(stderr, result.produced, result.consumed, RunClock{start, result.threaded});
    }
    return RunOutcome::Completed;
}

void print_summary(const Options& options, const std::string& label, const Destination& destination,
                   const Sizes& sizes) {
    if (!console::shows_summaries()) return;
    const bool compressing = options.operation == Operation::Compress;
    // The ratio is compressed over decompressed in both directions: 1,000 bytes packed into 322
    // give 32.20%, and so does unpacking them.
    const std::uint64_t compressed = compressing ? sizes.out : sizes.in;
    const std::uint64_t decompressed = compressing ? sizes.in : sizes.out;
    const std::string where = destination.kind == Destination::Kind::None ? "OK" : destination.name;
    console::line(label + ": " + percentage(compressed, decompressed) + " (" + short_size(sizes.in) + " => " +
                  short_size(sizes.out) + ", " + where + ")");
}

// The run once the input is open and the output decided: the refusals that need both, the
// output opened, the work, and the output committed or abandoned.
bool run_open(Session& session, const std::string& label, std::FILE* input, const Destination& destination) {
    const Options& options = session.options;
    std::FILE* output_stream = nullptr;
    OutputFile output;
    if (destination.kind == Destination::Kind::File) {
        const char* name = destination.name.c_str();
        // Without `-f` an existing name is refused before the output is opened; with it, the next
        // test is what still protects the input.
        if (!options.force && platform::kind_of_path(name) != platform::PathKind::Absent) {
            console::report("%s already exists; use -f to overwrite", name);
            return false;
        }
        // Writing the output would destroy the input if both were one file under two names.
        if (platform::same_file(input, name)) {
            console::report("%s and %s are the same file; the input is not overwritten", label.c_str(), name);
            return false;
        }
        if (!open_output(output, name, nullptr)) return fail(name, errno);
        if (input != stdin) platform::copy_permissions(input, output.stream);
        output_stream = output.stream;
    } else if (destination.kind == Destination::Kind::StandardOutput) {
        // Later files write to the same stream, so several inputs end up one after another on
        // standard output, and main closes it after the last.
        if (session.standard_output == nullptr) session.standard_output = platform::take_standard_output_for_data();
        if (session.standard_output == nullptr) return fail(destination.name.c_str(), errno);
        if (options.operation == Operation::Compress && !options.force &&
            platform::is_terminal(session.standard_output)) {
            console::report("compressed data is not written to a terminal; use -f to force");
            return false;
        }
        if (platform::same_regular_file(input, session.standard_output)) {
            console::report("%s is the file that standard output writes; the input is not overwritten",
                            label.c_str());
            return false;
        }
        output_stream = session.standard_output;
    }

    Progress progress(label, input);
    Sizes sizes;
    DecodeResult decoded;
    RunOutcome outcome = options.operation == Operation::Compress
                             ? compress(session, input, output_stream, progress, sizes)
                             : decompress(options, input, output_stream, progress, sizes, decoded);
    // Saved at once, because the calls below can change errno before the message is made.
    int error = errno;
    // Tested before the commit, so that the output of an incomplete stream is abandoned even
    // though the run itself completed.
    if (outcome == RunOutcome::Completed && decoded.cut_short) {
        abandon_output(output);
        return report_cut_short(label, decoded);
    }
    if (outcome == RunOutcome::Completed && destination.kind == Destination::Kind::File) {
        // The run has flushed every byte: the times set now are the ones the file keeps.
        if (input != stdin) platform::copy_times(input, output.stream);
        if (!commit_output(output)) {
            // A failed commit joins the failures of the run, with its own errno, and is handled by
            // the switch below.
            outcome = RunOutcome::OutputFailed;
            error = errno;
        }
    }
    switch (outcome) {
    case RunOutcome::Completed:
        print_summary(options, label, destination, sizes);
        return true;
    case RunOutcome::InputFailed:
        abandon_output(output);
        return fail(label.c_str(), error);
    case RunOutcome::OutputFailed:
        abandon_output(output);
        // A reader that needs no more data, as `qmshcat big.QMSH | head` has: the end of the run.
        if (destination.kind == Destination::Kind::StandardOutput && error == EPIPE) platform::end_as_broken_pipe();
        return fail(destination.name.c_str(), error);
    default:
        abandon_output(output);
        return report_no_memory(label);
    }
}

}  // namespace

// Only the operation and stdin are tested here; run_file looks at `-f` before it calls this.
bool refuses_terminal_input(Operation operation) {
    if (operation == Operation::Compress || !platform::is_terminal(stdin)) return false;
    console::report("compressed data is not read from a terminal; use -f to force");
    return true;
}

bool run_file(Session& session, const std::string& name) {
    const Options& options = session.options;
    const bool from_standard_input = name == "-";
    const std::string label = from_standard_input ? kStandardInputLabel : name;
    // Settled before the input is opened, so a name that the rules refuse costs no further work.
    const std::optional<Destination> destination = destination_of(options, name);
    if (!destination) return false;
    std::error_code ignored;
    // Opening a directory for reading can succeed on Unix, so it is ruled out by hand. The
    // error_code form does not throw; a missing path gives false and is left for fopen to fail on.
    if (!from_standard_input && std::filesystem::is_directory(name, ignored)) return fail(name.c_str(), EISDIR);
    if (from_standard_input && !options.force && refuses_terminal_input(options.operation)) return false;
    Input input(from_standard_input ? platform::binary_standard_input() : std::fopen(name.c_str(), "rb"));
    if (!input) return fail(name.c_str(), errno);
    if (!run_open(session, label, input.get(), *destination)) return false;
    // Closed before the removal, because Windows does not remove a file that is still open this
    // way.
    input.reset();
    // Reached only after run_open succeeded, so an output file has been committed by then. The
    // File test keeps the input after a test or a run to standard output, even with `--rm`.
    if (options.remove_inputs && !from_standard_input && destination->kind == Destination::Kind::File &&
        std::remove(name.c_str()) != 0)
        return fail(name.c_str(), errno);
    return true;
}
