// What qmshgrep prints for one text: grep's lines (with colours), or the JSON Lines events, built
// in a buffer that goes to the ordered output a block at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "qmshgrep/options.h"
#include "search/ordered_runs.h"
#include "search/search.h"

// grep's colours, from GREP_COLORS over the defaults.
struct Colors {
    std::string selected_match = "01;31";
    std::string context_match = "01;31";
    std::string selected_line;
    std::string context_line;
    std::string file_name = "35";
    std::string line_number = "32";
    std::string byte_offset = "32";
    std::string separator = "36";
    bool erase_line = true;  // each coloured part ends with "erase to the end of the line"
};

Colors colors_from_environment();

// Totals over the texts, for the JSON summary.
struct JsonTotals {
    std::uint64_t searches = 0;
    std::uint64_t searches_with_match = 0;
    std::uint64_t bytes_searched = 0;
    std::uint64_t bytes_printed = 0;
    std::uint64_t matched_lines = 0;
    std::uint64_t matches = 0;
    std::chrono::nanoseconds elapsed{0};

    JsonTotals& operator+=(const JsonTotals& other);
};

struct OutputSettings {
    const GrepOptions* options;
    const Colors* colors;  // null: no colours
    bool names_shown;
    bool check_utf8_matches;  // -o in a UTF-8 locale without -a: a match that is no UTF-8 is left out
};

class TextOutput : public qmshgrep::LineSink {
public:
    TextOutput(const OutputSettings& settings, qmshgrep::OrderedOutput& out, std::size_t job, std::string name);

    bool line(const qmshgrep::Line& line) override;
    // After the search: the count or name lines, the JSON end event, and the buffer handed on.
    // Adds this text's figures to `totals` for JSON. False once a write failed.
    bool finish(const qmshgrep::SearchResult& result, JsonTotals& totals);
    bool binary_matched() const { return binary_matched_; }

private:
    void text_line(const qmshgrep::Line& line);
    void json_line(const qmshgrep::Line& line);
    void prefix(char separator, std::uint64_t number, std::uint64_t offset);
    void colored(const std::string& color, const char* bytes, std::size_t size);
    void name_line();
    bool flush();

    const OutputSettings& settings_;
    const GrepOptions& options_;
    qmshgrep::OrderedOutput& out_;
    std::size_t job_;
    std::string name_;
    std::string buffer_;
    bool any_line_ = false;
    std::uint64_t next_offset_ = 0;  // where the line after the last one printed starts
    bool binary_matched_ = false;
    std::uint64_t json_printed_ = 0;
    std::uint64_t matches_ = 0;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// The JSON summary line, after every text.
std::string json_summary(const JsonTotals& totals);
