// Any bytes make a search: the first four choose the options, the patterns follow (each after its
// length), and the rest is the QMSH stream (or, by a flag, the plain text) to search, read in
// slices whose sizes come from the input too; any stream may end inside a token. The engine, with
// the fixed-string matcher, must report what a plain reference finds: the text decoded whole,
// split into lines, each line searched for each pattern on its own, and grep's context and -m
// rules applied to the list of selected lines.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "pattern/matcher.h"
#include "quillmarsh/qmsh.h"
#include "search/search.h"

namespace {

using qmshgrep::LineKind;

struct Reported {
    LineKind kind;
    std::uint64_t number;
    std::uint64_t offset;
    std::string text;
    bool has_newline;
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    bool operator==(const Reported&) const = default;
};

class Recorder : public qmshgrep::LineSink {
public:
    bool line(const qmshgrep::Line& line) override {
        Reported reported{line.kind, line.number, line.offset,
                          std::string(reinterpret_cast<const char*>(line.bytes), line.size), line.has_newline, {}};
        for (std::size_t i = 0; i < line.span_count; ++i)
            reported.spans.emplace_back(line.spans[i].begin, line.spans[i].end);
        lines.push_back(std::move(reported));
        return true;
    }
    std::vector<Reported> lines;
};

struct Options {
    std::vector<std::string> patterns;
    bool ignore_case, word, whole_line, invert, spans;
    std::size_t before, after;
    std::optional<std::uint64_t> max_count;
};

int append(void* context, const void* bytes, std::size_t size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(bytes), size);
    return 0;
}

// The stream decoded whole; `cut_token` is where the token it ends inside begins, if it does.
std::string decoded(const std::uint8_t* stream, std::size_t size, std::optional<std::size_t>& cut_token) {
    static std::string text;
    static qmsh_decompressor* decompressor = [] {
        qmsh_decompressor* created = nullptr;
        if (qmsh_decompressor_create(append, &text, &created) != QMSH_OK) std::abort();
        return created;
    }();
    text.clear();
    if (qmsh_decompressor_reset(decompressor) != QMSH_OK) std::abort();
    std::size_t token = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (!qmsh_decompressor_inside_token(decompressor)) token = i;
        if (qmsh_decompressor_write(decompressor, stream + i, 1) != QMSH_OK) std::abort();
    }
    const qmsh_status status = qmsh_decompressor_finish(decompressor);
    cut_token.reset();
    if (status == QMSH_ERROR_TRUNCATED_INPUT) cut_token = token;
    else if (status != QMSH_OK) std::abort();
    return text;
}

