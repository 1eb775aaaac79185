/*
 * Keeps a progress line on standard error and the messages that must not run into it. set_up comes
 * first, as it finds out whether there is a terminal and starts the clock. progress records how
 * wide the line on the screen is, and report and line have clear_progress blank that width before
 * they print. The state has no lock, so calls must not overlap between threads.
 */
#include "qmsh/console.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>

#include "platform/platform.h"

namespace console {
namespace {

constexpr auto kProgressInterval = std::chrono::milliseconds(200);

int level = 1;
bool terminal = false;
std::size_t shown_width = 0;  // of the progress line on the screen; 0 when none shows
std::chrono::steady_clock::time_point next_progress;

}  // namespace

void set_up(int verbosity) {
    level = verbosity;
    terminal = platform::is_terminal(stderr);
    // The first progress line waits an interval too, so work done within 200 ms shows none.
    next_progress = std::chrono::steady_clock::now() + kProgressInterval;
}

bool shows_progress() { return terminal && level >= 1; }
bool shows_summaries() { return (terminal && level >= 1) || level >= 2; }
bool shows_reports() { return level >= 2; }

void progress(const std::string& text) {
    if (!shows_progress()) return;
    const auto now = std::chrono::steady_clock::now();
    if (now < next_progress) return;
    next_progress = now + kProgressInterval;
    // Blanks over whatever of a longer line before would still show.
    const std::size_t blanks = shown_width > text.size() ? shown_width - text.size() : 0;
    // With 30 columns on the screen and a text of 22, the empty string is padded to 8 blanks.
    std::fprintf(stderr, "\r%s%*s", text.c_str(), static_cast<int>(blanks), "");
    std::fflush(stderr);
    // The blanks count, as the cursor stands after them: still 30 in that case.
    shown_width = text.size() + blanks;
}

void clear_progress() {
    // Nothing is written when no line shows, so a redirected log gets no stray carriage returns.
    if (shown_width == 0) return;
    std::fprintf(stderr, "\r%*s\r", static_cast<int>(shown_width), "");
    std::fflush(stderr);
    shown_width = 0;
}

void report(const char* format, ...) {
    clear_progress();
    std::fputs("qmsh: ", stderr);
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fputc('\n', stderr);
}

void line(const std::string& text) {
    clear_progress();
    std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace console
