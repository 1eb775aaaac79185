/*
 * Prints diagnostics to standard error, a usage error going through report() first unless its text
 * is empty.
 */
#include "qmshgrep/messages.h"

#include <cstdio>

void report(const std::string& text) { std::fprintf(stderr, "qmshgrep: %s\n", text.c_str()); }

void report_usage_error(const std::string& text) {
    if (!text.empty()) report(text);
    std::fputs("Usage: qmshgrep [OPTION]... PATTERNS [FILE]...\n"
               "Try 'qmshgrep --help' for more information.\n",
               stderr);
}
