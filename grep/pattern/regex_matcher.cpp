#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstring>

#include "pattern/line_bounds.h"
#include "pattern/literal_search.h"
#include "pattern/regex_expression.h"
#include "pattern/regex_matcher.h"

namespace qmshgrep {

namespace {

// Each thread's match data and JIT stack, shared by every expression it runs: `find` is const and
// runs on several threads at once.
class ThreadScratch {
public:
    ThreadScratch()
        : match_data_(pcre2_match_data_create(1, nullptr)),
          context_(pcre2_match_context_create(nullptr)),
          jit_stack_(pcre2_jit_stack_create(32 * 1024, 8 * 1024 * 1024, nullptr)) {
        pcre2_jit_stack_assign(context_, nullptr, jit_stack_);
    }
    ~ThreadScratch() {
        pcre2_jit_stack_free(jit_stack_);
        pcre2_match_context_free(context_);
        pcre2_match_data_free(match_data_);
    }
    ThreadScratch(const ThreadScratch&) = delete;
    ThreadScratch& operator=(const ThreadScratch&) = delete;

    pcre2_match_data* match_data() const { return match_data_; }
    pcre2_match_context* context() const { return context_; }

    static ThreadScratch& get() {
        thread_local ThreadScratch scratch;
        return scratch;
    }

private:
    pcre2_match_data* match_data_;
    pcre2_match_context* context_;
    pcre2_jit_stack* jit_stack_;
};

class RegexMatcher final : public Matcher {
public:
    RegexMatcher(pcre2_code* code, bool jit, bool line_by_line, std::vector<LiteralSearch> prefilter,
                 pcre2_code* longer_match, bool utf8)
        : code_(code),
          jit_(jit),
          line_by_line_(line_by_line),
          prefilter_(std::move(prefilter)),
          longer_match_(longer_match),
          utf8_(utf8) {
        std::uint32_t look_behind = 0;
        pcre2_pattern_info(code_, PCRE2_INFO_MAXLOOKBEHIND, &look_behind);
        // Characters of up to four bytes, and the one before a match for \b.
        look_behind_bytes_ = 4 * (static_cast<std::size_t>(look_behind) + 1);
    }
    ~RegexMatcher() override {
        pcre2_code_free(code_);
        pcre2_code_free(longer_match_);
    }
    RegexMatcher(const RegexMatcher&) = delete;
    RegexMatcher& operator=(const RegexMatcher&) = delete;

    std::optional<Span> find(const std::uint8_t* text, std::size_t size, std::size_t from) const override;
    MatcherPath path() const override { return MatcherPath::Regex; }
    bool prefiltered() const { return !prefilter_.empty(); }

private:
    std::optional<Span> find_any(const std::uint8_t* text, std::size_t size, std::size_t from) const;
    bool longer_match_at(const std::uint8_t* text, std::size_t size, std::size_t at) const;
    std::optional<Span> match(const std::uint8_t* text, std::size_t end, std::size_t from) const;
    std::optional<Span> find_in_lines(const std::uint8_t* text, std::size_t size, std::size_t from) const;
    std::optional<Span> find_after_prefilter(const std::uint8_t* text, std::size_t size, std::size_t from) const;
    std::size_t prefilter_hit(const std::uint8_t* text, std::size_t size, std::size_t from) const;

    pcre2_code* code_;
    bool jit_;
    bool line_by_line_;                     // the expression might see a line feed: one line a subject
    std::vector<LiteralSearch> prefilter_;  // one of these occurs in every line that matches
    // Under -w, the patterns without the word test: an empty match counts only where they have
    // no longer one, where grep's retries after a failed word test decide (they never shorten a
    // match to nothing). Null where that rule does not apply.
    pcre2_code* longer_match_;
    bool utf8_;
    std::size_t look_behind_bytes_ = 0;  // how far before a match the expression may look

