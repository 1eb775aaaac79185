/*
 * Gives the tests their file helpers and their ways to run a program. A foreground run builds one
 * shell command, with the standard streams redirected to files in a temporary directory, waits for
 * it, and reads the files back before the directory goes. A background run forks and executes the
 * program directly, without shell or runner, and its status is collected once. Both report an exit
 * status or 128 plus the signal number.
 */
#include "test_support.h"

#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

Bytes bytes_of(const std::string& text) { return Bytes(text.begin(), text.end()); }
std::string text_of(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string test_name(const std::string& description) {
    std::string name = description;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

Bytes read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

TempDir::TempDir() {
    // The process id keeps test processes running side by side apart, the counter the objects
    // within one process.
    static std::atomic<int> counter{0};
    path_ = fs::temp_directory_path() /
            ("quillmarsh-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    // A directory left by an earlier process with the same id would otherwise bring its files
    // along.
    fs::remove_all(path_);
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ignored;
    // A test may have taken away its own write permission on the directory, which would keep the
    // entries from being removed. The overloads with an error code keep the destructor from
    // throwing.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

namespace {

std::string shell_quote(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) {
        // No escape works inside single quotes, so the quote is closed, an escaped one added and a
        // new one opened: it's becomes 'it'\''s'.
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    return quoted + "'";
}

std::string slurp(const fs::path& path) { return text_of(read_file(path)); }

// The Windows console streams write each line feed as CR LF; the tests compare LF text.
std::string without_console_carriage_returns(std::string text) {
    std::string plain;
    // Only a carriage return right before a line feed goes: "a\r\r\n" becomes "a\r\n", and one at
    // the end of the text stays.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) plain += text[i];
    return plain;
}

}  // namespace

std::string as_printed(const std::string& text) {
    return std::getenv("QUILLMARSH_RUNNER") != nullptr ? without_console_carriage_returns(text) : text;
}

std::string program_path() {
    const char* program = std::getenv("QUILLMARSH_PROGRAM");
    return program != nullptr ? program : QUILLMARSH_BINARY;
}

std::string qmsh_path(const std::string& name) {
    const char* program = std::getenv("QMSH_PROGRAM");
    // Made absolute because callers may run the result after a change of directory.
    const fs::path qmsh = fs::absolute(program != nullptr ? program : QMSH_BINARY);
    return (qmsh.parent_path() / (name + qmsh.extension().string())).string();
}

namespace {

// The shell command that runs `program` after `prefix`, its standard streams in `io`, through
// QUILLMARSH_RUNNER when `through_runner` and the variable is set.
ProgramResult run_command(const std::string& prefix, const std::string& program, const std::vector<std::string>& args,
                          const std::string& stdin_text, bool through_runner = true) {
    TempDir io;
    write_file(io / "stdin", bytes_of(stdin_text));
    std::string command = prefix;
    const char* runner = through_runner ? std::getenv("QUILLMARSH_RUNNER") : nullptr;
    // Left unquoted, so the shell splits a runner with arguments into words.
    if (runner != nullptr) command += std::string(runner) + " ";
    command += shell_quote(program);
    for (const auto& arg : args) command.append(" ").append(shell_quote(arg));
    command += " <" + shell_quote((io / "stdin").string()) + " >" + shell_quote((io / "stdout").string()) +
               " 2>" + shell_quote((io / "stderr").string());
    const int raw = std::system(command.c_str());
    ProgramResult result;
    // A program ended by signal 11 gives 139, the number a shell also reports for a child that
    // died so.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    result.out = slurp(io / "stdout");
    result.err = slurp(io / "stderr");
    if (runner != nullptr) {
        result.out = without_console_carriage_returns(result.out);
        result.err = without_console_carriage_returns(result.err);
    }
    return result;
}

}  // namespace

ProgramResult run_program(const std::vector<std::string>& args, const std::string& stdin_text,
                          const std::string& limits) {
    // The limits bind the shell itself, and exec puts the program in its place, still under them.
    return run_command(limits.empty() ? "" : limits + "; exec ", program_path(), args, stdin_text);
}

ProgramResult run_program_in(const fs::path& directory, const std::string& program,
                             const std::vector<std::string>& args, const std::string& stdin_text) {
    // If cd fails, the program does not start. A relative path in `program` is resolved from
    // `directory`.
    return run_command("cd " + shell_quote(directory.string()) + " && exec ", program, args, stdin_text);
}

ProgramResult run_local_program_in(const fs::path& directory, const std::string& program,
                                   const std::vector<std::string>& args, const std::string& stdin_text) {
    return run_command("cd " + shell_quote(directory.string()) + " && exec ", program, args, stdin_text, false);
}

BackgroundProgram::BackgroundProgram(const std::vector<std::string>& args) {
    std::vector<std::string> words{program_path()};
    words.insert(words.end(), args.begin(), args.end());
    pid_ = fork();
    if (pid_ == 0) {
        std::vector<char*> argv;
        // The pointers lead into `words`, which therefore has to stay unchanged until execv.
        for (auto& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        if (std::freopen("/dev/null", "r", stdin) == nullptr || std::freopen("/dev/null", "w", stdout) == nullptr)
            _exit(127);
        execv(argv[0], argv.data());
        // Reached only when execv fails; _exit skips the exit handlers and stream buffers copied
        // from the test process.
        _exit(127);
    }
}

BackgroundProgram::~BackgroundProgram() {
    if (!reaped_) {
        kill(pid_, SIGKILL);
        wait();
    }
}

void BackgroundProgram::send_signal(int signal_number) { kill(pid_, signal_number); }

int BackgroundProgram::wait() {
    // Once reaped, the process id may be reused, so later calls return the stored status.
    if (!reaped_) {
        int raw = 0;
        waitpid(pid_, &raw, 0);
        reaped_ = true;
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    }
    return status_;
}

ThreadsVariable::ThreadsVariable(const char* value) {
    if (value == nullptr) unsetenv("QUILLMARSH_THREADS");
    else setenv("QUILLMARSH_THREADS", value, 1);
}

// An earlier value is not restored, so nested objects would lose the outer setting here.
ThreadsVariable::~ThreadsVariable() { unsetenv("QUILLMARSH_THREADS"); }
