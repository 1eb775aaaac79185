// The engine's tests' plain reference: a literal matcher, a sink that records every event, and
// what grep reports for a text, line by line; and filler texts for them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "search/search.h"

namespace qmshgrep {

// A plain literal matcher: the engine's tests need a matcher, not a fast one.
class SubstringMatcher : public Matcher {
public:
    explicit SubstringMatcher(std::string literal) : literal_(std::move(literal)) {}
    std::optional<Span> find(const std::uint8_t* text, std::size_t size, std::size_t from) const override {
        const std::string_view view(reinterpret_cast<const char*>(text), size);
        const std::size_t at = view.find(literal_, from);
        if (at == std::string_view::npos) return std::nullopt;
        return Span{at, at + literal_.size()};
    }
    MatcherPath path() const override { return MatcherPath::Literal; }

private:
    std::string literal_;
};

struct Reported {
    LineKind kind;
    std::uint64_t number;
    std::uint64_t offset;
    std::string text;
    bool has_newline;
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    bool operator==(const Reported&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Reported& line) {
    return out << (line.kind == LineKind::Selected ? "selected " : "context ") << line.number << " @" << line.offset
               << " (" << line.text.size() << " bytes: " << line.text.substr(0, 40) << ")";
}

class Recorder : public LineSink {
public:
    bool line(const Line& line) override {
        Reported reported{line.kind, line.number, line.offset,
                          std::string(reinterpret_cast<const char*>(line.bytes), line.size), line.has_newline, {}};
        for (std::size_t i = 0; i < line.span_count; ++i)
            reported.spans.emplace_back(line.spans[i].begin, line.spans[i].end);
        lines.push_back(std::move(reported));
        return stop_after == 0 || lines.size() < stop_after;
    }
    std::vector<Reported> lines;
    std::size_t stop_after = 0;
};

// What grep reports for `text`: every line once, selected or as context, in order.
inline std::vector<Reported> reference(const std::string& text, const std::string& literal, const SearchOptions& options,
                                std::uint64_t& selected) {
    struct Piece {
        std::size_t start, size;
        bool has_newline;
    };
    std::vector<Piece> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back({start, end - start, end < text.size()});
        start = end + 1;
    }
    const std::uint64_t most = options.max_count.value_or(UINT64_MAX);
    std::vector<int> kind(lines.size(), 0);  // 0 none, 1 selected, 2 context
    selected = 0;
    for (std::size_t i = 0; i < lines.size() && selected < most; ++i) {
        const bool match = text.substr(lines[i].start, lines[i].size).find(literal) != std::string::npos;
        if (match == options.invert) continue;
        kind[i] = 1;
        ++selected;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (kind[i] != 1) continue;
        for (std::size_t b = i >= options.before ? i - options.before : 0; b < i; ++b)
            if (kind[b] == 0) kind[b] = 2;
        for (std::size_t a = i + 1; a <= i + options.after && a < lines.size(); ++a)
            if (kind[a] == 0) kind[a] = 2;
    }
    std::vector<Reported> out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (kind[i] == 0) continue;
        Reported line{kind[i] == 1 ? LineKind::Selected : LineKind::Context, i + 1, lines[i].start,
                      text.substr(lines[i].start, lines[i].size), lines[i].has_newline, {}};
        if (options.spans && !(line.kind == LineKind::Selected && options.invert)) {
            for (std::size_t at = line.text.find(literal); at != std::string::npos;
                 at = line.text.find(literal, at + literal.size()))
                line.spans.emplace_back(at, at + literal.size());
        }
        out.push_back(std::move(line));
    }
    return out;
}

// Deterministic filler lines of varied lengths with the word now and then, made of a few
// fragments: varied enough for the lines, repetitive enough that the compressor touches little of
// its match table (which the sanitizers' shadow memory would multiply).
inline std::string lines_text(std::size_t size, std::uint32_t seed, const std::string& word, std::size_t longest = 200) {
    std::uint32_t state = seed;
    auto next = [&state] { return state = state * 1664525u + 1013904223u; };
    std::vector<std::string> fragments(16);
    for (std::string& fragment : fragments)
        for (std::size_t length = 1 + next() % 40; fragment.size() < length;)
            fragment += static_cast<char>('a' + (next() >> 24) % 26);
    std::string text;
    while (text.size() < size) {
        const std::size_t length = next() % longest;
        const std::size_t start = text.size();
        while (text.size() - start < length) text += fragments[(next() >> 16) % fragments.size()];
        text.resize(start + length);
        if (next() % 7 == 0) text.insert(text.size() - length / 2, word);
        text += '\n';
    }
    return text;
}

}  // namespace qmshgrep
