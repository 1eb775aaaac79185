/*
 * Reads a pattern's text once from left to right, without compiling it, to find a string worth
 * scanning for ahead of the expression. Plain characters at the top level gather into runs, and
 * whatever may vary, repeat or be absent ends the current run. The longest run is the answer, and
 * an empty string tells the caller to do without. Doubtful constructs are meant to shorten or drop
 * the literal, because that costs only speed, while a literal some match lacks would make the
 * search skip that match's line.
 */
#include "pattern/required_literal.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace qmshgrep {

namespace {

// Shorter literals are found as fast by PCRE2's own scan for a pattern's first characters.
constexpr std::size_t kShortestWorthScanning = 3;

// Whether the literal search's ASCII folding matches what -i matches for this byte.
bool foldable(unsigned char c, bool ignore_case, bool utf8, Syntax syntax) {
    // With case respected, bytes are compared as they are, so any byte may join a run.
    if (!ignore_case) return true;
    if (c >= 0x80) return false;
    // The test for '\0' comes first because strchr would find it as the list's terminator.
    return !utf8 || c == '\0' || std::strchr(ascii_letters_folding_beyond(syntax), c) == nullptr;
}

// The index after the bracket expression that starts at pattern[at].
std::size_t skip_bracket(const std::string& pattern, std::size_t at) {
    // A `]` directly after `[` or `[^` is a member, so `[]a]` is skipped as a whole, to index 4.
    // An unclosed bracket gives the pattern's size or one more, and the caller's loop ends on
    // either.
    std::size_t j = at + 1;
    if (j < pattern.size() && pattern[j] == '^') ++j;
    if (j < pattern.size() && pattern[j] == ']') ++j;
    while (j < pattern.size() && pattern[j] != ']') {
        if (pattern[j] == '[' && j + 1 < pattern.size() && std::strchr(":.=", pattern[j + 1]) != nullptr &&
            pattern[j + 1] != '\0') {
            // Inside `[:alpha:]` the first `]` does not close the outer bracket. The search starts
            // past the opening mark, so that one colon cannot serve as both ends.
            const std::size_t end = pattern.find(std::string{pattern[j + 1], ']'}, j + 2);
            if (end == std::string::npos) return pattern.size();
            j = end + 2;
        } else {
            ++j;
        }
    }
    return j + 1;
}

// Keeps the current run and the longest finished one. For `abcd*ef`, the star takes `d` out and
// `abc` is stored; `ef` is shorter, so best() returns `abc`.
class RunCollector {
public:
    RunCollector(bool ignore_case, bool utf8, Syntax syntax) : ignore_case_(ignore_case), utf8_(utf8), syntax_(syntax) {}

    // One character of the pattern that matches itself, as its bytes.
    void add(const std::string& character) {
        // One byte that cannot be folded leaves the whole character out. Under -i in UTF-8,
        // `handle` stays whole, but the `i` in a -F pattern `find` splits it into `f` and `nd`,
        // both too short to use.
        for (unsigned char c : character) {
            if (!foldable(c, ignore_case_, utf8_, syntax_)) {
                end_run();
                return;
            }
        }
        run_.push_back(character);
    }
    // The last character may repeat or vanish: it leaves the run, which ends there.
    void repeated() {
        // The run is already empty when the repeated item was a class or a group, and then there
        // is nothing to take back.
        if (!run_.empty()) run_.pop_back();
        end_run();
    }
    void end_run() {
        std::string joined;
        for (const std::string& c : run_) joined += c;
        // Lengths are compared in bytes, and of two equal runs the first stays.
        if (joined.size() > best_.size()) best_ = joined;
        run_.clear();
    }
    std::string best() {
        // The pattern's end closes a run as well, so the last one is counted here.
        end_run();
        return best_.size() >= kShortestWorthScanning ? best_ : std::string();
    }

private:
    bool ignore_case_;
    bool utf8_;
    Syntax syntax_;
    // Whole characters rather than bytes, so that repeated() removes a multi-byte character
    // completely.
    std::vector<std::string> run_;
    std::string best_;
};

// The lead byte alone gives the length, which relies on `utf8` being set only for patterns already
// found valid. Outside UTF-8 each byte is a character.
std::size_t character_length(const std::string& pattern, std::size_t at, bool utf8) {
    const auto lead = static_cast<unsigned char>(pattern[at]);
    if (!utf8 || lead < 0xC0) return 1;
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    return std::min(length, pattern.size() - at);
}

// A -P pattern, read conservatively: an escape, option or construct not known here gives up.
std::string perl_required_literal(const std::string& pattern, RunCollector& runs, bool utf8) {
    // Text inside a group is not collected, since the group may be optional, repeated or hold
    // alternatives.
    int depth = 0;
    for (std::size_t at = 0; at < pattern.size();) {
        const char c = pattern[at];
        if (c == '\\') {
            if (at + 1 == pattern.size()) return "";
            const auto next = static_cast<unsigned char>(pattern[at + 1]);
            at += 2;
            if (next >= 0x80) return "";
            if (std::isalnum(next)) {
                // Escapes of one token, which stand for no fixed text; any other may take more
                // characters after it (\x41, \p{L}, \Q...\E) and ends the reading.
                if (std::strchr("dDwWsSbBhHvVRAzZG123456789", next) == nullptr) return "";
                runs.end_run();
            } else if (depth == 0) {
                runs.add(std::string(1, static_cast<char>(next)));
            }
            continue;
        }
        if (c == '[') {
            // A class: `]` first is a member, a backslash escapes the next character.
            std::size_t j = at + 1;
            if (j < pattern.size() && pattern[j] == '^') ++j;
            if (j < pattern.size() && pattern[j] == ']') ++j;
            while (j < pattern.size() && pattern[j] != ']') j += pattern[j] == '\\' ? 2 : 1;
            at = j + 1;
            runs.end_run();
            continue;
        }
        if (c == '(' && at + 1 < pattern.size() && pattern[at + 1] == '?') {
            const char kind = at + 2 < pattern.size() ? pattern[at + 2] : '\0';
            const char after = at + 3 < pattern.size() ? pattern[at + 3] : '\0';
            const bool plain = kind == ':' || kind == '=' || kind == '!' || (kind == '<' && (after == '=' || after == '!'));
            // For the accepted kinds, the `?` and the marks after it are read as group content,
            // which adds nothing to a run.
            if (!plain) return "";  // options such as (?i) or (?x), names, comments, conditions
        }
        // Neither side of a top-level alternative is required by itself.
        if (c == '|' && depth == 0) return "";
        if (c == '(' || c == ')') {
            depth += c == '(' ? 1 : -1;
            runs.end_run();
            ++at;
            continue;
        }
        // A brace is always read as an interval. If it is literal text, the run just ends earlier
        // than it had to.
        if (c == '{') {
            runs.repeated();
            const std::size_t close = pattern.find('}', at);
            at = close == std::string::npos ? pattern.size() : close + 1;
            continue;
        }
        if (c == '*' || c == '+' || c == '?') {
            runs.repeated();
            ++at;
            continue;
        }
        if (c == '.' || c == '^' || c == '$' || c == '#' || depth > 0) {
            runs.end_run();
            ++at;
            continue;
        }
        const std::size_t length = character_length(pattern, at, utf8);
        runs.add(pattern.substr(at, length));
        at += length;
    }
    return runs.best();
}

}  // namespace

