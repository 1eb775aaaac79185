#include "pattern/posix_translation.h"
#include "pattern/regex_matcher.h"

namespace qmshgrep {

// Without PCRE2 a pattern that needs a regular expression is refused, after the checks that
// would refuse it anyway, so that an invalid pattern gets the same message in every build.
std::unique_ptr<Matcher> compile_regex(const std::vector<std::string>& patterns, const PatternOptions& options,
                                       std::string& error, bool) {
    if (options.syntax == Syntax::Basic || options.syntax == Syntax::Extended) {
        TranslationOptions translation_options;
        translation_options.extended = options.syntax == Syntax::Extended;
        for (const std::string& pattern : patterns) {
            error = translate_posix(pattern, translation_options).error;
            if (!error.empty()) return nullptr;
        }
    }
    error = "regular expressions are not available in this build; use -F for fixed strings";
    return nullptr;
}

}  // namespace qmshgrep
