/*
 * Joins all patterns of a search into one expression text and records what the matcher must know
 * before running it. UTF-8 validity is settled first, since it governs both the translation and
 * the search for required literals. A -P pattern is taken unchanged and checked for line feeds,
 * while the other syntaxes are translated one by one and joined as alternatives. The word or line
 * test goes on last, around the finished alternation.
 */
#include "pattern/regex_expression.h"

#include <cctype>
#include <cstring>

#include "pattern/posix_translation.h"
#include "pattern/required_literal.h"
#include "pattern/word_chars.h"

namespace qmshgrep {

namespace {

// Stops at the first malformed sequence; an empty pattern is valid.
bool valid_utf8(const std::string& pattern) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(pattern.data());
    for (std::size_t at = 0; at < pattern.size();) {
        char32_t code_point;
        const std::size_t length = decode_utf8(bytes, pattern.size(), at, code_point);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

// Whether a -P pattern can never see a line feed, so that a buffer of many lines may be one
// subject: none of the escapes, classes and options that could match one or test for one.
bool blind_to_line_feeds(const std::string& pattern) {
    for (std::size_t at = 0; at < pattern.size(); ++at) {
        const auto c = static_cast<unsigned char>(pattern[at]);
        if (c < 0x20) return false;
        if (c == '\\') {
            if (++at == pattern.size()) return false;
            const auto next = static_cast<unsigned char>(pattern[at]);
            const bool punctuation = next < 0x80 && !std::isalnum(next) && next >= 0x20;
            // These escapes cannot match a line feed, and \b and \B treat one like the subject's
            // edge. Others, such as \s, \W or \n, may match or test for one.
            if (!punctuation && std::strchr("dwbBhN", next) == nullptr) return false;
        } else if (c == '[' && at + 1 < pattern.size() && pattern[at + 1] == '^') {
            // A negated class such as [^a] matches a line feed too.
            return false;
        } else if (c == '(' && at + 1 < pattern.size() && pattern[at + 1] == '?') {
            const std::string rest = pattern.substr(at + 2, 2);
            // Plain groups and lookarounds pass. Anything else, such as (?s), which lets a dot
            // match a line feed, means one line at a time.
            const bool harmless = rest.rfind(':', 0) == 0 || rest.rfind('=', 0) == 0 || rest.rfind('!', 0) == 0 ||
                                  rest == "<=" || rest == "<!";
            if (!harmless) return false;
        }
    }
    return true;
}

}  // namespace

bool build_regex_expression(const std::vector<std::string>& patterns, const PatternOptions& options,
                            RegexExpression& built, std::string& error) {
    built = RegexExpression();
    built.utf8 = options.utf8;
    // The patterns share one expression, so one with invalid UTF-8 turns the mode off for all:
    // PCRE2 would refuse to compile it otherwise.
    for (const std::string& pattern : patterns) built.utf8 = built.utf8 && valid_utf8(pattern);

    bool back_references = false;
    if (options.syntax == Syntax::Perl) {
        built.expression = patterns.empty() ? std::string() : patterns.front();
        built.line_by_line = !blind_to_line_feeds(built.expression);
        std::string literal = required_literal(built.expression, Syntax::Perl, options.ignore_case, built.utf8);
        if (!literal.empty()) built.required_literals.push_back(std::move(literal));
    } else {
        TranslationOptions translation_options;
        translation_options.extended = options.syntax == Syntax::Extended;
        translation_options.utf8 = built.utf8;
        translation_options.ignore_case = options.ignore_case;
        bool every_pattern_requires = true;
        for (std::size_t index = 0; index < patterns.size(); ++index) {
            const std::string& pattern = patterns[index];
            std::string translated;
            if (options.syntax == Syntax::Fixed) {
                translated = translate_fixed(pattern, translation_options);
            } else {
                const Translation translation = translate_posix(pattern, translation_options);
                if (!translation.error.empty()) {
                    error = translation.error;
                    return false;
                }
                translated = translation.expression;
                // Groups are numbered through the whole joined expression: after a pattern with
                // two groups, the next pattern's first group is number 3.
                translation_options.group_offset += translation.groups;
                back_references = back_references || translation.back_references;
            }
            if (index > 0) built.expression += "|";
            // The group keeps a pattern's own alternatives together and, capturing nothing, leaves
            // the numbering alone.
            built.expression += "(?:" + translated + ")";
            std::string literal = required_literal(pattern, options.syntax, options.ignore_case, built.utf8);
            every_pattern_requires = every_pattern_requires && !literal.empty();
            built.required_literals.push_back(std::move(literal));
        }
        // A line could match the pattern that has no literal without holding any of the others'
        // literals, so a partial list would hide matches.
        if (!every_pattern_requires) built.required_literals.clear();
    }
    // No patterns match nothing, whereas an empty expression would match everywhere.
    if (patterns.empty()) built.expression = "(*FAIL)";
    built.unwrapped = built.expression;
    if (options.whole_line) {
        // Without the group, `^a|b$` would tie each anchor to one alternative only.
        built.expression = "^(?:" + built.expression + ")$";
    } else if (options.word) {
        built.expression = "(?<!\\w)(?:" + built.expression + ")(?!\\w)";
        // This asks for the locale's UTF-8, not built.utf8, so an invalid pattern does not switch
        // the rule off.
        built.empty_word_needs_no_longer = (options.utf8 || back_references) &&
                                           (options.syntax == Syntax::Basic || options.syntax == Syntax::Extended);
    }
    return true;
}

}  // namespace qmshgrep
