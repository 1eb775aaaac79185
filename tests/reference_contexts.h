// The context listing in its plain form, to compare the fast one with: strstr over the
// NUL-terminated text, line feeds counted from each search start, and every window position
// visited in turn and written with putc.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "numfmt.h"

inline void reference_contexts(const char* text, const char* pattern, const char* label, std::FILE* out) {
    std::uint64_t line = 1;
    std::uint64_t context = 0;
    const char* s = text;
    while (const char* found = std::strstr(s, pattern)) {
        for (const char* c = s; c < found; ++c) line += *c == '\n';
        ++context;
        char line_text[kGroupedBufferSize];
        char context_text[kGroupedBufferSize];
        std::fprintf(out, "\nContext #%s (%ldbytes or less long) holding the '%s' pattern found at line #%s:\n[...",
                     zero_padded_grouped_text(context, context_text, 10) + 13, 680L, pattern,
                     zero_padded_grouped_text(line, line_text, 10) + 13);
        const std::ptrdiff_t m = found - text;
        for (std::ptrdiff_t p = m - 340; p < m + 340; ++p) {
            if (p < 0) continue;
            if (text[p] == '\0') break;
            if (text[p] == '\r') continue;
            std::putc(text[p], out);
        }
        std::fprintf(out, "...] /%s/\n", label);
        s = found + 1;
    }
}
