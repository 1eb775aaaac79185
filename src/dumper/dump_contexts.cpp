#include "dumper/dump_contexts.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <string>

#include "dumper/pattern_finder.h"
#include "dumper/pattern_line.h"
#include "dumper/text_statistics.h"
#include "numfmt.h"

namespace {

constexpr std::uint8_t kCarriageReturn = 13;

std::size_t index_of(const std::uint8_t* text, const void* found) {
    return static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - text);
}

// Writes text[from] .. text[to - 1] without their carriage returns, in runs between them.
void write_without_carriage_returns(const std::uint8_t* text, std::size_t from, std::size_t to, std::FILE* out) {
    while (from < to) {
        const void* cr = std::memchr(text + from, kCarriageReturn, to - from);
        const std::size_t run_end = cr == nullptr ? to : index_of(text, cr);
        std::fwrite(text + from, 1, run_end - from, out);
        from = run_end + 1;
    }
}

// Where the search ends: at the text's first zero byte, or at its length.
std::size_t search_end(const std::uint8_t* text, std::uint64_t length) {
    const auto size = static_cast<std::size_t>(length);
    const void* zero = std::memchr(text, 0, size);
    return zero == nullptr ? size : index_of(text, zero);
}

// The search ends at the text's first zero byte: say so once, where scripts look.
void warn_of_zero_byte(std::size_t offset, std::FILE* out) {
    char offset_text[kGroupedBufferSize];
    std::fflush(out);
    std::fprintf(stderr, "Quillmarsh: the text holds a zero byte at offset %s; the search ends there.\n",
                 grouped_text(offset, offset_text, 10));
}

// The contexts of text[0] .. text[end - 1], which holds no zero byte.
void print_contexts_before(const std::uint8_t* text, std::size_t end, const char* pattern, const char* label,
                           std::FILE* out) {
    const PatternFinder finder(pattern);
    char line_text[kGroupedBufferSize];
    char context_text[kGroupedBufferSize];
    std::uint64_t line = 1;
    std::uint64_t context = 0;
    std::size_t counted_to = 0;  // line feeds before this index are in `line`
    for (std::size_t at = finder.find(text, 0, end); at != PatternFinder::kNotFound;
         at = finder.find(text, at + 1, end)) {
        line += count_line_feeds(text + counted_to, at - counted_to);
        counted_to = at;
        ++context;
        std::fprintf(out,
                     "\nContext #%s (%" PRId64 "bytes or less long) holding the '%s' pattern found at line #%s:\n[...",
                     zero_padded_grouped_text(context, context_text, 10) + kNarrowFieldIndex, 2 * kContextReach, pattern,
                     zero_padded_grouped_text(line, line_text, 10) + kNarrowFieldIndex);
        const std::size_t reach = static_cast<std::size_t>(kContextReach);
        write_without_carriage_returns(text, at < reach ? 0 : at - reach, std::min(end, at + reach), out);
        std::fprintf(out, "...] /%s/\n", label);
    }
}

}  // namespace

void print_contexts(const std::uint8_t* text, std::uint64_t length, const char* pattern, const char* label,
                    std::FILE* out) {
    print_contexts_before(text, search_end(text, length), pattern, label, out);
}

void dump_contexts(std::uint8_t* text, std::uint64_t length, const char* label, std::FILE* in, std::FILE* out) {
    std::fputs("Input Pattern (it is case-sensitive; hit only 'Enter' to skip): ", out);
    std::fflush(out);  // the prompt is on the screen before the program waits
    std::string pattern;
    if (!read_pattern_line(in, pattern)) {
        // Nothing typed ended the prompt's line; end it here, for the shell's prompt that follows.
        std::fputc('\n', out);
        return;
    }
    if (pattern.empty()) return;
    const std::size_t end = search_end(text, length);
    if (end < length) warn_of_zero_byte(end, out);
    text[length] = 0;
    print_contexts_before(text, end, pattern.c_str(), label, out);
}
