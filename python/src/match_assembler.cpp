/*
 * Turns line events into matches in one pass: each line first feeds the matches still waiting,
 * then may open its own, then becomes before-context for later lines. `finish` must follow the
 * last line, or waiting matches are lost.
 */
#include "match_assembler.h"

namespace quillmarsh_python {

void MatchAssembler::line(const qmshgrep::Line& line, std::vector<FoundMatch>& finished) {
    // `end_` is empty before the first line and so compares unequal; flushing and clearing then
    // act on empty queues.
    if (end_ != line.offset) {
        finish(finished);
        recent_.clear();
    }
    std::string bytes(reinterpret_cast<const char*>(line.bytes), line.size);
    // Runs before this line's own match is queued, so a selected line never lands in its own
    // after-context.
    for (FoundMatch& match : waiting_) {
        if (match.after.size() < after_) match.after.push_back(bytes);
    }
    // The oldest match fills first, so the finished ones are always at the front.
    while (!waiting_.empty() && waiting_.front().after.size() == after_) {
        finished.push_back(std::move(waiting_.front()));
        waiting_.pop_front();
    }
    if (line.kind == qmshgrep::LineKind::Selected) {
        FoundMatch match{line.number, line.offset, bytes, {}, {recent_.begin(), recent_.end()}, {}};
        for (std::size_t i = 0; i < line.span_count; ++i) match.spans.emplace_back(line.spans[i].begin, line.spans[i].end);
        (after_ == 0 ? finished.emplace_back(std::move(match)) : waiting_.emplace_back(std::move(match)));
    }
    if (before_ != 0) {
        if (recent_.size() == before_) recent_.pop_front();
        recent_.push_back(std::move(bytes));
    }
    end_ = line.offset + line.size + (line.has_newline ? 1 : 0);
}

void MatchAssembler::finish(std::vector<FoundMatch>& finished) {
    for (FoundMatch& match : waiting_) finished.push_back(std::move(match));
    waiting_.clear();
}

}  // namespace quillmarsh_python
