/*
 * Formats what the search of one text yields, as grep-style lines, counts, names or JSON events,
 * and gathers it in a buffer that goes to the ordered output under the text's job number. line()
 * takes the selected and context lines in the order of their offsets; finish() comes once after
 * them, writes what depends on the whole result and sends the rest. any_line_ and next_offset_
 * carry state from line to line: they decide the group separators and whether a JSON text gets its
 * begin and end events. Colours come from GREP_COLORS, and the JSON totals of the texts add up to
 * one summary.
 */
#include "qmshgrep/output.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "search/text_scan.h"

namespace {

// Bytes gathered before they go to the ordered output.
constexpr std::size_t kFlushSize = 64 * 1024;

// `mt` sets both match colours, so a later `ms` or `mc` can still change one of them. `ne` counts
// by its presence, whatever its value, and unknown keys are ignored.
void set_color(Colors& colors, const std::string& key, const std::string& value) {
    if (key == "mt") colors.selected_match = colors.context_match = value;
    if (key == "ms") colors.selected_match = value;
    if (key == "mc") colors.context_match = value;
    if (key == "sl") colors.selected_line = value;
    if (key == "cx") colors.context_line = value;
    if (key == "fn") colors.file_name = value;
    if (key == "ln") colors.line_number = value;
    if (key == "bn") colors.byte_offset = value;
    if (key == "se") colors.separator = value;
    if (key == "ne") colors.erase_line = false;
}

// Bytes from 0x80 up pass through unchanged, so the input must already be valid UTF-8; json_data
// checks that first.
void json_escaped(std::string& out, const char* bytes, std::size_t size) {
    static const char* const kHex = "0123456789abcdef";
    for (std::size_t i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 15];
            } else {
                out += static_cast<char>(c);
            }
        }
    }
}

// Three bytes make four digits, and a short last group is padded with '='. The single byte 0xff
// gives the group 0xff0000, whose first two digits are 63 and 48, so the result is "/w==". No
// bytes give no digits.
void base64(std::string& out, const char* bytes, std::size_t size) {
    static const char* const kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < size; i += 3) {
        const std::size_t left = size - i;
        std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (left > 1) group |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (left > 2) group |= static_cast<unsigned char>(bytes[i + 2]);
        out += kDigits[group >> 18];
        out += kDigits[(group >> 12) & 63];
        out += left > 1 ? kDigits[(group >> 6) & 63] : '=';
        out += left > 2 ? kDigits[group & 63] : '=';
    }
}

// A JSON "data" object as the schema has it: {"text":...} for UTF-8, else {"bytes":base64}.
void json_data(std::string& out, const char* bytes, std::size_t size) {
    // Decided for each object on its own, so one event may hold its path as text and its line as
    // base64.
    if (qmshgrep::valid_utf8(reinterpret_cast<const std::uint8_t*>(bytes), size)) {
        out += "{\"text\":\"";
        json_escaped(out, bytes, size);
        out += "\"}";
    } else {
        out += "{\"bytes\":\"";
        base64(out, bytes, size);
        out += "\"}";
    }
}

void json_duration(std::string& out, std::chrono::nanoseconds elapsed) {
    // 1500000000 ns comes out as secs 1, nanos 500000000 and human "1.500000s".
    const auto nanos = static_cast<std::uint64_t>(elapsed.count());
    char text[128];
    std::snprintf(text, sizeof text, "{\"secs\":%" PRIu64 ",\"nanos\":%" PRIu64 ",\"human\":\"%.6fs\"}",
                  nanos / 1000000000, nanos % 1000000000, static_cast<double>(nanos) / 1e9);
    out += text;
}

void json_stats(std::string& out, const JsonTotals& totals) {
    out += "{\"elapsed\":";
    json_duration(out, totals.elapsed);
    char text[256];
    // The fixed text is 99 characters and each of the six numbers has at most 20 digits, so 219 at
    // most fit the array. A new field needs that sum done again.
    std::snprintf(text, sizeof text,
                  ",\"searches\":%" PRIu64 ",\"searches_with_match\":%" PRIu64 ",\"bytes_searched\":%" PRIu64
                  ",\"bytes_printed\":%" PRIu64 ",\"matched_lines\":%" PRIu64 ",\"matches\":%" PRIu64 "}",
                  totals.searches, totals.searches_with_match, totals.bytes_searched, totals.bytes_printed,
                  totals.matched_lines, totals.matches);
    out += text;
}

}  // namespace

