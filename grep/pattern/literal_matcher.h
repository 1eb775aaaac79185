// The fixed-string path: each literal found by its own vectorised scan, the leftmost hit that
// passes the -w or -x test winning.
#pragma once

#include <string>
#include <vector>

#include "pattern/literal_search.h"
#include "pattern/matcher.h"

namespace qmshgrep {

class LiteralMatcher final : public Matcher {
public:
    // `fold_ascii` folds ASCII letters alone: the caller sends patterns that need more to PCRE2.
    LiteralMatcher(const std::vector<std::string>& literals, bool fold_ascii, bool word, bool whole_line, bool utf8);

    std::optional<Span> find(const std::uint8_t* text, std::size_t size, std::size_t from) const override;
    MatcherPath path() const override { return MatcherPath::Literal; }

private:
    bool accepts(const std::uint8_t* text, std::size_t size, std::size_t begin, std::size_t end) const;

    std::vector<LiteralSearch> searches_;
    bool word_;
    bool whole_line_;
    bool utf8_;
};

}  // namespace qmshgrep
