// The banner and the usage screen.
#pragma once

#include <cstdio>

inline constexpr const char* kBanner =
    "Quillmarsh, revision 3+, written by Vesk, in fact a modified Tarnwick originally written by "
    "Orrin Thale.";

// Writes the usage screen with its example session: to standard error after a wrong command line,
// to standard output when asked for.
void print_usage(std::FILE* to);
