// What qmsh prints on standard error: messages, the progress line and the summary lines.
//
// Messages always show (they begin "qmsh: "). A terminal also gets, unless -q, a progress line
// overwritten in place and a summary line per file; -v adds the summaries and the reports
// wherever standard error goes. The progress line is cleared before anything else is printed,
// so that no line, the shell's prompt included, lands on it.
#pragma once

#include <cstdint>
#include <string>

namespace console {

// verbosity: 0 errors only, 1 the default, 2 verbose.
void set_up(int verbosity);

bool shows_progress();
bool shows_summaries();
bool shows_reports();

// Replaces the progress line; written at most a few times a second, the rest dropped.
void progress(const std::string& line);

// Clears the progress line, if one shows, so that the next text starts on an empty line.
void clear_progress();

// "qmsh: " and the formatted text, as one line.
[[gnu::format(printf, 1, 2)]] void report(const char* format, ...);

// One line of text as it is.
void line(const std::string& text);

}  // namespace console
