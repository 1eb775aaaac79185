// The patterns of a search as one PCRE2 expression: each translated (or, for -P, taken as it
// is), the alternatives joined, -w or -x wrapped around them, and what the matcher needs to
// know besides. No PCRE2 here, so that every build refuses an invalid pattern alike.
#pragma once

#include <string>
#include <vector>

#include "pattern/matcher.h"

namespace qmshgrep {

struct RegexExpression {
    std::string expression;  // with the -w or -x test
    std::string unwrapped;   // without it
    bool utf8 = false;       // compiled for UTF-8: the locale is, and every pattern is valid UTF-8
    // A -P pattern that might match or test a line feed, run on one line at a time.
    bool line_by_line = false;
    // Under -w an empty match counts only where the patterns have no longer one: grep decides
    // -w by retrying shorter and later matches, never shortening one to nothing, in a UTF-8
    // locale and for back-references; elsewhere (and for -P and -F) by the test alone.
    bool empty_word_needs_no_longer = false;
    // A literal each pattern requires, one for each, or none when some pattern has none.
    std::vector<std::string> required_literals;
};

// False with `error` set to grep's message when a pattern is not valid.
bool build_regex_expression(const std::vector<std::string>& patterns, const PatternOptions& options,
                            RegexExpression& built, std::string& error);

}  // namespace qmshgrep
