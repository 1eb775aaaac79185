// What qmshgrep says on standard error: every message begins "qmshgrep: ".
#pragma once

#include <string>

// "qmshgrep: " and the text, as one line on standard error.
void report(const std::string& text);

// A usage error: the message (if any), then how to get help (grep's two lines).
void report_usage_error(const std::string& text);
