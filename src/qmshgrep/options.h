// qmshgrep's command line: grep's options (short ones combined, long ones abbreviated to any
// unique prefix, options after operands too, `--` ending them), parsed into what the run needs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pattern/matcher.h"

enum class OutputMode { Lines, Count, FilesWithMatches, FilesWithoutMatch, Quiet, Json };
enum class ColorWhen { Never, Always, Auto };
enum class DecodeWhen { Auto, Always, Never };

struct GrepOptions {
    std::vector<std::string> patterns;
    bool patterns_given = false;  // by -e or -f; otherwise the first operand is the patterns
    qmshgrep::PatternOptions pattern;
    bool invert = false;
    bool line_numbers = false;
    bool byte_offsets = false;
    std::optional<bool> with_filename;  // -H / -h; unset: as grep decides
    std::string label = "(standard input)";
    bool only_matching = false;
    OutputMode mode = OutputMode::Lines;
    bool no_messages = false;
    std::optional<std::uint64_t> max_count;
    std::optional<std::size_t> before;
    std::optional<std::size_t> after;
    std::size_t context = 0;
    bool context_given = false;  // -A, -B or -C, even of 0 lines: grep then separates the groups
    std::optional<std::string> group_separator = std::string("--");
    ColorWhen color = ColorWhen::Never;
    bool null_after_name = false;
    bool line_buffered = false;
    bool text = false;
    DecodeWhen decode = DecodeWhen::Auto;
    bool recursive = false;
    bool dereference = false;
    std::vector<std::string> includes;
    std::vector<std::string> excludes;
    std::optional<unsigned> threads;
    bool help = false;
    bool version = false;
    std::vector<std::string> operands;
};

// The options, or nothing once a usage error has been reported (status 2). Reads -f files (a
// failure to read one is reported and gives nothing too).
std::optional<GrepOptions> parse_grep_options(int argc, char** argv);