JsonTotals& JsonTotals::operator+=(const JsonTotals& other) {
    searches += other.searches;
    searches_with_match += other.searches_with_match;
    bytes_searched += other.bytes_searched;
    bytes_printed += other.bytes_printed;
    matched_lines += other.matched_lines;
    matches += other.matches;
    // The times are added like the counts, so texts searched at the same moment each count in
    // full.
    elapsed += other.elapsed;
    return *this;
}

Colors colors_from_environment() {
    Colors colors;
    const char* text = std::getenv("GREP_COLORS");
    if (text == nullptr) return colors;
    const std::string all = text;
    // A missing ':' makes the end of the string the end of the item. "fn=35:ne" gives "fn=35" and
    // then "ne", after which start is 9, past the size of 8, and the loop ends.
    for (std::size_t start = 0; start <= all.size();) {
        const std::size_t end = std::min(all.find(':', start), all.size());
        const std::string item = all.substr(start, end - start);
        const std::size_t equals = item.find('=');
        // An item without '=' is all key with an empty value, which turns that colour off.
        set_color(colors, item.substr(0, equals), equals == std::string::npos ? "" : item.substr(equals + 1));
        start = end + 1;
    }
    return colors;
}

// settings.options is dereferenced here, so it must not be null.
TextOutput::TextOutput(const OutputSettings& settings, qmshgrep::OrderedOutput& out, std::size_t job, std::string name)
    : settings_(settings), options_(*settings.options), out_(out), job_(job), name_(std::move(name)) {}

// With the colour "35" and erase_line set, `a` becomes ESC[35m ESC[K a ESC[m ESC[K, without the
// spaces. With colours off or an empty colour the bytes go in bare.
void TextOutput::colored(const std::string& color, const char* bytes, std::size_t size) {
    if (settings_.colors == nullptr || color.empty()) {
        buffer_.append(bytes, size);
        return;
    }
    const char* erase = settings_.colors->erase_line ? "\33[K" : "";
    buffer_ += "\33[" + color + "m" + erase;
    buffer_.append(bytes, size);
    buffer_ += std::string("\33[m") + erase;
}

// Puts name, line number and byte offset in that order, each if asked for and each followed by the
// separator: `a.txt:12:340:` for a selected line, `a.txt-11-320-` for a context line.
void TextOutput::prefix(char separator, std::uint64_t number, std::uint64_t offset) {
    const Colors* colors = settings_.colors;
    const std::string sep_color = colors != nullptr ? colors->separator : "";
    // An explicit -H or -h wins; otherwise the default worked out for the whole run applies.
    const bool names = options_.with_filename.value_or(settings_.names_shown);
    if (names) {
        colored(colors != nullptr ? colors->file_name : "", name_.data(), name_.size());
        // The NUL replaces the separator after the name only; the numbers keep theirs.
        if (options_.null_after_name)
            buffer_ += '\0';
        else
            colored(sep_color, &separator, 1);
    }
    char digits[32];
    if (options_.line_numbers) {
        const int size = std::snprintf(digits, sizeof digits, "%" PRIu64, number);
        colored(colors != nullptr ? colors->line_number : "", digits, static_cast<std::size_t>(size));
        colored(sep_color, &separator, 1);
    }
    if (options_.byte_offsets) {
        const int size = std::snprintf(digits, sizeof digits, "%" PRIu64, offset);
        colored(colors != nullptr ? colors->byte_offset : "", digits, static_cast<std::size_t>(size));
        colored(sep_color, &separator, 1);
    }
}

bool TextOutput::line(const qmshgrep::Line& line) {
    if (options_.mode == OutputMode::Json)
        json_line(line);
    else
        text_line(line);
    // Short lines gather up to 64 KiB, so that the ordered output is not called for each one. With
    // line_buffered each line is sent at once, and the caller learns whether that was written.
    if (options_.line_buffered || buffer_.size() >= kFlushSize) return flush();
    return true;
}

