#include "search/line_report.h"

#include <string>

#include "search/text_scan.h"

namespace qmshgrep {

bool report_line(const SearchOptions& options, LineSink& sink, std::vector<Span>& spans, Line line,
                 bool& binary_matched) {
    // A line that is no UTF-8 is left out, as binary; the lines around it are still reported.
    if (options.binary_rule && options.utf8 && !valid_utf8(line.bytes, line.size)) {
        binary_matched = true;
        return true;
    }
    spans.clear();
    if (options.spans && !(line.kind == LineKind::Selected && options.invert)) {
        std::size_t at = 0;
        while (at <= line.size) {
            const std::optional<Span> match = options.matcher->find(line.bytes, line.size, at);
            if (!match) break;
            if (match->end > match->begin) {
                spans.push_back(*match);
                at = match->end;
            } else {
                at = match->begin + 1;
            }
        }
    }
    line.spans = spans.data();
    line.span_count = spans.size();
    return sink.line(line);
}

bool line_selected(const SearchOptions& options, const std::uint8_t* text, std::size_t size) {
    const std::optional<Span> match = options.matcher->find(text, size, 0);
    // After a line's line feed comes no line: an empty match there belongs to none.
    const bool found = match && (match->begin < size || (size > 0 && text[size - 1] != '\n'));
    return found != options.invert;
}

}  // namespace qmshgrep
