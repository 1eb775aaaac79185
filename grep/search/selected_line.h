// How one selected line counts, for -m, -c, -l, -L and -q alike: the rule that the search in
// order and the putting together of runs both apply.
#pragma once

#include <cstdint>

#include "search/search.h"

namespace qmshgrep {

struct SelectedLine {
    bool report;  // the line is reported, with its context
    bool done;    // the search needs no more lines
};

// Counts a selected line in `selected`, and sets `max_reached` once -m's count is reached.
inline SelectedLine count_selected_line(const SearchOptions& options, std::uint64_t& selected, bool& max_reached) {
    ++selected;
    if (options.max_count && selected >= *options.max_count) max_reached = true;
    if (options.first_only) return {false, true};
    if (!options.report_lines) return {false, max_reached};
    return {true, false};
}

}  // namespace qmshgrep
