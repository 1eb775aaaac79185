// How a line to be reported reaches the sink, the same from every search path: a line that is no
// UTF-8 is left out as binary, and the matches in it are found when the options ask for them.
#pragma once

#include <vector>

#include "search/search.h"

namespace qmshgrep {

// Reports `line` (its spans are filled in here) unless the binary rule leaves it out, which sets
// `binary_matched`. False when the sink asked to stop. `spans` is the caller's buffer for them.
bool report_line(const SearchOptions& options, LineSink& sink, std::vector<Span>& spans, Line line,
                 bool& binary_matched);

// True when the options select the one line in text[0, size), which holds its line feed if it
// has one.
bool line_selected(const SearchOptions& options, const std::uint8_t* text, std::size_t size);

}  // namespace qmshgrep
