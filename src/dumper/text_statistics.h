// Line statistics of a decoded text, by line feeds alone.
//
// A line is the bytes before a line feed (10); carriage returns and zero bytes are ordinary
// bytes of it, and the bytes after the last line feed are no line at all. The scans read 64 or eight
// bytes at a time and find the line feeds of a word with exact bit tricks, so a text is read at
// memory speed whatever the length of its lines.
#pragma once

#include <cstddef>
#include <cstdint>

struct LineStatistics {
    std::uint64_t lines = 0;    // line feeds in the text
    std::uint64_t longest = 0;  // longest line, without its line feed
};

LineStatistics line_statistics(const std::uint8_t* text, std::size_t length);

// The same statistics gathered part by part, while the text is still being produced: each part
// is scanned as it is finished, when it is still in the cache.
class LineCounter {
public:
    // Takes in text[from] .. text[to - 1]; `from` is where the previous call ended (0 at first).
    void add(const std::uint8_t* text, std::size_t from, std::size_t to);
    const LineStatistics& statistics() const { return stats_; }

private:
    LineStatistics stats_;
    std::size_t line_start_ = 0;  // index of the first byte of the line in progress
};

// The number of line feeds in text[0] .. text[length - 1].
std::uint64_t count_line_feeds(const std::uint8_t* text, std::size_t length);
