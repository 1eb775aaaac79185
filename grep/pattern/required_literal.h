// A literal that every match of a pattern contains, for the regular-expression path to scan for
// with the literal search before it runs PCRE2 on the lines that hold it.
#pragma once

#include <string>

#include "pattern/matcher.h"

namespace qmshgrep {

// The longest run of ordinary characters that the pattern requires (ASCII letters to be matched
// in either case under `ignore_case`), or empty when there is none worth a scan: the pattern
// has a top-level alternative, or no run of three characters outside groups and repetitions,
// or (in -P) a construct this reading does not know.
std::string required_literal(const std::string& pattern, Syntax syntax, bool ignore_case, bool utf8);

// The ASCII letters that -i in a UTF-8 locale also lets match characters beyond ASCII, so that
// ASCII folding does not find all they match: grep lets a letter match every character of the
// same upper case (`s` U+017F, `i` U+0131); -P follows Unicode's folding (`s` U+017F, `k`
// U+212A, the Kelvin sign).
const char* ascii_letters_folding_beyond(Syntax syntax);

}  // namespace qmshgrep
