#include "qmshgrep/run.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pattern/matcher.h"
#include "platform/mapped_file.h"
#include "platform/platform.h"
#include "qmshgrep/inputs.h"
#include "qmshgrep/messages.h"
#include "qmshgrep/output.h"
#include "qmshgrep/processors.h"
#include "search/ordered_runs.h"
#include "search/search.h"

namespace {

constexpr int kSelected = 0;
constexpr int kNoneSelected = 1;

bool write_stream(int stream, std::string_view bytes, bool line_buffered) {
    std::FILE* to = stream == 0 ? stdout : stderr;
    if (std::fwrite(bytes.data(), 1, bytes.size(), to) != bytes.size() || (line_buffered && std::fflush(to) != 0)) {
        // A reader that has gone away needs no more: the run ends as grep's would, quietly.
        if (errno == EPIPE) platform::end_as_broken_pipe();
        return false;
    }
    return true;
}

struct Run {
    const GrepOptions& options;
    const qmshgrep::SearchOptions& search;
    const OutputSettings& settings;
    const InputList& list;
    qmshgrep::OrderedOutput& out;
    std::vector<JsonTotals>& totals;
    std::vector<int> statuses;
    unsigned threads_per_text;  // all of them for one text alone, else 1
};

// A compressed file searched on several threads, from its mapping; in order, from the file (which
// the mapping leaves at its start), where it is written as one stream, cannot be mapped or has one
// thread.
qmshgrep::SearchResult search_file(qmshgrep::Searcher& searcher, std::FILE* file, const SearchInput& input,
                                   const qmshgrep::SearchOptions& options, qmshgrep::LineSink& sink,
                                   unsigned threads) {
    qmshgrep::FileInput reader(file);
    platform::MappedFile mapped;
    if (input.decode && threads >= 2 && mapped.map_input(file))
        return searcher.search_on_threads(mapped.data(), mapped.size(), reader, options, sink, threads);
    return searcher.search(reader, input.decode ? qmshgrep::Format::Qmsh : qmshgrep::Format::Plain, options, sink);
}

// One text: opened, searched and its output and messages handed to the ordered output. False when
// the run needs no more texts (-q has its line, or the output failed).
bool search_one(Run& run, std::size_t index, qmshgrep::Searcher& searcher) {
    const SearchInput& input = run.list.inputs[index];
    const GrepOptions& options = run.options;
    auto message = [&](const std::string& text, bool always = false) {
        if (!options.no_messages || always) run.out.put(index, 1, "qmshgrep: " + text + "\n");
    };
    int& status = run.statuses[index];
    status = kNoneSelected;
    std::FILE* file = nullptr;
    std::error_code ignored;
    if (!input.error.empty()) {
        message(input.name + ": " + input.error);
    } else if (!input.path.empty() && std::filesystem::is_directory(input.path, ignored)) {
        message(input.name + ": Is a directory");
    } else {
        file = input.path.empty() ? platform::binary_standard_input() : std::fopen(input.path.c_str(), "rb");
        if (file == nullptr) message(input.name + ": " + std::strerror(errno));
    }
    if (file == nullptr) {
        status = kExitTrouble;
        run.out.finish(index);
        return !run.out.failed();
    }
    TextOutput output(run.settings, run.out, index, input.name);
    const qmshgrep::SearchResult result = search_file(searcher, file, input, run.search, output, run.threads_per_text);
    if (file != stdin) std::fclose(file);
    if (result.selected > 0) status = kSelected;
    bool more = output.finish(result, run.totals[index]);
    switch (result.outcome) {
    case qmshgrep::SearchResult::Outcome::Truncated:
        message(input.name + ": the compressed data ends inside the token that begins at offset " +
                    std::to_string(result.cut_token),
                true);
        status = kExitTrouble;
        break;
    case qmshgrep::SearchResult::Outcome::ReadFailed:
        message(input.name + ": " + std::strerror(result.error));
        status = kExitTrouble;
        break;
    case qmshgrep::SearchResult::Outcome::NoMemory:
        message(input.name + ": out of memory", true);
        status = kExitTrouble;
        break;
    case qmshgrep::SearchResult::Outcome::Stopped: more = false; break;
    case qmshgrep::SearchResult::Outcome::Completed: break;
    }
    if ((result.binary_matched || output.binary_matched()) && options.mode != OutputMode::Json)
        run.out.put(index, 1, "qmshgrep: " + input.name + ": binary file matches\n");
    run.out.finish(index);
    if (options.mode == OutputMode::Quiet && status == kSelected) return false;
    return more && !run.out.failed();
}

// --color: always, or on a terminal that is not a dumb one.
bool colors_wanted(const GrepOptions& options) {
    if (options.mode == OutputMode::Json || options.color == ColorWhen::Never) return false;
    if (options.color == ColorWhen::Always) return true;
    const char* terminal = std::getenv("TERM");
    return platform::is_terminal(stdout) && terminal != nullptr && std::strcmp(terminal, "dumb") != 0;
}

// What the engine is asked for: the lines, context and spans that the output mode prints.
qmshgrep::SearchOptions search_options(const GrepOptions& options, const qmshgrep::Matcher& matcher, bool color,
                                       bool utf8) {
    const bool lines = options.mode == OutputMode::Lines || options.mode == OutputMode::Json;
    qmshgrep::SearchOptions search;
    search.matcher = &matcher;
    search.invert = options.invert;
    search.before = lines ? *options.before : 0;
    search.after = lines ? *options.after : 0;
    search.max_count = options.max_count;
    search.line_numbers = options.line_numbers || options.mode == OutputMode::Json;
    search.spans = options.only_matching || color || options.mode == OutputMode::Json;
    search.report_lines = lines;
    search.first_only = options.mode == OutputMode::FilesWithMatches ||
                        options.mode == OutputMode::FilesWithoutMatch || options.mode == OutputMode::Quiet;
    search.binary_rule = !options.text;
    // JSON carries any bytes (as base64), so a line that is no UTF-8 is still reported there.
    search.utf8 = utf8 && !options.only_matching && options.mode != OutputMode::Json;
    return search;
}

}  // namespace

