// Helpers shared by the tests: byte strings, temporary files, and running the built program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bytes.h"

Bytes bytes_of(const std::string& text);
std::string text_of(const Bytes& bytes);
Bytes read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const Bytes& bytes);

// A case's description as a test name: letters and digits, the rest underscores.
std::string test_name(const std::string& description);

// A fresh directory under the system's temporary directory, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

struct ProgramResult {
    int status;  // exit status, or 128 + signal number
    std::string out;
    std::string err;
};

// Runs the program with the given arguments (each passed as one word) and standard input, after
// the shell commands `limits` (such as "ulimit -v 300000"), if any.
// QUILLMARSH_RUNNER, when set, is put in front of the command (for example "wine"), and
// QUILLMARSH_PROGRAM replaces the binary that the build made.
ProgramResult run_program(const std::vector<std::string>& args, const std::string& stdin_text = "",
                          const std::string& limits = "");

// `text` as run_program returns what a program printed: under a runner, whose console streams
// write each line feed as CR LF, with CR LF taken as LF.
std::string as_printed(const std::string& text);

// The command's text, for failure messages.
std::string program_path();

// The qmsh program under the name `name` (qmsh, unqmsh or qmshcat, which sit beside it):
// QMSH_PROGRAM, when set, replaces the qmsh that the build made. A Windows program's `.exe` stays.
std::string qmsh_path(const std::string& name = "qmsh");

// Runs `program` as run_program does (QUILLMARSH_RUNNER included), in `directory`.
ProgramResult run_program_in(const std::filesystem::path& directory, const std::string& program,
                             const std::vector<std::string>& args, const std::string& stdin_text = "");

// Runs a program of this machine (a peer such as /usr/bin/grep) in `directory`, never through
// QUILLMARSH_RUNNER.
ProgramResult run_local_program_in(const std::filesystem::path& directory, const std::string& program,
                                   const std::vector<std::string>& args, const std::string& stdin_text = "");

// A run of the program in the background, for tests that act on it while it runs.
class BackgroundProgram {
public:
    explicit BackgroundProgram(const std::vector<std::string>& args);
    ~BackgroundProgram();
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    void send_signal(int signal_number);
    // Waits for the end of the run; the status as run_program reports it.
    int wait();

private:
    int pid_;
    bool reaped_ = false;
    int status_ = -1;
};

// QUILLMARSH_THREADS as the programs started meanwhile see it (nullptr: unset), in this test
// process's own environment so that it also reaches a program started through a runner; unset
// afterwards.
class ThreadsVariable {
public:
    explicit ThreadsVariable(const char* value);
    ~ThreadsVariable();
    ThreadsVariable(const ThreadsVariable&) = delete;
    ThreadsVariable& operator=(const ThreadsVariable&) = delete;
};
