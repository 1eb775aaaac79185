#include "pattern/regex_matcher.h"

namespace qmshgrep {

std::unique_ptr<Matcher> compile_regex(const std::vector<std::string>&, const PatternOptions&, std::string& error) {
    error = "regular expressions are not available in this build; use -F for fixed strings";
    return nullptr;
}

}  // namespace qmshgrep