    static constexpr std::size_t kLineWindow = 1 << 16;  // how far a prefilter hit's line end is sought
};

// The leftmost match in the subject text[0, end) from `from`.
std::optional<Span> RegexMatcher::match(const std::uint8_t* text, std::size_t end, std::size_t from) const {
    ThreadScratch& scratch = ThreadScratch::get();
    int rc = jit_ ? pcre2_jit_match(code_, text, end, from, 0, scratch.match_data(), scratch.context())
                  : pcre2_match(code_, text, end, from, 0, scratch.match_data(), scratch.context());
    if (rc == PCRE2_ERROR_JIT_STACKLIMIT) {
        // The interpreter keeps its backtracking on the heap, where it has more room.
        rc = pcre2_match(code_, text, end, from, PCRE2_NO_JIT, scratch.match_data(), scratch.context());
    }
    if (rc < 0) return std::nullopt;
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(scratch.match_data());
    return Span{ovector[0], ovector[1]};
}

// Line after line, each line the whole subject, as grep runs an expression. Inside a line the
// subject may start later, as far back from `from` as the expression looks behind (a search
// that starts inside a long line does not walk back to its start): `^` and `\A` cannot match
// after a subject's start.
std::optional<Span> RegexMatcher::find_in_lines(const std::uint8_t* text, std::size_t size, std::size_t from) const {
    std::size_t start = line_start(text, from, from > look_behind_bytes_ ? from - look_behind_bytes_ : 0);
    while (inside_lines(text, size, from)) {
        const std::size_t end = line_end(text, size, from);
        const std::optional<Span> found = match(text + start, end - start, from - start);
        if (found) return Span{found->begin + start, found->end + start};
        start = from = end + 1;
    }
    return std::nullopt;
}

std::size_t RegexMatcher::prefilter_hit(const std::uint8_t* text, std::size_t size, std::size_t from) const {
    std::size_t best = LiteralSearch::npos;
    for (const LiteralSearch& search : prefilter_) {
        const std::size_t stop = best == LiteralSearch::npos ? size + 1 : best;
        const std::size_t at = search.find(text, size, from, stop);
        if (at != LiteralSearch::npos) best = at;
    }
    return best;
}

// The required literals found first, and the expression run on the lines that hold them.
std::optional<Span> RegexMatcher::find_after_prefilter(const std::uint8_t* text, std::size_t size,
                                                       std::size_t from) const {
    while (from < size) {
        const std::size_t hit = prefilter_hit(text, size, from);
        if (hit == LiteralSearch::npos) return std::nullopt;
        const std::size_t start = line_start(text, hit, from);
        // A line longer than the window is not measured: PCRE2 runs on to the buffer's end, where
        // its leftmost match is as good (no line before the hit holds one) and the search cannot
        // grow with the square of the line's length.
        const std::size_t window_end = std::min(size, hit + kLineWindow);
        std::size_t end = line_end(text, window_end, hit);
        if (end == window_end) end = size;
        const std::optional<Span> found = match(text, end, start);
        if (found || end == size) return found;
        from = end + 1;
    }
    return std::nullopt;
}

std::optional<Span> RegexMatcher::find(const std::uint8_t* text, std::size_t size, std::size_t from) const {
    while (true) {
        const std::optional<Span> found = find_any(text, size, from);
        if (!found || longer_match_ == nullptr || found->end > found->begin ||
            !longer_match_at(text, size, found->begin)) {
            return found;
        }
        // The next start, on a character's first byte.
        from = found->begin + 1;
        while (utf8_ && from < size && (text[from] & 0xC0) == 0x80) ++from;
    }
}

bool RegexMatcher::longer_match_at(const std::uint8_t* text, std::size_t size, std::size_t at) const {
    ThreadScratch& scratch = ThreadScratch::get();
    // The translation never matches a line feed, so the buffer's end may stand for the line's.
    const int rc = pcre2_match(longer_match_, text, size, at, PCRE2_ANCHORED | PCRE2_NOTEMPTY_ATSTART,
                               scratch.match_data(), scratch.context());
    // PCRE2 10.42 may answer an anchored match in a subject with invalid UTF-8 further on with an
    // empty match after the invalid bytes: only a match that starts at `at` and is not empty counts.
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(scratch.match_data());
    return rc >= 0 && ovector[0] == at && ovector[1] > at;
}

std::optional<Span> RegexMatcher::find_any(const std::uint8_t* text, std::size_t size, std::size_t from) const {
    if (!inside_lines(text, size, from)) return std::nullopt;
    if (line_by_line_) return find_in_lines(text, size, from);
    const std::optional<Span> found =
        prefilter_.empty() ? match(text, size, from) : find_after_prefilter(text, size, from);
    if (!found) return std::nullopt;
    if (found->begin == found->end && !inside_lines(text, size, found->begin)) return std::nullopt;
    // The translation keeps every match inside a line; this is the guard that it does.
    if (std::memchr(text + found->begin, '\n', found->end - found->begin) != nullptr) {
        return find_in_lines(text, size, line_start(text, found->begin, from));
    }
    return found;
}

}  // namespace

bool uses_literal_prefilter(const Matcher& matcher) {
    const auto* regex = dynamic_cast<const RegexMatcher*>(&matcher);
    return regex != nullptr && regex->prefiltered();
}

// One expression compiled with the flags every search uses: lines end at line feeds, `^` and `$`
// at every line, UTF-8 with Unicode properties and invalid sequences searched through.
pcre2_code* compile_expression(const std::string& expression, bool utf8, bool ignore_case, std::string& error) {
    std::uint32_t flags = PCRE2_MULTILINE;
    if (utf8) flags |= PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
    if (ignore_case) flags |= PCRE2_CASELESS;
    pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
    pcre2_set_newline(context, PCRE2_NEWLINE_LF);
    int error_code = 0;
    PCRE2_SIZE error_offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expression.data()), expression.size(), flags,
                                     &error_code, &error_offset, context);
    pcre2_compile_context_free(context);
    if (code == nullptr) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(error_code, message, sizeof message);
        error = reinterpret_cast<const char*>(message);
    }
    return code;
}

