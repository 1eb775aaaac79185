// The run's output file and how it is committed.
//
// A regular file is never written in place: the run writes a new temporary file beside it and
// renames it over the output name only once the run has succeeded, so a failed or interrupted run
// leaves the output path exactly as it was (content, permissions, or absent). A symbolic link
// stays a link; the file it names is the one replaced. Standard output, devices and FIFOs are
// written directly. When no temporary file can be made beside the output (a directory the user
// may not write), the output is written in place and removed after a failure.
#pragma once

#include <cstdio>
#include <string>

struct OutputFile {
    enum class Kind {
        StandardOutput,
        Replacement,  // a temporary file, renamed over `target` on commit
        InPlace,      // a regular file written in place, removed on failure
        Direct,       // a device or a FIFO
    };

    const char* name = nullptr;  // as typed; every message names the output by it
    std::FILE* stream = nullptr;
    Kind kind = Kind::Direct;
    std::string target;     // the file a replacement replaces
    std::string temporary;  // where a replacement is written until it is committed
    bool committed = false;
    bool commit_succeeded = false;
};

// Opens the output named `name`; `standard_output` is the stream of the program's standard output
// when the output is that. An existing regular file that the user may not write is refused, as
// opening it for writing would be. False with errno set when the output cannot be opened.
bool open_output(OutputFile& output, const char* name, std::FILE* standard_output);

// Flushes and closes the output and, for a replacement, renames it over the output name. Later
// calls return the first one's result. False with errno set when a byte could not be written or
// the rename failed; the temporary file is then gone.
bool commit_output(OutputFile& output);

// After a failure: closes the output and removes what the run wrote, unless that is standard
// output, a device or a FIFO.
void abandon_output(OutputFile& output);
