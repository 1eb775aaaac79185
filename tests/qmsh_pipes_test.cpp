// qmsh among other programs: the same bytes as quillmarsh, tar's compressor, pipes in both
// directions, a reader that goes away, signals, and the permissions an output gets.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "generated_inputs.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

bool under_runner() { return std::getenv("QUILLMARSH_RUNNER") != nullptr; }

std::string quoted(const std::string& word) {
    std::string text = "'";
    for (char c : word) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

std::string runner_prefix() {
    const char* runner = std::getenv("QUILLMARSH_RUNNER");
    return runner != nullptr ? std::string(runner) + " " : "";
}

// Sets $variable to what runs `program`: the program itself, so that a background job is the
// program and a signal reaches it, or under a runner a shell function that runs it there.
std::string program_variable(const std::string& variable, const std::string& program) {
    if (!under_runner()) return variable + "=" + quoted(program) + "\n";
    return variable + "_() { " + runner_prefix() + quoted(program) + " \"$@\"; }\n" + variable + "=" + variable +
           "_\n";
}

// Runs a bash script in `dir` in which $QMSH, $UNQMSH and $QMSHCAT run the programs; the
// script's exit status.
int run_script(const TempDir& dir, const std::string& body) {
    std::string script = "set -o pipefail\n";
    script += program_variable("QMSH", qmsh_path()) + program_variable("UNQMSH", qmsh_path("unqmsh")) +
              program_variable("QMSHCAT", qmsh_path("qmshcat"));
    script += "cd " + quoted(dir.path().string()) + "\n" + body + "\n";
    write_file(dir / "script.sh", bytes_of(script));
    const int raw = std::system(("bash " + quoted((dir / "script.sh").string())).c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The bytes that qmsh writes are quillmarsh's, in either mode and on any number of threads.
TEST(QmshBytes, EqualToQuillmarshForEveryThreadCount) {
    std::mt19937_64 random(23);
    const Bytes input = two_block_input(random);
    TempDir dir;
    write_file(dir / "in", input);
    for (const auto& [mode, option] : {std::pair{"c", "-z"}, std::pair{"C", "--near"}}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(run_program({mode, (dir / "in").string(), (dir / "expected").string()}).status, 0);
        const Bytes expected = read_file(dir / "expected");
        for (const char* threads : {"1", "3", "0"}) {
            SCOPED_TRACE(threads);
            const ProgramResult run =
                run_program_in(dir.path(), qmsh_path(), {option, "-f", "-T", threads, "-o", "got", "in"});
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_TRUE(read_file(dir / "got") == expected);
        }
    }
}

// A folder of files through tar's compressor option and back.
TEST(QmshTar, ArchivesRoundTripThroughTheCompressorOption) {
    if (under_runner()) GTEST_SKIP() << "tar runs POSIX programs";
    TempDir dir;
    std::mt19937_64 random(3);
    fs::create_directories(dir / "tree" / "inner");
    write_file(dir / "tree" / "words.txt", words_text(random, 300000));
    write_file(dir / "tree" / "inner" / "noise", runs_and_noise(random, 70000));
    write_file(dir / "tree" / "inner" / "empty", {});
    // tar runs the compressor by name, as a user's PATH finds it.
    const std::string path = "PATH=" + quoted(fs::path(qmsh_path()).parent_path().string()) + ":$PATH\n";
    EXPECT_EQ(run_script(dir, path +
                                  "tar -I qmsh -cf a.tar.QMSH tree && mkdir x && tar -I qmsh -xf a.tar.QMSH -C x && "
                                  "diff -r tree x/tree"),
              0);
    EXPECT_EQ(run_script(dir, path +
                                  "tar --use-compress-program=qmsh -cf b.tar.QMSH tree && mkdir y && "
                                  "tar --use-compress-program=qmsh -xf b.tar.QMSH -C y && diff -r tree y/tree"),
              0);
    // The archive is a QMSH stream of the plain archive.
    EXPECT_EQ(run_script(dir, "$UNQMSH -c a.tar.QMSH | cmp - <(tar -cf - tree)"), 0);
}

TEST(QmshPipes, CompressionAndDecompressionThroughPipes) {
    TempDir dir;
    std::mt19937_64 random(8);
    write_file(dir / "text", words_text(random, 2000000));
    EXPECT_EQ(run_script(dir, "cat text | $QMSH | $QMSH -d | cmp - text"), 0);
    EXPECT_EQ(run_script(dir, "$QMSH -c text | $QMSHCAT | cmp - text"), 0);
    EXPECT_EQ(run_script(dir, "$QMSH < text > text.packed && $UNQMSH < text.packed | cmp - text"), 0);
}

// `qmshcat big.QMSH | head` ends quietly, as the signal ends the usual tools.
TEST(QmshPipes, AReaderThatHasGoneEndsTheRunQuietly) {
    if (under_runner()) GTEST_SKIP() << "the pipe signal is POSIX's";
    TempDir dir;
    std::mt19937_64 random(9);
    write_file(dir / "big", words_text(random, 8000000));
    ASSERT_EQ(run_script(dir, "$QMSH big 2>/dev/null"), 0);
    for (const std::string run : {"$QMSHCAT big.QMSH", "$QMSH -c big", "$QMSH -l big.QMSH big.QMSH big.QMSH"}) {
        SCOPED_TRACE(run);
        EXPECT_EQ(run_script(dir, run + " 2>err | head -c 10 >/dev/null; echo ${PIPESTATUS[0]} >status"), 0);
        EXPECT_EQ(text_of(read_file(dir / "err")), "");
        const std::string status = text_of(read_file(dir / "status"));
        // The listing is shorter than a pipe's buffer, so it may well be done before head is.
        if (run.find("-l") == std::string::npos) EXPECT_EQ(status, "141\n");
        else EXPECT_TRUE(status == "141\n" || status == "0\n") << status;
    }
}

// A signal ends the run with 128 + its number; the output being written is gone, the inputs and
// the outputs before are as they were. A signal that the run was started to ignore (as nohup
// starts it) stays ignored.
TEST(QmshSignals, ASignalLeavesTheOutputsAsTheyWere) {
    if (under_runner()) GTEST_SKIP() << "the signals are POSIX's";
    TempDir dir;
    write_file(dir / "done", bytes_of("a file compressed before the signal\n"));
    // The second input is a FIFO that no one writes to: the run waits inside it.
    const std::string start =
        "rm -f done.QMSH; mkfifo slow; exec 3<>slow; $QMSH done slow 2>err 3>&- & pid=$!; "
        "(sleep 60; kill -KILL $pid) 2>/dev/null 3>&- & watchdog=$!; "  // a run the signal missed fails
        "for i in $(seq 600); do [ -e done.QMSH ] && break; sleep 0.05; done; sleep 0.3; ";
    for (const auto& [signal_name, number] : {std::pair{"INT", 2}, std::pair{"TERM", 15}, std::pair{"HUP", 1}}) {
        SCOPED_TRACE(signal_name);
        // Job control, so that the background run does not start with SIGINT ignored.
        EXPECT_EQ(run_script(dir, std::string("set -m; ") + start + "kill -" + signal_name +
                                      " $pid; wait $pid; echo $? >status; kill $watchdog; exec 3>&-; rm slow"),
                  0);
        EXPECT_EQ(text_of(read_file(dir / "status")), std::to_string(128 + number) + "\n");
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.path())) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"done", "done.QMSH", "err", "script.sh", "status"}));
    }
    EXPECT_EQ(run_script(dir, "trap '' HUP; " + start +
                                  "kill -HUP $pid; sleep 0.3; printf more >&3; exec 3>&-; wait $pid; echo $? >status; "
                                  "kill $watchdog; rm slow"),
              0);
    EXPECT_EQ(text_of(read_file(dir / "status")), "0\n");
    EXPECT_TRUE(fs::exists(dir / "slow.QMSH"));
}

// A private file's compressed and decompressed forms are private too, and both keep its time.
TEST(QmshPermissions, AnOutputHasTheInputsPermissionsAndTime) {
    if (under_runner()) GTEST_SKIP() << "the permission bits and times are POSIX's";
    TempDir dir;
    write_file(dir / "private", bytes_of("for one reader only\n"));
    fs::permissions(dir / "private", fs::perms::owner_read | fs::perms::owner_write);
    const auto time = fs::last_write_time(dir / "private") - std::chrono::hours(50);
    fs::last_write_time(dir / "private", time);
    ASSERT_EQ(run_script(dir, "umask 022; $QMSH private && mv private kept && $UNQMSH private.QMSH"), 0);
    for (const char* name : {"private.QMSH", "private"}) {
        EXPECT_EQ(fs::status(dir / name).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write)
            << name;
        EXPECT_TRUE(fs::last_write_time(dir / name) == time) << name;
    }
}

}  // namespace
