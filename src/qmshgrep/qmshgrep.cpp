// qmshgrep: grep over QMSH texts, decoded and searched in one pass, several files at once.
#include <cerrno>
#include <cinttypes>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pattern/matcher.h"
#include "platform/platform.h"
#include "qmshgrep/help.h"
#include "qmshgrep/inputs.h"
#include "qmshgrep/messages.h"
#include "qmshgrep/options.h"
#include "qmshgrep/output.h"
#include "qmshgrep/processors.h"
#include "search/ordered_runs.h"
#include "search/search.h"

namespace {

constexpr int kSelected = 0;
constexpr int kNoneSelected = 1;
constexpr int kTrouble = 2;

// The locale of the environment decides whether the text is read as UTF-8.
bool utf8_locale() {
    const char* name = std::setlocale(LC_ALL, "");
    if (name == nullptr) return false;
    std::string lowered = name;
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lowered.find("utf-8") != std::string::npos || lowered.find("utf8") != std::string::npos;
}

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
};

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
        status = kTrouble;
        run.out.finish(index);
        return !run.out.failed();
    }
    TextOutput output(run.settings, run.out, index, input.name);
    qmshgrep::FileInput reader(file);
    const qmshgrep::SearchResult result = searcher.search(
        reader, input.decode ? qmshgrep::Format::Qmsh : qmshgrep::Format::Plain, run.search, output);
    if (file != stdin) std::fclose(file);
    if (result.selected > 0) status = kSelected;
    bool more = output.finish(result, run.totals[index]);
    switch (result.outcome) {
    case qmshgrep::SearchResult::Outcome::Truncated:
        message(input.name + ": the compressed data ends inside the token that begins at offset " +
                    std::to_string(result.cut_token),
                true);
        status = kTrouble;
        break;
    case qmshgrep::SearchResult::Outcome::ReadFailed:
        message(input.name + ": " + std::strerror(result.error));
        status = kTrouble;
        break;
    case qmshgrep::SearchResult::Outcome::NoMemory:
        message(input.name + ": out of memory", true);
        status = kTrouble;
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

}  // namespace

int main(int argc, char** argv) {
    const bool utf8 = utf8_locale();
    std::optional<GrepOptions> parsed = parse_grep_options(argc, argv);
    if (!parsed) return kTrouble;
    GrepOptions& options = *parsed;
    if (options.help) {
        print_help(stdout);
        return 0;
    }
    if (options.version) {
        print_version(stdout);
        return 0;
    }
    if (options.mode == OutputMode::Json && options.only_matching) {
        report_usage_error("--json cannot be combined with -o");
        return kTrouble;
    }
    options.pattern.utf8 = utf8;
    std::string error;
    const std::unique_ptr<qmshgrep::Matcher> matcher = qmshgrep::compile_patterns(options.patterns, options.pattern, error);
    if (!matcher) {
        report(error);
        return kTrouble;
    }
    const bool lines = options.mode == OutputMode::Lines || options.mode == OutputMode::Json;
    const bool color = options.mode != OutputMode::Json &&
                       (options.color == ColorWhen::Always ||
                        (options.color == ColorWhen::Auto && platform::is_terminal(stdout) && std::getenv("TERM") != nullptr &&
                         std::strcmp(std::getenv("TERM"), "dumb") != 0));
    const Colors colors = colors_from_environment();

    qmshgrep::SearchOptions search;
    search.matcher = matcher.get();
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
    search.utf8 = utf8 && !options.only_matching;

    const InputList list = list_inputs(options);
    const OutputSettings settings{&options, color ? &colors : nullptr, list.names_shown,
                                  utf8 && options.only_matching && !options.text};
    const unsigned threads = options.threads.value_or(0) != 0 ? *options.threads : usable_processors();
    const std::size_t workers = std::min<std::size_t>(threads, std::max<std::size_t>(list.inputs.size(), 1));
    // Spare cores go to decoding beside the matching: one large text on two cores.
    const bool pipelined = threads >= 2 * workers;

    static std::vector<char> output_buffer(std::size_t{1} << 16);
    std::setvbuf(stdout, output_buffer.data(), _IOFBF, output_buffer.size());
    qmshgrep::OrderedOutput out(list.inputs.size(), [&](int stream, std::string_view bytes) {
        return write_stream(stream, bytes, options.line_buffered);
    });
    std::vector<JsonTotals> totals(list.inputs.size());
    Run run{options, search, settings, list, out, totals, std::vector<int>(list.inputs.size(), kNoneSelected)};
    qmshgrep::run_in_order(list.inputs.size(), static_cast<unsigned>(workers), pipelined,
                           [&](std::size_t index, qmshgrep::Searcher& searcher) { return search_one(run, index, searcher); });

    if (options.mode == OutputMode::Json) {
        JsonTotals all;
        for (const JsonTotals& one : totals) {
            all.searches += one.searches;
            all.searches_with_match += one.searches_with_match;
            all.bytes_searched += one.bytes_searched;
            all.bytes_printed += one.bytes_printed;
            all.matched_lines += one.matched_lines;
            all.matches += one.matches;
            all.elapsed += one.elapsed;
        }
        write_stream(0, json_summary(all), false);
    }
    if (out.failed() || std::fflush(stdout) != 0) {
        if (errno == EPIPE) platform::end_as_broken_pipe();
        report(std::string("write error: ") + std::strerror(errno));
        return kTrouble;
    }
    bool any_selected = false;
    bool trouble = false;
    for (const int status : run.statuses) {
        any_selected = any_selected || status == kSelected;
        trouble = trouble || status == kTrouble;
    }
    if (options.mode == OutputMode::Quiet && any_selected) return kSelected;
    if (trouble) return kTrouble;
    return any_selected ? kSelected : kNoneSelected;
}
