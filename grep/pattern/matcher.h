// The patterns of a search, compiled once: the fixed-string path for patterns with no special
// characters, PCRE2 with its JIT for the rest. A matcher finds matches in a buffer of whole lines
// and never returns one that contains a line feed, so the engine may hand it many lines at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qmshgrep {

enum class Syntax { Basic, Extended, Perl, Fixed };

struct PatternOptions {
    Syntax syntax = Syntax::Basic;
    bool ignore_case = false;  // -i
    bool word = false;         // -w
    bool whole_line = false;   // -x
    bool utf8 = false;         // the locale is UTF-8: -i and -w see letters beyond ASCII
};

// A match as offsets into the searched buffer: [begin, end).
struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// Which path a matcher takes, so that a test can tell that the path it means ran.
enum class MatcherPath { Literal, Regex };

class Matcher {
public:
    virtual ~Matcher() = default;

    // The leftmost match in text[from, size), where text[0, size) holds whole lines (a line starts
    // at text[0] and after every line feed; the last one may lack its line feed). `from` may lie
    // inside a line: a match then starts at or after it, with `^`, `\<` and -x judged on the
    // whole line. An empty pattern matches the empty span at `from`. Safe to call from several
    // threads at once.
    virtual std::optional<Span> find(const std::uint8_t* text, std::size_t size, std::size_t from) const = 0;

    virtual MatcherPath path() const = 0;
};

// Compiles `patterns` (any number; an empty list matches nothing). Null with `error` set to the
// message grep would give (without the "qmshgrep: " prefix) when a pattern is not valid, or when
// this build has no regular expressions and a pattern needs one.
std::unique_ptr<Matcher> compile_patterns(const std::vector<std::string>& patterns, const PatternOptions& options,
                                          std::string& error);

// The warnings grep prints for valid patterns, in order, each as "warning: ..." (without the
// program's prefix): in -E, "warning: * at start of expression" and its kin for `+`, `?` and
// `{...}` with nothing before them to repeat.
std::vector<std::string> pattern_warnings(const std::vector<std::string>& patterns, const PatternOptions& options);

}  // namespace qmshgrep
