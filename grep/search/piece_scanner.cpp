/*
 * Cuts a text that comes in pieces into blocks of whole lines, finds the selected lines in each
 * and sends them to the sink with their context. piece() joins a line split between pieces in the
 * carry and passes blocks to scan(), which picks one of three loops: counting, selecting or
 * inverted. The loops hand the lines on in text order through unselected() and select(), which
 * share the held lines, the after-context still owed and the running line count. Once done_ is set
 * no more is scanned, and finish() must follow the last piece to scan an unfinished line.
 */
#include "search/piece_scanner.h"

#include <algorithm>

#include "search/line_report.h"
#include "search/selected_line.h"
#include "search/text_scan.h"

namespace qmshgrep {

PieceScanner::PieceScanner(const SearchOptions& options, LineSink& sink, std::size_t pieces_kept)
    : options_(options), sink_(sink), pieces_kept_(pieces_kept) {
    // With a limit of zero no line can be selected, so the first piece() already returns false.
    if (options_.max_count && *options_.max_count == 0) done_ = true;
}

bool PieceScanner::piece(const std::uint8_t* bytes, std::size_t size) {
    if (done_) return false;
    if (size == 0) return true;
    // grep's binary rule looks at the text a buffer at a time, before the lines in it.
    if (options_.binary_rule && options_.report_lines && !binary_ && has_zero_byte(bytes, size)) binary_ = true;
    std::size_t at = 0;
    // The carried line is completed through this piece's first line feed; without one the whole
    // piece joins the carry and nothing is scanned yet.
    if (!carry_.empty()) {
        const std::uint8_t* newline = first_newline(bytes, size);
        at = newline == nullptr ? size : static_cast<std::size_t>(newline - bytes) + 1;
        carry_.append(reinterpret_cast<const char*>(bytes), at);
        if (newline != nullptr) {
            scan({reinterpret_cast<const std::uint8_t*>(carry_.data()), carry_.size(), carry_offset_, true});
            carry_.clear();
        }
    }
    if (!done_ && at < size) {
        const std::uint8_t* last = last_newline(bytes + at, size - at);
        // For "ab\ncd" the last line feed is at 2, so tail is 3: "ab\n" is scanned in place and
        // "cd" is carried. Without a line feed tail equals at, and all the rest is carried.
        const std::size_t tail = last == nullptr ? at : static_cast<std::size_t>(last - bytes) + 1;
        if (tail > at) scan({bytes + at, tail - at, offset_ + at, false});
        if (!done_ && tail < size) {
            carry_.assign(reinterpret_cast<const char*>(bytes + tail), size - tail);
            carry_offset_ = offset_ + tail;
        }
    }
    // Must run before the index moves on, while the oldest piece that held lines point into is
    // still valid.
    age_held();
    offset_ += size;
    ++piece_index_;
    return !done_;
}

void PieceScanner::finish() {
    if (!done_ && !carry_.empty())
        scan({reinterpret_cast<const std::uint8_t*>(carry_.data()), carry_.size(), carry_offset_, true});
    carry_.clear();
}

void PieceScanner::report_held() {
    // The held lines are the last ones scanned: with 10 line feeds counted and 3 lines held, they
    // get the numbers 8, 9 and 10.
    const std::uint64_t last = options_.line_numbers ? lines_counted_ : 0;
    for (std::size_t i = 0; i < held_.size() && !done_; ++i)
        emit(LineKind::Context, held_[i].bytes, held_[i].size, true, held_[i].offset,
             last == 0 ? 0 : last - (held_.size() - 1 - i));
    held_.clear();
}

void PieceScanner::scan(const Block& block) {
    counted_ = 0;
    // A limit or a stop at the first line needs the lines taken one by one, so only a plain count
    // takes the short way.
    const bool counting_only = !options_.report_lines && !options_.first_only && !options_.max_count;
    if (counting_only)
        count_only(block, 0);
    else if (options_.invert)
        scan_inverted(block, 0);
    else
        scan_selecting(block, 0);
    // Adds the line feeds that number_at() has not passed, so that the next block starts from the
    // right count even if no line here was reported.
    if (options_.line_numbers) lines_counted_ += count_newlines(block.text + counted_, block.size - counted_);
}

namespace {

// A block of whole lines that ends with a line feed has no line after it: an empty match there
// belongs to no line.
bool inside(const std::uint8_t* text, std::size_t size, const Span& match) {
    // In "ab\n" an empty match at 3 is refused; in "ab", a last line without a line feed, one at 2
    // belongs to the line.
    return match.begin < size || (size > 0 && text[size - 1] != '\n');
}

}  // namespace

// Gives the index of the line feed, or the block's size. Callers go on from end + 1, which may be
// one past the size, so their loops test with from < size.
std::size_t PieceScanner::line_end(const Block& block, std::size_t at) const {
    const std::uint8_t* newline = first_newline(block.text + at, block.size - at);
    return newline == nullptr ? block.size : static_cast<std::size_t>(newline - block.text);
}

std::size_t PieceScanner::line_start(const Block& block, std::size_t from, std::size_t at) const {
    const std::uint8_t* newline = last_newline(block.text + from, at - from);
    return newline == nullptr ? from : static_cast<std::size_t>(newline - block.text) + 1;
}

// Counts only from the last place asked about, so within a block `at` must never go back. With 7
// line feeds before that place and 2 more up to `at`, the line is number 10.
std::uint64_t PieceScanner::number_at(const Block& block, std::size_t at) {
    if (!options_.line_numbers) return 0;
    lines_counted_ += count_newlines(block.text + counted_, at - counted_);
    counted_ = at;
    return lines_counted_ + 1;
}

// -c alone: no line is reported and nothing stops the search early, so a match only has to be
// counted and the search goes on from the next line.
void PieceScanner::count_only(const Block& block, std::size_t from) {
    std::uint64_t matched = 0;
    while (from < block.size) {
        const std::optional<Span> match = options_.matcher->find(block.text, block.size, from);
        if (!match || !inside(block.text, block.size, *match)) break;
        ++matched;
        // Going on from the next line counts a line once, however many matches it has.
        from = line_end(block, match->begin) + 1;
    }
    if (!options_.invert) {
        selected_ += matched;
        return;
    }
    // A last line without a line feed counts too: 5 line feeds and such a line make 6 lines, and 2
    // matched leave 4 selected.
    const std::uint64_t lines =
        count_newlines(block.text, block.size) + (block.size > 0 && block.text[block.size - 1] != '\n');
    selected_ += lines - matched;
}

void PieceScanner::scan_selecting(const Block& block, std::size_t from) {
    while (from < block.size && !done_) {
        if (max_reached_) return trailing_context(block, from);
        const std::optional<Span> match = options_.matcher->find(block.text, block.size, from);
        if (!match || !inside(block.text, block.size, *match)) return unselected(block, from, block.size);
        const std::size_t start = line_start(block, from, match->begin);
        const std::size_t end = line_end(block, match->begin);
        // The lines skipped over go first: they may be after-context of the line selected before,
        // or before-context of this one.
        unselected(block, from, start);
        if (done_) return;
        select(block, start, end);
        from = end + 1;
    }
}

void PieceScanner::scan_inverted(const Block& block, std::size_t from) {
    while (from < block.size && !done_) {
        const std::optional<Span> match = options_.matcher->find(block.text, block.size, from);
        const bool found = match && inside(block.text, block.size, *match);
        // The lines before the one that matches are all selected, up to the block's end when
        // nothing matches.
        const std::size_t stop = found ? line_start(block, from, match->begin) : block.size;
        while (from < stop && !done_) {
            if (max_reached_) return trailing_context(block, from);
            const std::size_t end = line_end(block, from);
            select(block, from, end);
            from = end + 1;
        }
        if (!found || done_) return;
        // The limit may have been reached on the very last line before the match, where the inner
        // loop ends without testing it.
        if (max_reached_) return trailing_context(block, from);
        const std::size_t end = line_end(block, match->begin);
        unselected(block, from, std::min(end + 1, block.size));
        from = end + 1;
    }
}

// Lines owed as after-context are reported first and `from` moves past them, so no line is both
// reported and held.
void PieceScanner::unselected(const Block& block, std::size_t from, std::size_t to) {
    while (after_left_ > 0 && from < to && !done_) {
        const std::size_t end = line_end(block, from);
        emit(LineKind::Context, block.text + from, end - from, end < block.size, block.offset + from,
             number_at(block, from));
        --after_left_;
        from = end + 1;
    }
    if (from >= to || options_.before == 0 || done_) return;
    // The last `before` lines of [from, to), found from the end; they follow any held already.
    lines_found_.clear();
    for (std::size_t at = to; lines_found_.size() < options_.before && at > from;) {
        // `at` is just past a line: in "a\nb\n" with at 4, end is 3 and start is 2, which gives
        // "b", and the next round starts at 2.
        const std::size_t end = block.text[at - 1] == '\n' ? at - 1 : at;
        const std::size_t start = line_start(block, from, end);
        lines_found_.push_back({start, end});
        at = start;
    }
    for (auto line = lines_found_.rbegin(); line != lines_found_.rend(); ++line) hold(block, line->begin, line->end);
}

void PieceScanner::hold(const Block& block, std::size_t start, std::size_t end) {
    // The entry is filled in place because `bytes` may point into its own `copy`; adding or
    // dropping entries at the deque's ends does not move the others.
    Held& held = held_.emplace_back();
    held.offset = block.offset + start;
    held.size = end - start;
    held.piece = piece_index_;
    held.owned = block.owned;
    if (block.owned) {
        held.copy.assign(reinterpret_cast<const char*>(block.text + start), held.size);
        held.bytes = reinterpret_cast<const std::uint8_t*>(held.copy.data());
    } else {
        held.bytes = block.text + start;
    }
    while (held_.size() > options_.before) held_.pop_front();
}

void PieceScanner::age_held() {
    for (Held& held : held_) {
        // With pieces_kept_ 1, a line held from piece 4 is copied once piece 5 is scanned; with 0,
        // at the end of its own piece.
        if (held.owned || piece_index_ - held.piece < pieces_kept_) continue;
        held.copy.assign(reinterpret_cast<const char*>(held.bytes), held.size);
        held.bytes = reinterpret_cast<const std::uint8_t*>(held.copy.data());
        held.owned = true;
    }
}

void PieceScanner::select(const Block& block, std::size_t start, std::size_t end) {
    const SelectedLine line = count_selected_line(options_, selected_, max_reached_);
    if (!line.report) {
        if (line.done) done_ = true;
        return;
    }
    // After a zero byte the first line to be reported only sets the flag and ends the search.
    if (binary_) {
        binary_matched_ = true;
        done_ = true;
        return;
    }
    // The held lines directly precede this one, so if it is number 12 and 3 are held, they are 9,
    // 10 and 11.
    const std::uint64_t number = number_at(block, start);
    for (std::size_t i = 0; i < held_.size() && !done_; ++i) {
        const Held& held = held_[i];
        emit(LineKind::Context, held.bytes, held.size, true, held.offset,
             number == 0 ? 0 : number - (held_.size() - i));
    }
    held_.clear();
    emit(LineKind::Selected, block.text + start, end - start, end < block.size, block.offset + start, number);
    after_left_ = options_.after;
    // With after-context still owed the search goes on, and trailing_context() ends it, perhaps in
    // a later block.
    if (max_reached_ && after_left_ == 0) done_ = true;
}

// After the -m'th selected line: its after-context, in which every line counts as context.
void PieceScanner::trailing_context(const Block& block, std::size_t from) {
    while (after_left_ > 0 && from < block.size && !done_) {
        const std::size_t end = line_end(block, from);
        emit(LineKind::Context, block.text + from, end - from, end < block.size, block.offset + from,
             number_at(block, from));
        --after_left_;
        from = end + 1;
    }
    if (after_left_ == 0) done_ = true;
}

bool PieceScanner::emit(LineKind kind, const std::uint8_t* bytes, std::size_t size, bool has_newline,
                        std::uint64_t offset, std::uint64_t number) {
    // Context is dropped without ending the search, since a selected line may still come and must
    // set binary_matched_.
    if (binary_) return true;
    if (!report_line(options_, sink_, spans_, {kind, number, offset, bytes, size, has_newline}, binary_matched_)) {
        stopped_ = true;
        done_ = true;
        return false;
    }
    return true;
}

}  // namespace qmshgrep
