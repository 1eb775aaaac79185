#include <cstring>

#include "pattern/literal_matcher.h"
#include "pattern/matcher.h"
#include "pattern/posix_translation.h"
#include "pattern/regex_matcher.h"
#include "pattern/required_literal.h"

namespace qmshgrep {

// The characters that make a pattern more than its own bytes in each syntax.
static const char* special_characters(Syntax syntax) {
    switch (syntax) {
        case Syntax::Basic: return "\\[.*^$";
        case Syntax::Extended:
        case Syntax::Perl: return "\\[.*^$+?{()|";
        case Syntax::Fixed: break;
    }
    return "";
}

// Whether the ASCII case folding of the literal path gives what -i means: in a UTF-8 locale
// letters beyond ASCII fold, and so do a few ASCII letters with characters beyond it, and those
// patterns go to PCRE2.
static bool ascii_folding_suffices(const std::string& pattern, const PatternOptions& options) {
    if (!options.ignore_case || !options.utf8) return true;
    const char* folding_beyond = ascii_letters_folding_beyond(options.syntax);
    for (unsigned char c : pattern) {
        if (c >= 0x80 || (c != '\0' && std::strchr(folding_beyond, c) != nullptr)) return false;
    }
    return true;
}

static bool takes_literal_path(const std::vector<std::string>& patterns, const PatternOptions& options) {
    const char* special = special_characters(options.syntax);
    for (const std::string& pattern : patterns) {
        for (char c : pattern) {
            if (c != '\0' && std::strchr(special, c) != nullptr) return false;
        }
        if (!ascii_folding_suffices(pattern, options)) return false;
    }
    return true;
}

std::unique_ptr<Matcher> compile_patterns(const std::vector<std::string>& patterns, const PatternOptions& options,
                                          std::string& error) {
    error.clear();
    if (options.syntax == Syntax::Perl && patterns.size() > 1) {
        error = "the -P option only supports a single pattern";
        return nullptr;
    }
    if (takes_literal_path(patterns, options)) {
        return std::make_unique<LiteralMatcher>(patterns, options.ignore_case, options.word, options.whole_line,
                                                options.utf8);
    }
    return compile_regex(patterns, options, error);
}

std::vector<std::string> pattern_warnings(const std::vector<std::string>& patterns, const PatternOptions& options) {
    std::vector<std::string> warnings;
    if (options.syntax != Syntax::Extended) return warnings;
    TranslationOptions translation_options;
    translation_options.extended = true;
    for (const std::string& pattern : patterns) {
        const Translation translation = translate_posix(pattern, translation_options);
        warnings.insert(warnings.end(), translation.warnings.begin(), translation.warnings.end());
    }
    return warnings;
}

}  // namespace qmshgrep