void TextOutput::text_line(const qmshgrep::Line& line) {
    const bool selected = line.kind == qmshgrep::LineKind::Selected;
    if (options_.context_given && options_.group_separator) {
        const std::string separator =
            settings_.colors != nullptr && !settings_.colors->separator.empty()
                ? "\33[" + settings_.colors->separator + "m" + (settings_.colors->erase_line ? "\33[K" : "") +
                      *options_.group_separator + "\33[m" + (settings_.colors->erase_line ? "\33[K" : "") + "\n"
                : *options_.group_separator + "\n";
        // The first line has no earlier line of this text to compare with, so its separator goes
        // straight to the ordered output with a flag of its own instead of into the buffer.
        if (!any_line_) {
            flush();
            out_.put(job_, 0, separator, true);
        } else if (line.offset != next_offset_) {
            buffer_ += separator;
        }
    }
    any_line_ = true;
    // Where the next line starts if none is skipped, the 1 being the newline. After a line at
    // offset 0 of size 5, a line at 6 joins the group and one at 20 starts a new group.
    next_offset_ = line.offset + line.size + 1;
    // -o prints the matches of the selected lines alone; the context lines only join the groups.
    if (options_.only_matching && !selected) return;
    const char* bytes = reinterpret_cast<const char*>(line.bytes);
    const Colors* colors = settings_.colors;
    if (options_.only_matching) {
        for (std::size_t i = 0; i < line.span_count; ++i) {
            const qmshgrep::Span& span = line.spans[i];
            // A match that is not valid UTF-8 is left out and only noted in binary_matched_; the
            // other matches of the line still print.
            if (settings_.check_utf8_matches &&
                !qmshgrep::valid_utf8(line.bytes + span.begin, span.end - span.begin)) {
                binary_matched_ = true;
                continue;
            }
            // Spans count from the start of the line, so the offset shown is that of the match
            // itself, not of its line.
            prefix(':', line.number, line.offset + span.begin);
            colored(colors != nullptr ? colors->selected_match : "", bytes + span.begin, span.end - span.begin);
            buffer_ += '\n';
        }
        return;
    }
    prefix(selected ? ':' : '-', line.number, line.offset);
    if (colors == nullptr && line.size >= kFlushSize) {
        // A long line goes out from where it lies, not through a copy in the buffer.
        flush();
        // The flush above has already sent the prefix, so the line follows it in order; the
        // newline goes into the emptied buffer.
        out_.put(job_, 0, std::string_view(bytes, line.size));
    } else if (colors == nullptr) {
        buffer_.append(bytes, line.size);
    } else {
        const std::string& match_color = selected ? colors->selected_match : colors->context_match;
        const std::string& line_color = selected ? colors->selected_line : colors->context_line;
        // grep's order: the line's colour from its start and again after each match that more
        // text follows, ended once after the last text.
        const std::string erase = colors->erase_line ? "\33[K" : "";
        const std::string line_start = line_color.empty() ? "" : "\33[" + line_color + "m" + erase;
        buffer_ += line_start;
        std::size_t at = 0;
        for (std::size_t i = 0; i < line.span_count; ++i) {
            // Spans must be in ascending order without overlap, or the unsigned span.begin - at
            // would wrap.
            const qmshgrep::Span& span = line.spans[i];
            buffer_.append(bytes + at, span.begin - at);
            colored(match_color, bytes + span.begin, span.end - span.begin);
            at = span.end;
            // The reset that ends a coloured match also ends the line's colour, so the text after
            // it needs the colour started again.
            if (at < line.size) buffer_ += line_start;
        }
        buffer_.append(bytes + at, line.size - at);
        if (!line_color.empty() && at < line.size) buffer_ += "\33[m" + erase;
    }
    // Added even when the text's last line had no newline, so the next output starts on a fresh
    // line.
    buffer_ += '\n';
}

