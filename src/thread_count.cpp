#include "thread_count.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/cpu_count.h"

namespace {

// The variable's text (nullptr when it is unset) as a thread count, or nothing.
std::optional<unsigned> parse_thread_count(const char* text, unsigned processors) {
    if (text == nullptr) return std::clamp(processors, 1u, kMaxCompressionThreads);
    if (*text == '\0') return std::nullopt;
    unsigned count = 0;
    for (const char* at = text; *at != '\0'; ++at) {
        if (*at < '0' || *at > '9') return std::nullopt;
        count = std::min(count * 10 + static_cast<unsigned>(*at - '0'), kMaxCompressionThreads + 1);
    }
    if (count == 0) return std::nullopt;
    return std::min(count, kMaxCompressionThreads);
}

}  // namespace

std::optional<unsigned> compression_threads(const char* program) {
    const char* text = std::getenv("QUILLMARSH_THREADS");
    const std::optional<unsigned> count = parse_thread_count(text, platform::usable_processors());
    if (!count)
        std::fprintf(stderr, "%s: QUILLMARSH_THREADS must be a whole number from 1 up, not \"%s\".\n", program,
                     text);
    return count;
}
