// The records of a text's runs put together in text order: the line that each run boundary cuts
// is joined and judged, the recorded lines are taken with their line numbers over the whole text,
// and the context, -m, -l and the counts are decided line by line over the whole text, so that the
// sink sees the events of one search of the whole text.
#pragma once

#include <memory>
#include <vector>

#include "search/run_record.h"
#include "search/search.h"

namespace qmshgrep {

// `records` follow one another from the text's start; the last one either ends the text or has
// scan_done, where the search ends. Fills selected, binary_matched and a stop of the sink. True
// when the search went on to the text's last line (a cut stream is then reported as cut).
bool stitch_runs(const std::vector<std::unique_ptr<RunRecord>>& records, const SearchOptions& options, LineSink& sink,
                 SearchResult& result);

}  // namespace qmshgrep
