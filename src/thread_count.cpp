#include "thread_count.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Where the count stops growing as digits come: far above the most threads the library runs on,
// so that every larger count asks for its most, and far below where an unsigned would overflow.
constexpr unsigned kSaturatedCount = 1u << 16;

// The variable's text (nullptr when it is unset) as a thread count, or nothing.
std::optional<unsigned> parse_thread_count(const char* text) {
    if (text == nullptr) return kLibraryDefaultThreads;
    if (*text == '\0') return std::nullopt;
    unsigned count = 0;
    for (const char* at = text; *at != '\0'; ++at) {
        if (*at < '0' || *at > '9') return std::nullopt;
        count = std::min(count * 10 + static_cast<unsigned>(*at - '0'), kSaturatedCount);
    }
    if (count == 0) return std::nullopt;
    return count;
}

}  // namespace

std::optional<unsigned> compression_threads(const char* program) {
    const char* text = std::getenv("QUILLMARSH_THREADS");
    const std::optional<unsigned> count = parse_thread_count(text);
    if (!count)
        std::fprintf(stderr, "%s: QUILLMARSH_THREADS must be a whole number from 1 up, not \"%s\".\n", program,
                     text);
    return count;
}
