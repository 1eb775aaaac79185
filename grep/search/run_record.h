// What the search of one run of a decoded stream (a stretch of the text that one thread decoded in
// order) keeps, so that the runs can be put together in text order once they are all searched: the
// run's first line, which may begin in the run before; the lines after it that any search of the
// whole text could report (the selected ones, their context within the run, the first -A lines
// that a selected line before the run may need and the last -B lines that one after it may need),
// with whether each is selected; its line feeds and selected lines; and the start of its last
// line, which may end in the run after.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qmshgrep {

struct RecordedLine {
    std::uint64_t offset;  // of the line's first byte in the text
    std::uint64_t number;  // among the lines after the run's first, from 1 (0 without line numbers)
    std::size_t begin;     // of its bytes in RunRecord::line_bytes (without the line feed)
    std::size_t size;
    bool selected;
};

struct RunRecord {
    std::uint64_t offset = 0;  // of the run's first byte in the text
    std::uint64_t end = 0;     // past its last byte (unset when scan_done)
    // The run's bytes through its first line feed, or all of them when it has none.
    std::string head;
    bool head_ends_line = false;
    std::vector<RecordedLine> lines;
    std::string line_bytes;
    std::uint64_t newlines = 0;  // line feeds after the head's, with line numbers
    std::uint64_t selected = 0;  // selected lines after the head, as their scan counted them
    // The scan after the head needed no more text (-m, -l, -q): the whole search ends in this run,
    // and the record stops there.
    bool scan_done = false;
    std::string tail;  // the bytes after the run's last line feed
};

}  // namespace qmshgrep
