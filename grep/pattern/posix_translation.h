// POSIX basic and extended expressions, with grep's extensions and its reading of the corner
// cases, rewritten in PCRE2's syntax so that PCRE2 selects the lines grep selects. Nothing the
// translation produces matches a line feed.
#pragma once

#include <string>
#include <vector>

namespace qmshgrep {

struct TranslationOptions {
    bool extended = false;     // -E; else -G
    bool utf8 = false;         // the pattern is read as UTF-8 and compiled with PCRE2_UTF
    bool ignore_case = false;  // compiled with PCRE2_CASELESS: a few letters are spelt out
    // Groups of the patterns before this one in the same expression: back-references shift by it.
    unsigned group_offset = 0;
};

struct Translation {
    std::string expression;  // PCRE2 syntax, empty when `error` is set
    std::string error;       // grep's message for an invalid pattern
    unsigned groups = 0;     // capturing groups the pattern opened
    bool back_references = false;
    std::vector<std::string> warnings;  // grep's, such as "warning: * at start of expression"
};

Translation translate_posix(const std::string& pattern, const TranslationOptions& options);

// A fixed string as a PCRE2 expression that matches exactly its characters.
std::string translate_fixed(const std::string& pattern, const TranslationOptions& options);

// How a letter folds under -i where grep and PCRE2's case folding disagree: grep lets a letter
// match every character with the same upper case (so `i` also matches U+0131, and U+212A, the
// Kelvin sign, matches only itself), PCRE2 follows Unicode's folding (`k` matches U+212A). The
// spelling to use instead of the letter, or empty when the two agree.
std::string grep_case_spelling(char32_t letter);

}  // namespace qmshgrep
