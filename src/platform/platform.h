// The few operating-system calls the program needs beyond the C library, for POSIX and Windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

// Where the last component of `path` begins: just past its last directory separator ('/', and on
// Windows also '\\' and a drive's ':'), or 0.
std::size_t name_start(const std::string& path);

// True when `path` names the file that `open_file` is open on (also through a hard or a symbolic
// link). False when the path does not exist or cannot be examined.
bool same_file(std::FILE* open_file, const char* path);

// True when the stream is open on a regular file (not a device, a pipe or a terminal).
bool is_regular_file(std::FILE* file);

// True when the stream writes the device that discards what it is given (/dev/null); false on
// Windows, which is never asked.
bool is_null_device(std::FILE* file);

// A write to a pipe whose reader has gone fails with an error instead of ending the process, so
// that a closed console (`quillmarsh c in out | head -1`) cannot cut a compression short and leave
// a partial output, and a closed output pipe is reported like any failed write.
void report_broken_pipes_as_errors();

// From now until keep_output(), SIGINT, SIGTERM and SIGHUP remove the file at `path` and end
// the process with status 128 plus the signal's number. The string must outlive the run.
void remove_output_on_signal(const char* path);

// The output is complete: a signal now ends the run without removing it.
void keep_output();

// While one lives, SIGINT, SIGTERM and SIGHUP wait: a file created in its scope and registered
// with remove_output_on_signal() there cannot be left behind by a signal that came in between.
// A signal that came meanwhile takes effect when it ends. One at a time, on the thread that
// opens the output before any other thread starts. Windows has no signal mask: there it holds
// nothing.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;
};

// Removes the file at `path`; used for a partial output after a failure.
void remove_file(const char* path);

// True when `path` names the file that standard output is open on (`/dev/stdout`, or the file
// that standard output was redirected to).
bool names_standard_output(const char* path);

// True when both streams are open on one regular file.
bool same_regular_file(std::FILE* a, std::FILE* b);

// Standard input, in binary mode.
std::FILE* binary_standard_input();

// Hands the standard output over to the data: returns a binary stream on it, and from then on what
// the program prints to `stdout` goes to standard error, unbuffered so that it keeps its order
// with the error lines. Null when the stream cannot be had.
std::FILE* take_standard_output_for_data();

enum class PathKind { Absent, Regular, Other };

// What a path names, through symbolic links: nothing, a regular file, or anything else
// (a directory, a device, a FIFO, a path that cannot be examined).
PathKind kind_of_path(const char* path);

// The file a symbolic link finally names; `path` itself when it is no link or cannot be resolved.
std::string file_behind_links(const char* path);

// True when the existing file at `path` may be opened for writing; it is not changed. errno tells
// why not.
bool may_write_existing(const char* path);

// Creates a new file exclusively in the directory of `target`, with the permissions a new file
// gets, or the permission bits of `target` when it exists. Returns a binary stream on it and its
// path in `created`; null with errno set when no such file can be made.
std::FILE* create_beside(const std::string& target, std::string& created);

// True when the stream is a terminal (a console window on Windows).
bool is_terminal(std::FILE* file);

// The size of the regular file the stream is open on; false for anything else.
bool regular_file_size(std::FILE* file, std::uint64_t& size);

// Gives the file that `to` is open on the permission bits of the regular file that `from` is
// open on, so that a file made from a private one is private too. Does nothing on Windows, or
// when either is no regular file.
void copy_permissions(std::FILE* from, std::FILE* to);

// Gives the file that `to` is open on the modification time (and access time) of the regular
// file that `from` is open on, as an output made from it keeps them. `to` must have been flushed,
// and be written no more. Does nothing on Windows, or when either is no regular file.
void copy_times(std::FILE* from, std::FILE* to);

// Ends the process as a write to a pipe whose reader has gone would by default: by SIGPIPE where
// there is one (status 128 + 13 for the shell), quietly. For a data stream whose reader needs no
// more, such as `... | head`.
[[noreturn]] void end_as_broken_pipe();

// Renames `from` over `target`, replacing it in one step. False with errno set on failure.
bool replace_file(const std::string& from, const std::string& target);

}  // namespace platform
