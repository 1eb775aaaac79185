// The fixed-string path: the literals found by one vectorised pass (or, when there are many,
// each by its own scan), the leftmost hit that passes the -w or -x test winning.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pattern/literal_search.h"
#include "pattern/matcher.h"
#include "pattern/multi_literal_search.h"

namespace qmshgrep {

class LiteralMatcher final : public Matcher {
public:
    // `fold_ascii` folds ASCII letters alone: the caller sends patterns that need more to PCRE2.
    LiteralMatcher(const std::vector<std::string>& literals, bool fold_ascii, bool word, bool whole_line, bool utf8);

    std::optional<Span> find(const std::uint8_t* text, std::size_t size, std::size_t from) const override;
    MatcherPath path() const override { return MatcherPath::Literal; }

private:
    bool accepts(const std::uint8_t* text, std::size_t size, std::size_t begin, std::size_t end) const;
    std::optional<Span> find_each(const std::uint8_t* text, std::size_t size, std::size_t from) const;
    std::optional<Span> find_together(const std::uint8_t* text, std::size_t size, std::size_t from) const;

    std::vector<LiteralSearch> searches_;
    std::unique_ptr<MultiLiteralSearch> together_;  // for two to eight literals, none empty
    bool word_;
    bool whole_line_;
    bool utf8_;
};

}  // namespace qmshgrep
