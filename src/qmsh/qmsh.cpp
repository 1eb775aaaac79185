// qmsh: the QMSH compressor with the command line of the usual Unix compressors, over the same
// library and output-file layer as quillmarsh. `unqmsh` and `qmshcat` are this program under
// other names.
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "qmsh/console.h"
#include "qmsh/help.h"
#include "qmsh/list.h"
#include "qmsh/options.h"
#include "qmsh/progress.h"
#include "qmsh/run_file.h"
#include "thread_count.h"

namespace {

constexpr int kExitFailure = 1;

// The threads to compress on: -T, or else QUILLMARSH_THREADS, or else one per processor.
std::optional<unsigned> threads_of(const Options& options) {
    if (options.threads) return options.threads;
    return compression_threads("qmsh");
}

int list_files(const Options& options) {
    bool all_listed = true;
    ListTotals totals;
    print_list_header();
    for (const std::string& name : options.files)
        all_listed = list_file(name, decoding_threads(options), totals) && all_listed;
    if (options.files.size() > 1) print_list_total(totals);
    if (std::fflush(stdout) != 0) {
        if (errno == EPIPE) platform::end_as_broken_pipe();
        fail("(stdout)", errno);
        return kExitFailure;
    }
    return all_listed ? 0 : kExitFailure;
}

// Standard output, when a run wrote data to it: closed, so that a write that failed late is told.
bool close_standard_output(Session& session) {
    if (session.standard_output == nullptr || std::fclose(session.standard_output) == 0) return true;
    if (errno == EPIPE) platform::end_as_broken_pipe();
    return fail("(stdout)", errno);
}

}  // namespace

int main(int argc, char** argv) {
    // A write to a pipe whose reader has gone fails instead of ending the process, so that a
    // file being written is never left behind; a data stream on standard output then ends the
    // run as the signal would.
    platform::report_broken_pipes_as_errors();
    const std::optional<Options> parsed = parse_options(defaults_for_program(argc > 0 ? argv[0] : "qmsh"), argc, argv);
    if (!parsed) return kExitFailure;
    Options options = *parsed;
    if (options.help) {
        print_help(stdout);
        return 0;
    }
    if (options.version) {
        print_version(stdout);
        return 0;
    }
    console::set_up(options.verbosity);
    if (options.files.empty()) options.files.push_back("-");
    if (options.output && options.files.size() > 1) {
        console::report("-o names the output of one input, not of %s", std::to_string(options.files.size()).c_str());
        return kExitFailure;
    }
    if (options.operation == Operation::List) return list_files(options);

    unsigned threads = 0;
    if (options.operation == Operation::Compress) {
        const std::optional<unsigned> count = threads_of(options);
        if (!count) return kExitFailure;
        threads = *count;
    }
    Session session{options, threads};
    bool all_done = true;
    for (const std::string& name : options.files) all_done = run_file(session, name) && all_done;
    console::clear_progress();
    if (!close_standard_output(session)) all_done = false;
    return all_done ? 0 : kExitFailure;
}
