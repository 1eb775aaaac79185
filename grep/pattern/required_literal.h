// A literal that every match of a pattern contains, for the regular-expression path to scan for
// with the literal search before it runs PCRE2 on the lines that hold it.
#pragma once

#include <string>

#include "pattern/matcher.h"

namespace qmshgrep {

// The longest run of ordinary characters that the pattern requires (ASCII letters to be matched
// in either case under `ignore_case`), or empty when there is none worth a scan: the pattern
// has a top-level alternative, or no run of three characters outside groups and repetitions.
std::string required_literal(const std::string& pattern, Syntax syntax, bool ignore_case, bool utf8);

}  // namespace qmshgrep