const char* ascii_letters_folding_beyond(Syntax syntax) { return syntax == Syntax::Perl ? "sSkK" : "sSiI"; }

std::string required_literal(const std::string& pattern, Syntax syntax, bool ignore_case, bool utf8) {
    RunCollector runs(ignore_case, utf8, syntax);
    // A fixed string has no operators, so only a character that -i folds beyond ASCII can break
    // its run.
    if (syntax == Syntax::Fixed) {
        for (std::size_t at = 0; at < pattern.size();) {
            const std::size_t length = character_length(pattern, at, utf8);
            runs.add(pattern.substr(at, length));
            at += length;
        }
        return runs.best();
    }
    if (syntax == Syntax::Perl) return perl_required_literal(pattern, runs, utf8);
    // Basic and Extended share this loop; the flag decides whether an operator is written with or
    // without a backslash.
    const bool extended = syntax == Syntax::Extended;
    int depth = 0;
    for (std::size_t at = 0; at < pattern.size();) {
        const char c = pattern[at];
        if (c == '\\' && at + 1 < pattern.size()) {
            const char next = pattern[at + 1];
            at += 2;
            const bool group_open = !extended && next == '(';
            const bool group_close = !extended && next == ')';
            if (!extended && next == '|' && depth == 0) return "";
            if (group_open) ++depth;
            if (group_close) --depth;
            if (!extended && next == '{') {
                // An interval's content is no part of the text; the run ends with it.
                runs.repeated();
                // For `abc\{2\}d`, `c` leaves the run and reading goes on at `d`.
                const std::size_t close = pattern.find("\\}", at);
                at = close == std::string::npos ? pattern.size() : close + 2;
            } else if (!extended && (next == '?' || next == '+')) {
                runs.repeated();
            } else if (depth == 0 && !group_close && std::strchr("<>bBwWsS`'123456789(|", next) == nullptr &&
                       static_cast<unsigned char>(next) < 0x80) {
                // The escaped character stands for itself: `a\.txt` yields `a.txt`.
                runs.add(std::string(1, next));
            } else {
                // Word tests, classes and back-references have no fixed text. Extended `\(` and
                // `\|` end the run here too, which only shortens the literal.
                runs.end_run();
            }
            continue;
        }
        if (c == '[') {
            at = skip_bracket(pattern, at);
            runs.end_run();
            continue;
        }
        if (extended && c == '{') {
            runs.repeated();
            const std::size_t close = pattern.find('}', at);
            at = close == std::string::npos ? pattern.size() : close + 1;
            continue;
        }
        // In Basic syntax a bare `+` or `?` is ordinary, so `a+bc` is collected whole.
        if (c == '*' || (extended && (c == '?' || c == '+'))) {
            runs.repeated();
            ++at;
            continue;
        }
        if (extended && c == '|' && depth == 0) return "";
        if (extended && c == '(') ++depth;
        // An unmatched `)` in Extended syntax goes on to be read as an ordinary character, and the
        // depth stays at zero.
        if (extended && c == ')' && depth > 0) {
            --depth;
            runs.end_run();
            ++at;
            continue;
        }
        // An anchor ends the run even where the syntax may read it as plain text.
        if (c == '.' || c == '^' || c == '$' || depth > 0 || (extended && c == '(')) {
            runs.end_run();
            ++at;
            continue;
        }
        const std::size_t length = character_length(pattern, at, utf8);
        runs.add(pattern.substr(at, length));
        at += length;
    }
    return runs.best();
}

}  // namespace qmshgrep
