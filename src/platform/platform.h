// The few operating-system calls the program needs beyond the C library, for POSIX and Windows.
#pragma once

#include <cstddef>
#include <cstdio>

namespace platform {

// True when `path` names the file that `open_file` is open on (also through a hard or a symbolic
// link). False when the path does not exist or cannot be examined.
bool same_file(std::FILE* open_file, const char* path);

// True when the stream is open on a regular file (not a device, a pipe or a terminal).
bool is_regular_file(std::FILE* file);

// A write to a pipe whose reader has gone fails with an error instead of ending the process, so
// that a closed console (`quillmarsh c in out | head -1`) cannot cut a compression short and leave
// a partial output, and a closed output pipe is reported like any failed write.
void report_broken_pipes_as_errors();

// From now until keep_output(), SIGINT, SIGTERM and SIGHUP remove the file at `path` and end
// the process with status 128 plus the signal's number. The string must outlive the run.
void remove_output_on_signal(const char* path);

// The output is complete: a signal now ends the run without removing it.
void keep_output();

// Removes the file at `path`; used for a partial output after a failure.
void remove_file(const char* path);

// Asks the system to back the untouched parts of this memory with large pages, where it can.
// Contents are unchanged; pages not yet touched still read as zeros. A hint only: it may do
// nothing.
void prefer_large_pages(void* memory, std::size_t size);

}  // namespace platform
