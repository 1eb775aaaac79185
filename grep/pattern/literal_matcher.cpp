/*
 * Finds the leftmost hit of a set of literals that passes the line, word and character tests,
 * taking the longest when several pass at the same start. The constructor reduces the literals to
 * distinct search keys and builds one search for each, plus a joint search when their number and
 * lengths allow it. Each call to find then takes the joint path or the one-by-one path, and both
 * put every candidate through accepts before it can win.
 */
#include "pattern/literal_matcher.h"

#include <algorithm>

#include "pattern/line_bounds.h"
#include "pattern/word_chars.h"

namespace qmshgrep {

LiteralMatcher::LiteralMatcher(const std::vector<std::string>& literals, bool fold_ascii, bool word, bool whole_line,
                               bool utf8)
    : word_(word && !whole_line), whole_line_(whole_line), utf8_(utf8) {
    // A literal found twice would only be scanned for twice.
    std::vector<std::string> distinct;
    for (const std::string& literal : literals) {
        std::string key = literal;
        // Folding comes before the duplicate test, so "Foo" and "foo" become one search.
        if (fold_ascii) {
            for (char& c : key) c = static_cast<char>(ascii_lower(static_cast<std::uint8_t>(c)));
        }
        if (std::find(distinct.begin(), distinct.end(), key) == distinct.end()) distinct.push_back(key);
    }
    searches_.reserve(distinct.size());
    for (std::string& literal : distinct) searches_.emplace_back(std::move(literal), fold_ascii);
    const bool none_empty = std::none_of(searches_.begin(), searches_.end(),
                                         [](const LiteralSearch& search) { return search.size() == 0; });
    // A single literal gains nothing from a joint pass, and an empty one has no bytes to scan for,
    // so both are left to find_each.
    if (searches_.size() >= 2 && searches_.size() <= MultiLiteralSearch::kMostLiterals && none_empty) {
        together_ = std::make_unique<MultiLiteralSearch>(searches_);
    }
}

bool LiteralMatcher::accepts(const std::uint8_t* text, std::size_t size, std::size_t begin, std::size_t end) const {
    // In "a\n" an empty hit at offset 2 lies past the last line and is refused, while in "a" one
    // at offset 1 is still in the line.
    if (begin == end && (!inside_lines(text, size, begin) || (utf8_ && splits_character(text, size, begin)))) {
        return false;
    }
    if (whole_line_) return starts_line(text, begin) && ends_line(text, size, end);
    if (word_) return !word_char_before(text, begin, utf8_) && !word_char_at(text, size, end, utf8_);
    return true;
}

std::optional<Span> LiteralMatcher::find(const std::uint8_t* text, std::size_t size, std::size_t from) const {
    return together_ ? find_together(text, size, from) : find_each(text, size, from);
}

// Each place where one of the literals stands, in order: the longest there that passes wins.
std::optional<Span> LiteralMatcher::find_together(const std::uint8_t* text, std::size_t size, std::size_t from) const {
    for (std::size_t at = from;;) {
        const std::size_t begin = together_->find(text, size, at, size + 1);
        if (begin == LiteralSearch::npos) return std::nullopt;
        std::optional<Span> best;
        for (const LiteralSearch& search : searches_) {
            const std::size_t end = begin + search.size();
            // The bounds test must come first, since occurs_at reads the literal's whole length
            // without checking it.
            if (end <= size && search.occurs_at(text + begin) && accepts(text, size, begin, end) &&
                (!best || end > best->end)) {
                best = Span{begin, end};
            }
        }
        if (best) return best;
        // For the word "cat" in "concat cat", the hit at 3 fails and the scan resumes at 4 to find
        // the one at 7. With whole_line_ and "ab" in "abc\nab", the hit at 0 fails and the scan
        // skips to 4.
        at = whole_line_ ? line_end(text, size, begin) + 1 : begin + 1;
    }
}

// Each literal's own scan, bounded by the best hit so far.
std::optional<Span> LiteralMatcher::find_each(const std::uint8_t* text, std::size_t size, std::size_t from) const {
    std::optional<Span> best;
    for (const LiteralSearch& search : searches_) {
        // Starts after the best so far cannot win; one at the same start wins by being longer.
        const std::size_t stop = best ? best->begin + 1 : size + 1;
        std::size_t at = from;
        while (at < stop) {
            const std::size_t begin = search.find(text, size, at, stop);
            if (begin == LiteralSearch::npos) break;
            const std::size_t end = begin + search.size();
            if (accepts(text, size, begin, end)) {
                // The bound on begin means a hit that is not earlier shares the best start, so
                // comparing ends compares lengths.
                if (!best || begin < best->begin || end > best->end) best = Span{begin, end};
                break;
            }
            // Under -x only a hit at the next line's start can pass.
            at = whole_line_ ? line_end(text, size, begin) + 1 : begin + 1;
        }
    }
    return best;
}

}  // namespace qmshgrep
