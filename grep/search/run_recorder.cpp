#include "search/run_recorder.h"

#include "search/text_scan.h"

namespace qmshgrep {
namespace {

// What a recorded line costs besides its bytes.
constexpr std::size_t kLineCost = sizeof(RecordedLine);

// The scan of the lines after a run's first: it reports every line that a search of the whole text
// could, and leaves the binary rule, the UTF-8 check and the spans to the putting together. A
// search that reports lines records them all, so that -m counts over the whole text; one that
// only counts stops where the whole one would at the latest.
SearchOptions scan_options_of(const SearchOptions& options) {
    SearchOptions scan = options;
    scan.spans = false;
    scan.binary_rule = false;
    scan.utf8 = false;
    if (!options.report_lines) scan.line_numbers = false;
    return scan;
}

}  // namespace

RunRecorder::RunRecorder(const SearchOptions& options, std::atomic<std::size_t>& held, std::size_t most_held)
    : scan_options_(scan_options_of(options)), held_(held), most_held_(most_held) {}

bool RunRecorder::account(std::size_t bytes) {
    if (held_.fetch_add(bytes, std::memory_order_relaxed) + bytes > most_held_) over_budget_ = true;
    return !over_budget_;
}

bool RunRecorder::Sink::line(const Line& line) {
    RunRecord& record = *recorder_.record_;
    record.lines.push_back({recorder_.after_head_ + line.offset, line.number, record.line_bytes.size(), line.size,
                            line.kind == LineKind::Selected});
    record.line_bytes.append(reinterpret_cast<const char*>(line.bytes), line.size);
    return recorder_.account(line.size + kLineCost);
}

void RunRecorder::begin(std::uint64_t offset) {
    record_ = std::make_unique<RunRecord>();
    record_->offset = offset;
    scanner_.reset();
    at_ = offset;
}

bool RunRecorder::chunk(const std::uint8_t* bytes, std::size_t size) {
    if (record_ == nullptr || record_->scan_done) return true;  // given already: the rest is not needed
    RunRecord& record = *record_;
    const std::uint64_t chunk_offset = at_;
    at_ += size;
    std::size_t from = 0;
    if (!record.head_ends_line) {
        const std::uint8_t* newline = first_newline(bytes, size);
        from = newline == nullptr ? size : static_cast<std::size_t>(newline - bytes) + 1;
        record.head.append(reinterpret_cast<const char*>(bytes), from);
        if (!account(from)) return false;
        if (newline == nullptr) return true;
        record.head_ends_line = true;
        after_head_ = chunk_offset + from;
        scanner_.emplace(scan_options_, sink_, 0);
        if (scan_options_.report_lines) scanner_->owe_after_context(scan_options_.after);
    }
    if (from == size) return true;
    scanner_->piece(bytes + from, size - from);
    if (over_budget_) return false;
    if (scanner_->done()) {
        record.scan_done = true;
        record.selected = scanner_->selected();
        return true;
    }
    const std::uint8_t* last = last_newline(bytes + from, size - from);
    if (last != nullptr) {
        record.tail.assign(reinterpret_cast<const char*>(last + 1), static_cast<std::size_t>(bytes + size - last - 1));
    } else {
        record.tail.append(reinterpret_cast<const char*>(bytes + from), size - from);
    }
    return true;
}

std::unique_ptr<RunRecord> RunRecorder::take_done() {
    if (record_ == nullptr || !record_->scan_done) return nullptr;
    return std::move(record_);
}

std::unique_ptr<RunRecord> RunRecorder::end(std::uint64_t end) {
    if (record_ == nullptr) return nullptr;
    RunRecord& record = *record_;
    record.end = end;
    if (scanner_) {
        scanner_->report_held();
        record.newlines = scanner_->newlines();
        record.selected = scanner_->selected();
    }
    scanner_.reset();
    return std::move(record_);
}

}  // namespace qmshgrep