std::unique_ptr<Matcher> compile_regex(const std::vector<std::string>& patterns, const PatternOptions& options,
                                       std::string& error, bool literal_prefilter) {
    RegexExpression built;
    if (!build_regex_expression(patterns, options, built, error)) return nullptr;
    pcre2_code* code = compile_expression(built.expression, built.utf8, options.ignore_case, error);
    if (code == nullptr) return nullptr;
    const bool jit = pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0;
    pcre2_code* longer_match = nullptr;
    if (built.empty_word_needs_no_longer) {
        longer_match = compile_expression(built.unwrapped, built.utf8, options.ignore_case, error);
        if (longer_match == nullptr) {
            pcre2_code_free(code);
            return nullptr;
        }
        pcre2_jit_compile(longer_match, PCRE2_JIT_COMPLETE);
    }

    // PCRE2's JIT finds a pattern's first character itself, with a vectorised scan for it and a
    // later one; the prefilter pays where it cannot (no fixed first character, as under -i in
    // UTF-8, where s also stands for U+017F): measured, it is ten times faster there and no
    // faster, or slower, where PCRE2 has one.
    std::uint32_t first_code_type = 0;
    pcre2_pattern_info(code, PCRE2_INFO_FIRSTCODETYPE, &first_code_type);
    std::vector<LiteralSearch> prefilter;
    if (literal_prefilter && first_code_type != 1 && !built.line_by_line) {
        for (std::string& literal : built.required_literals) prefilter.emplace_back(std::move(literal), options.ignore_case);
    }
    return std::make_unique<RegexMatcher>(code, jit, built.line_by_line, std::move(prefilter), longer_match,
                                          built.utf8);
}

}  // namespace qmshgrep
