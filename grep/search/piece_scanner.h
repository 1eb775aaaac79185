// The line and match tracking of a search, fed the text piece by piece in order.
//
// Each piece's whole lines go to the matcher as one span; only the line that crosses into the
// next piece is copied (into the carry, until its line feed comes). A before-context line is held
// as a reference into its piece while that piece is valid, and copied just before it goes: the
// owner of the pieces says how many earlier pieces stay valid while one is scanned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "search/search.h"

namespace qmshgrep {

class PieceScanner {
public:
    // `pieces_kept`: while piece n is scanned, pieces n - pieces_kept .. n are valid (so a
    // reference into piece n - pieces_kept is copied once piece n is done).
    PieceScanner(const SearchOptions& options, LineSink& sink, std::size_t pieces_kept);

    // Scans the next piece. Returns false when the search needs no more text.
    bool piece(const std::uint8_t* bytes, std::size_t size);
    // The text has ended: its last line, if it has no line feed, is scanned.
    void finish();

    // For a text that is a stretch of a larger one, scanned on its own: its first `lines` lines
    // are reported as context (after-context of a line before the stretch) unless selected.
    void owe_after_context(std::size_t lines) { after_left_ = lines; }
    // The before-context candidates held at the end of the scanned lines, reported as context
    // (the lines that a selected line after the stretch may need).
    void report_held();
    // The line feeds scanned, when SearchOptions::line_numbers.
    std::uint64_t newlines() const { return lines_counted_; }

    bool done() const { return done_; }
    bool stopped() const { return stopped_; }  // the sink asked to stop
    std::uint64_t selected() const { return selected_; }
    std::uint64_t bytes() const { return offset_; }
    bool binary_matched() const { return binary_matched_; }

private:
    // A before-context candidate: an unselected line just before the next selected one.
    struct Held {
        std::uint64_t offset;
        const std::uint8_t* bytes;  // into a piece, or into `copy`
        std::size_t size;
        std::uint64_t piece;
        std::string copy;
        bool owned;
    };

    // A span of whole lines (the last may lack its line feed only at the end of the text), which
    // starts at `offset` in the text.
    struct Block {
        const std::uint8_t* text;
        std::size_t size;
        std::uint64_t offset;
        bool owned;  // the carry: its lines are copied when held
    };

    void scan(const Block& block);
    void scan_selecting(const Block& block, std::size_t from);
    void scan_inverted(const Block& block, std::size_t from);
    void count_only(const Block& block, std::size_t from);
    // Lines [from, to) that are not selected: after-context, then before-context candidates.
    void unselected(const Block& block, std::size_t from, std::size_t to);
    void select(const Block& block, std::size_t start, std::size_t end);
    void trailing_context(const Block& block, std::size_t from);
    void hold(const Block& block, std::size_t start, std::size_t end);
    bool emit(LineKind kind, const std::uint8_t* bytes, std::size_t size, bool has_newline, std::uint64_t offset,
              std::uint64_t number);
    std::uint64_t number_at(const Block& block, std::size_t at);
    std::size_t line_end(const Block& block, std::size_t at) const;
    std::size_t line_start(const Block& block, std::size_t from, std::size_t at) const;
    void age_held();

    const SearchOptions& options_;
    LineSink& sink_;
    std::size_t pieces_kept_;

    std::uint64_t offset_ = 0;  // of the next piece in the text
    std::uint64_t piece_index_ = 0;
    std::string carry_;         // the start of a line that crosses into the next piece
    std::uint64_t carry_offset_ = 0;

    std::uint64_t lines_counted_ = 0;  // line feeds before `counted_` in the current block
    std::size_t counted_ = 0;

    std::uint64_t selected_ = 0;
    std::size_t after_left_ = 0;  // after-context lines still to report
    bool max_reached_ = false;
    bool binary_ = false;         // a zero byte was seen: no line is reported any more
    bool binary_matched_ = false;
    bool done_ = false;
    bool stopped_ = false;
    std::deque<Held> held_;
    std::vector<Span> spans_;
    std::vector<Span> lines_found_;  // [start, end) of before-context candidates, last first
};

}  // namespace qmshgrep
