#include "pattern/regex_expression.h"
#include "pattern/regex_matcher.h"

namespace qmshgrep {

// Without PCRE2 a pattern that needs a regular expression is refused, after the checks that
// would refuse it anyway, so that an invalid pattern gets the same message in every build.
std::unique_ptr<Matcher> compile_regex(const std::vector<std::string>& patterns, const PatternOptions& options,
                                       std::string& error, bool) {
    RegexExpression built;
    if (!build_regex_expression(patterns, options, built, error)) return nullptr;
    error = "regular expressions are not available in this build; use -F for fixed strings";
    return nullptr;
}

bool uses_literal_prefilter(const Matcher&) { return false; }

}  // namespace qmshgrep
