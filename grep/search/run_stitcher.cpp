#include "search/run_stitcher.h"

#include <deque>
#include <string>

#include "search/line_report.h"
#include "search/selected_line.h"

namespace qmshgrep {
namespace {

// The lines of the text in order, each known selected or not, or a gap of lines none of which
// any search reports: the events of PieceScanner, decided one line at a time.
class LineStitcher {
public:
    LineStitcher(const SearchOptions& options, LineSink& sink) : options_(options), sink_(sink) {}

    void line(const std::uint8_t* bytes, std::size_t size, bool has_newline, std::uint64_t offset,
              std::uint64_t number, bool selected) {
        if (done_) return;
        if (max_reached_ || (!selected && after_left_ > 0)) {
            // After-context; after the -m'th selected line every line counts as context.
            if (after_left_ > 0) {
                emit(LineKind::Context, bytes, size, has_newline, offset, number);
                --after_left_;
            }
            if (max_reached_ && after_left_ == 0) done_ = true;
            return;
        }
        if (selected) return select(bytes, size, has_newline, offset, number);
        if (options_.before == 0) return;
        held_.push_back({std::string(reinterpret_cast<const char*>(bytes), size), offset});
        if (held_.size() > options_.before) held_.pop_front();
    }

    // Lines left out between two lines given: none is context of a line given, so none is held.
    void gap() { held_.clear(); }

    // Selected lines that only count (a search that reports no lines).
    void count(std::uint64_t selected) {
        if (done_ || selected == 0) return;
        if (options_.first_only) {
            selected_ += 1;
            done_ = true;
        } else if (options_.max_count && selected_ + selected >= *options_.max_count) {
            selected_ = *options_.max_count;
            done_ = true;
        } else {
            selected_ += selected;
        }
    }

    bool done() const { return done_; }
    std::uint64_t selected() const { return selected_; }
    bool binary_matched() const { return binary_matched_; }
    bool stopped() const { return stopped_; }

private:
    struct Held {
        std::string bytes;
        std::uint64_t offset;
    };

    void select(const std::uint8_t* bytes, std::size_t size, bool has_newline, std::uint64_t offset,
                std::uint64_t number) {
        const SelectedLine line = count_selected_line(options_, selected_, max_reached_);
        if (!line.report) {
            if (line.done) done_ = true;
            return;
        }
        for (std::size_t i = 0; i < held_.size() && !done_; ++i) {
            const Held& held = held_[i];
            emit(LineKind::Context, reinterpret_cast<const std::uint8_t*>(held.bytes.data()), held.bytes.size(), true,
                 held.offset, number == 0 ? 0 : number - (held_.size() - i));
        }
        held_.clear();
        // As the search in order does, the selected line goes to the sink even when it asked to
        // stop at a context line before it.
        emit(LineKind::Selected, bytes, size, has_newline, offset, number);
        after_left_ = options_.after;
        if (max_reached_ && after_left_ == 0) done_ = true;
    }

    void emit(LineKind kind, const std::uint8_t* bytes, std::size_t size, bool has_newline, std::uint64_t offset,
              std::uint64_t number) {
        if (!report_line(options_, sink_, spans_, {kind, number, offset, bytes, size, has_newline}, binary_matched_)) {
            stopped_ = true;
            done_ = true;
        }
    }

    const SearchOptions& options_;
    LineSink& sink_;
    std::uint64_t selected_ = 0;
    std::size_t after_left_ = 0;
    bool max_reached_ = false;
    bool done_ = false;
    bool stopped_ = false;
    bool binary_matched_ = false;
    std::deque<Held> held_;
    std::vector<Span> spans_;
};

const std::uint8_t* bytes_of(const std::string& text) { return reinterpret_cast<const std::uint8_t*>(text.data()); }

}  // namespace

bool stitch_runs(const std::vector<std::unique_ptr<RunRecord>>& records, const SearchOptions& options, LineSink& sink,
                 SearchResult& result) {
    LineStitcher lines(options, sink);
    const auto number = [&](std::uint64_t line) { return options.line_numbers ? line : 0; };
    std::uint64_t newlines = 0;  // before the line being put together
    std::string open_line;       // the start of a line that a run boundary cuts
    std::uint64_t open_offset = 0;
    bool open = false;
    for (const std::unique_ptr<RunRecord>& record : records) {
        if (!open) open_offset = record->offset;
        open = true;
        open_line += record->head;
        if (!record->head_ends_line) continue;
        // The run's first line, whole: the open one ends with the head's line feed.
        lines.line(bytes_of(open_line), open_line.size() - 1, true, open_offset, number(newlines + 1),
                   line_selected(options, bytes_of(open_line), open_line.size()));
        ++newlines;
        open_line.clear();
        open = false;
        std::uint64_t next = record->offset + record->head.size();  // where an adjacent line starts
        for (const RecordedLine& line : record->lines) {
            if (lines.done()) break;
            if (line.offset != next) lines.gap();
            lines.line(bytes_of(record->line_bytes) + line.begin, line.size, true, line.offset,
                       number(newlines + line.number), line.selected);
            next = line.offset + line.size + 1;
        }
        if (!options.report_lines) lines.count(record->selected);
        if (lines.done() || record->scan_done) break;
        if (next != record->end - record->tail.size()) lines.gap();
        newlines += record->newlines;
        if (!record->tail.empty()) {
            open_line = record->tail;
            open_offset = record->end - record->tail.size();
            open = true;
        }
    }
    const bool to_the_end = !lines.done();
    // The text's last line, which has no line feed.
    if (open && !open_line.empty() && !lines.done())
        lines.line(bytes_of(open_line), open_line.size(), false, open_offset, number(newlines + 1),
                   line_selected(options, bytes_of(open_line), open_line.size()));
    result.selected = lines.selected();
    result.binary_matched = lines.binary_matched();
    if (lines.stopped()) result.outcome = SearchResult::Outcome::Stopped;
    return to_the_end;
}

}  // namespace qmshgrep
