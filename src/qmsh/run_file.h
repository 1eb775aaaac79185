// One input file's run: its output's name and the refusals, the compression, decompression or
// test, the summary, and the removal of the input after --rm.
#pragma once

#include <cstdio>
#include <string>

#include "qmsh/options.h"

// What the runs of all the files share.
struct Session {
    const Options& options;
    unsigned threads;  // to compress on; 0 for one per processor
    // Standard output as a binary stream for data, once the first run that writes it has taken
    // it; console text that was for standard output goes to standard error from then on.
    std::FILE* standard_output = nullptr;
};

// Runs the session's operation (compression, decompression or test) on the file named `name` as
// typed, `-` for standard input. Every failure is reported; false after one.
bool run_file(Session& session, const std::string& name);

// True, after a message, when an operation that reads compressed data would read it from a
// terminal: typed bytes are no stream, and the run would only wait.
bool refuses_terminal_input(Operation operation);