char folded(char c, bool ignore_case) { return ignore_case && c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool word_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Where `pattern` occurs in `line` at `at` under the options, -w and -x included.
bool occurs_at(const std::string& line, std::size_t at, const std::string& pattern, const Options& options) {
    if (at + pattern.size() > line.size()) return false;
    for (std::size_t i = 0; i < pattern.size(); ++i)
        if (folded(line[at + i], options.ignore_case) != folded(pattern[i], options.ignore_case)) return false;
    const std::size_t end = at + pattern.size();
    if (options.whole_line) return at == 0 && end == line.size();
    if (options.word) return (at == 0 || !word_byte(line[at - 1])) && (end == line.size() || !word_byte(line[end]));
    return true;
}

bool line_matches(const std::string& line, const Options& options) {
    for (const std::string& pattern : options.patterns)
        for (std::size_t at = 0; at + pattern.size() <= line.size(); ++at)
            if (occurs_at(line, at, pattern, options)) return true;
    return false;
}

// The matches of the one pattern, leftmost first, each search going on after the last match.
std::vector<std::pair<std::size_t, std::size_t>> spans_of(const std::string& line, const Options& options) {
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    const std::string& pattern = options.patterns.front();
    for (std::size_t at = 0; at + pattern.size() <= line.size();) {
        if (occurs_at(line, at, pattern, options)) {
            spans.emplace_back(at, at + pattern.size());
            at += pattern.size();
        } else {
            ++at;
        }
    }
    return spans;
}

std::vector<Reported> reference(const std::string& text, const Options& options, std::uint64_t& selected_count) {
    struct TextLine {
        std::uint64_t offset;
        std::string text;
        bool has_newline;
    };
    std::vector<TextLine> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        lines.push_back({at, text.substr(at, end - at), end < text.size()});
        at = end + 1;
    }
    std::vector<int> kind(lines.size(), 0);  // 0 not reported, 1 selected, 2 context
    std::vector<std::size_t> selected;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (options.max_count && selected.size() == *options.max_count) break;
        if (line_matches(lines[i].text, options) != options.invert) selected.push_back(i);
    }
    selected_count = selected.size();
    for (std::size_t i : selected) kind[i] = 1;
    for (std::size_t i : selected) {
        for (std::size_t j = i > options.before ? i - options.before : 0; j < i; ++j)
            if (kind[j] == 0) kind[j] = 2;
        for (std::size_t j = i + 1; j <= i + options.after && j < lines.size(); ++j)
            if (kind[j] == 0) kind[j] = 2;
    }
    std::vector<Reported> out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (kind[i] == 0) continue;
        Reported line{kind[i] == 1 ? LineKind::Selected : LineKind::Context, i + 1, lines[i].offset, lines[i].text,
                      lines[i].has_newline, {}};
        if (options.spans && kind[i] == 1) line.spans = spans_of(lines[i].text, options);
        out.push_back(std::move(line));
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const std::uint8_t flags = data[0];
    const std::uint8_t counts = data[1];
    const std::uint8_t slicing = data[2];
    Options options{};
    options.ignore_case = flags & 1;
    options.word = flags & 2;
    options.whole_line = flags & 4;
    options.invert = flags & 8;
    const bool pipelined = flags & 16;
    const bool plain = flags & 32;
    if (flags & 64) options.max_count = (counts >> 4) & 7;
    options.before = counts & 3;
    options.after = (counts >> 2) & 3;
    const bool count_only = counts & 128;
    std::size_t at = 4;
    for (int n = 1 + data[3] % 3; n > 0 && at < size; --n) {
        const std::size_t length = std::min<std::size_t>(data[at] % 6, size - at - 1);
        ++at;
        std::string pattern(reinterpret_cast<const char*>(data + at), length);
        at += length;
        std::replace(pattern.begin(), pattern.end(), '\n', 'n');
        // An empty pattern's -w and -x rules on empty lines are the matcher's own tests' business.
        if (pattern.empty() && (options.word || options.whole_line)) pattern.push_back('e');
        options.patterns.push_back(pattern);
    }
    if (options.patterns.empty()) return 0;
    // Spans are compared for one pattern, where the leftmost match is one the plain scan finds.
    options.spans = (flags & 128) && options.patterns.size() == 1 && !options.invert && !options.patterns[0].empty();
    const std::uint8_t* stream = data + at;
    const std::size_t stream_size = size - at;

    qmshgrep::PatternOptions pattern_options;
    pattern_options.syntax = qmshgrep::Syntax::Fixed;
    pattern_options.ignore_case = options.ignore_case;
    pattern_options.word = options.word;
    pattern_options.whole_line = options.whole_line;
    std::string error;
    const auto matcher = qmshgrep::compile_patterns(options.patterns, pattern_options, error);
    if (matcher == nullptr) std::abort();

    std::optional<std::size_t> cut_token;
    const std::string text = plain ? std::string(reinterpret_cast<const char*>(stream), stream_size)
                                   : decoded(stream, stream_size, cut_token);
    std::uint64_t expected_count = 0;
    const std::vector<Reported> expected = reference(text, options, expected_count);

    qmshgrep::SearchOptions search;
    search.matcher = matcher.get();
    search.invert = options.invert;
    search.before = options.before;
    search.after = options.after;
    search.max_count = options.max_count;
    search.spans = options.spans;
    search.report_lines = !count_only;
    search.binary_rule = false;
    // The reads come in slices of 1 to 64 bytes, or all at once.
    std::size_t read_at = 0;
    std::size_t slice = 0;
    qmshgrep::FunctionInput input([&](std::uint8_t* buffer, std::size_t capacity) -> std::ptrdiff_t {
        const std::size_t step = slicing == 0 ? capacity : 1 + (slicing * ++slice) % 64;
        const std::size_t n = std::min({capacity, step, stream_size - read_at});
        std::copy(stream + read_at, stream + read_at + n, buffer);
        read_at += n;
        return static_cast<std::ptrdiff_t>(n);
    });
    static qmshgrep::Searcher one_thread(false);
    static qmshgrep::Searcher two_threads(true);
    Recorder recorder;
    const qmshgrep::SearchResult result = (pipelined ? two_threads : one_thread)
                                              .search(input, plain ? qmshgrep::Format::Plain : qmshgrep::Format::Qmsh,
                                                      search, recorder);

    // A search that -m ends may stop reading before the cut, as grep stops reading the file.
    using Outcome = qmshgrep::SearchResult::Outcome;
    const bool ended_by_count = options.max_count && expected_count == *options.max_count;
    const bool outcome_right =
        result.outcome == Outcome::Completed
            ? !cut_token || ended_by_count
            : result.outcome == Outcome::Truncated && cut_token && result.cut_token == *cut_token;
    if (!outcome_right) std::abort();
    // The pipelined searcher must have decoded on its second thread, unless -m 0 needed no search.
    if (pipelined && !plain && options.max_count != std::uint64_t{0} && !two_threads.last_search_pipelined())
        std::abort();
    if (result.selected != expected_count) std::abort();
    if (count_only ? !recorder.lines.empty() : recorder.lines != expected) std::abort();
    return 0;
}
