// One QMSH stream in memory searched on several threads: the library decodes it in runs, each run
// is searched on the thread that decoded it while its bytes are in that core's cache, and the
// records of the runs are put together in text order into the events of one search of the whole
// text (see run_record.h and run_stitcher.h).
//
// The records of the runs not yet put together hold at most kMostHeld bytes (lines to be
// reported, the first line of each run); a search that would hold more, and one that reports lines
// under the binary rule in a text with a zero byte (whose lines grep leaves out from the buffer
// that holds it on, which only a search in order can tell), gives up before any event reached the
// sink: the caller searches the text in order instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "search/search.h"

namespace qmshgrep {

inline constexpr std::size_t kMostHeld = std::size_t{64} << 20;

// True when a decoder entered at one of the stream's piece boundaries up to 64 MiB of output (the
// programs' default size of an independent piece) decodes its first MiB of input on its own: the
// sign of a stream written in independent pieces, which a stream written as one stream (whose
// pieces reach back within their first bytes as a rule) does not give.
bool written_in_independent_pieces(const std::uint8_t* stream, std::size_t size, unsigned threads);

// The search of the stream in runs on `threads` threads; nothing when it gave up.
std::optional<SearchResult> search_in_runs(const std::uint8_t* stream, std::size_t size, const SearchOptions& options,
                                           LineSink& sink, unsigned threads);

}  // namespace qmshgrep
