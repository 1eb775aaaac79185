// The regular-expression path: the patterns as one PCRE2 expression, compiled with its JIT.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pattern/matcher.h"

namespace qmshgrep {

// Null with `error` set when a pattern is not valid, or when this build has no PCRE2.
// `literal_prefilter` false leaves the scan for required literals out, for the benchmark's
// comparison with PCRE2's own start-up optimisations.
std::unique_ptr<Matcher> compile_regex(const std::vector<std::string>& patterns, const PatternOptions& options,
                                       std::string& error, bool literal_prefilter = true);

// Whether `matcher` is a regular expression that scans for its required literals before PCRE2
// runs, for the tests that check the prefilter ran.
bool uses_literal_prefilter(const Matcher& matcher);

}  // namespace qmshgrep