int run_grep(GrepOptions& options, bool utf8) {
    if (options.mode == OutputMode::Json && options.only_matching) {
        report_usage_error("--json cannot be combined with -o");
        return kExitTrouble;
    }
    options.pattern.utf8 = utf8;
    std::string error;
    const std::unique_ptr<qmshgrep::Matcher> matcher =
        qmshgrep::compile_patterns(options.patterns, options.pattern, error);
    if (!matcher) {
        report(error);
        return kExitTrouble;
    }
    const bool color = colors_wanted(options);
    const Colors colors = colors_from_environment();

    const qmshgrep::SearchOptions search = search_options(options, *matcher, color, utf8);

    const InputList list = list_inputs(options);
    const OutputSettings settings{&options, color ? &colors : nullptr, list.names_shown,
                                  utf8 && options.only_matching && !options.text};
    const unsigned threads = options.threads.value_or(0) != 0 ? *options.threads : usable_processors();
    const std::size_t workers = std::min<std::size_t>(threads, std::max<std::size_t>(list.inputs.size(), 1));
    // Spare cores go to decoding beside the matching and printing: one large text on two cores.
    // Only where lines are printed: for counts and names the matching is a few per cent of the
    // decoding, and measured on the kernel tar the handover costs more than it saves (0.70 s on
    // one thread, 0.77 s on two), while printing many lines gains (1.00 s, 0.84 s).
    const bool pipelined = threads >= 2 * workers && search.report_lines;

    static std::vector<char> output_buffer(std::size_t{1} << 16);
    // A terminal keeps its line buffering, so that the lines and the messages show in order.
    if (!platform::is_terminal(stdout)) std::setvbuf(stdout, output_buffer.data(), _IOFBF, output_buffer.size());
    qmshgrep::OrderedOutput out(list.inputs.size(), [&](int stream, std::string_view bytes) {
        return write_stream(stream, bytes, options.line_buffered);
    });
    std::vector<JsonTotals> totals(list.inputs.size());
    // One text alone gets all the threads. Not under --json with -m: its statistics count the
    // bytes decoded up to where the search stopped, which only the search in order tells.
    const bool in_order_only = options.mode == OutputMode::Json && options.max_count;
    Run run{options, search, settings, list, out, totals, std::vector<int>(list.inputs.size(), kNoneSelected),
            list.inputs.size() == 1 && !in_order_only ? threads : 1};
    qmshgrep::run_in_order(
        list.inputs.size(), static_cast<unsigned>(workers), pipelined,
        [&](std::size_t index, qmshgrep::Searcher& searcher) { return search_one(run, index, searcher); });

    if (options.mode == OutputMode::Json) {
        JsonTotals all;
        for (const JsonTotals& one : totals) all += one;
        write_stream(0, json_summary(all), false);
    }
    if (out.failed() || std::fflush(stdout) != 0) {
        if (errno == EPIPE) platform::end_as_broken_pipe();
        report(std::string("write error: ") + std::strerror(errno));
        return kExitTrouble;
    }
    bool any_selected = false;
    bool trouble = false;
    for (const int status : run.statuses) {
        any_selected = any_selected || status == kSelected;
        trouble = trouble || status == kExitTrouble;
    }
    if (options.mode == OutputMode::Quiet && any_selected) return kSelected;
    if (trouble) return kExitTrouble;
    return any_selected ? kSelected : kNoneSelected;
}