void TextOutput::json_line(const qmshgrep::Line& line) {
    std::string event;
    // The begin event waits for the first line, so a text that yields no line gets none, and
    // finish() then leaves out the end event too.
    if (!any_line_) {
        event += "{\"type\":\"begin\",\"data\":{\"path\":";
        json_data(event, name_.data(), name_.size());
        event += "}}\n";
        any_line_ = true;
    }
    const bool selected = line.kind == qmshgrep::LineKind::Selected;
    event += selected ? "{\"type\":\"match\",\"data\":{\"path\":" : "{\"type\":\"context\",\"data\":{\"path\":";
    json_data(event, name_.data(), name_.size());
    event += ",\"lines\":";
    std::string text(reinterpret_cast<const char*>(line.bytes), line.size);
    // The newline belongs to the JSON line only if the text had one. Being added at the end, it
    // leaves the span offsets right for `text`.
    if (line.has_newline) text += '\n';
    json_data(event, text.data(), text.size());
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, ",\"line_number\":%" PRIu64 ",\"absolute_offset\":%" PRIu64, line.number,
                  line.offset);
    event += numbers;
    event += ",\"submatches\":[";
    for (std::size_t i = 0; i < line.span_count; ++i) {
        const qmshgrep::Span& span = line.spans[i];
        if (i != 0) event += ',';
        event += "{\"match\":";
        json_data(event, text.data() + span.begin, span.end - span.begin);
        std::snprintf(numbers, sizeof numbers, ",\"start\":%zu,\"end\":%zu}", span.begin, span.end);
        event += numbers;
    }
    event += "]}}\n";
    // Spans on context lines are written as submatches but not counted as matches.
    if (selected) matches_ += line.span_count;
    // Counts the begin, match and context events; the end event, which carries this number, is not
    // in it.
    json_printed_ += event.size();
    buffer_ += event;
}

void TextOutput::name_line() {
    colored(settings_.colors != nullptr ? settings_.colors->file_name : "", name_.data(), name_.size());
    buffer_ += options_.null_after_name ? '\0' : '\n';
}

// The buffer is emptied even when the write fails, so no output is sent twice.
bool TextOutput::flush() {
    const bool written = out_.put(job_, 0, buffer_);
    buffer_.clear();
    return written;
}

// Adds to `totals` without a lock, so threads that finish texts at the same time need totals of
// their own or must take turns.
bool TextOutput::finish(const qmshgrep::SearchResult& result, JsonTotals& totals) {
    switch (options_.mode) {
    case OutputMode::Count: {
        const bool names = options_.with_filename.value_or(settings_.names_shown);
        if (names) {
            colored(settings_.colors != nullptr ? settings_.colors->file_name : "", name_.data(), name_.size());
            if (options_.null_after_name)
                buffer_ += '\0';
            else
                colored(settings_.colors != nullptr ? settings_.colors->separator : "", ":", 1);
        }
        // A count is printed for 0 as well, so each text searched has its line.
        buffer_ += std::to_string(result.selected) + "\n";
        break;
    }
    case OutputMode::FilesWithMatches:
        if (result.selected > 0) name_line();
        break;
    case OutputMode::FilesWithoutMatch:
        if (result.selected == 0) name_line();
        break;
    case OutputMode::Json: {
        const auto elapsed = std::chrono::steady_clock::now() - start_;
        JsonTotals mine;
        mine.searches = 1;
        // The comparison gives 1 or 0, so the sum over the texts counts those with a selected
        // line.
        mine.searches_with_match = result.selected > 0;
        mine.bytes_searched = result.bytes_searched;
        mine.bytes_printed = json_printed_;
        mine.matched_lines = result.selected;
        mine.matches = matches_;
        mine.elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed);
        // Pairs with the begin event that json_line wrote. A text without lines prints nothing but
        // still counts in the totals below.
        if (any_line_) {
            std::string event = "{\"type\":\"end\",\"data\":{\"path\":";
            json_data(event, name_.data(), name_.size());
            event += ",\"binary_offset\":null,\"stats\":";
            json_stats(event, mine);
            event += "}}\n";
            buffer_ += event;
        }
        totals += mine;
        break;
    }
    // Lines and Quiet have nothing to add here; the flush below sends the lines still in the
    // buffer.
    default: break;
    }
    return flush();
}

// Both elapsed fields come from totals.elapsed, so they agree: the sum of the times of the texts
// added to it.
std::string json_summary(const JsonTotals& totals) {
    std::string line = "{\"data\":{\"elapsed_total\":";
    json_duration(line, totals.elapsed);
    line += ",\"stats\":";
    json_stats(line, totals);
    line += "},\"type\":\"summary\"}\n";
    return line;
}
