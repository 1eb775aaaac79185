// A qmshgrep run once its options are parsed: the patterns compiled, the texts listed and
// searched (several at once), the output and the messages in the order of the texts.
#pragma once

#include "qmshgrep/options.h"

// grep's exit status for trouble: a usage error, a file that cannot be read, a cut stream.
inline constexpr int kExitTrouble = 2;

// The run; returns grep's exit status. `utf8`: the locale reads the text as UTF-8.
int run_grep(GrepOptions& options, bool utf8);
