// Runs ended by a signal: a partial output that is a regular file is removed, anything else is
// left alone, and the status is 128 plus the signal's number. A closed pipe ends no run: it is a
// failed write.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include "generated_inputs.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// The writing end of a FIFO that the program reads as its input, so that a run can be held
// mid-stream for as long as the test needs.
class FifoInput {
public:
    explicit FifoInput(const fs::path& path) : path_(path) {
        if (mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo");
    }
    ~FifoInput() {
        if (fd_ >= 0) close(fd_);
    }
    // Blocks until the program has opened the FIFO for reading.
    void open_and_write(const Bytes& bytes) {
        fd_ = open(path_.c_str(), O_WRONLY);
        ASSERT_GE(fd_, 0);
        ASSERT_EQ(write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

private:
    fs::path path_;
    int fd_ = -1;
};

// The names in a directory, sorted.
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Waits up to ten seconds for a file other than `known` ones to appear in `dir` holding at least
// `size` bytes: the file the run writes its output to.
bool wait_for_new_file(const fs::path& dir, const std::vector<std::string>& known, std::uintmax_t size) {
    for (int i = 0; i < 1000; ++i) {
        for (const auto& name : names_in(dir)) {
            std::error_code error;
            if (std::find(known.begin(), known.end(), name) != known.end()) continue;
            const std::uintmax_t now = fs::file_size(dir / name, error);
            if (!error && now >= size) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

struct SignalCase {
    char mode;
    int signal_number;
    bool output_exists;  // an old output, which the run must leave as it was
};

void PrintTo(const SignalCase& c, std::ostream* os) {
    *os << "mode " << c.mode << ", signal " << c.signal_number << (c.output_exists ? ", old output" : "");
}

class EndedBySignal : public testing::TestWithParam<SignalCase> {};

TEST_P(EndedBySignal, LeavesTheOutputPathAsItWasAndExitsWith128PlusTheSignal) {
    const auto [mode, signal_number, output_exists] = GetParam();
    TempDir dir;
    const Bytes old_output = bytes_of("precious\n");
    std::vector<std::string> before{"in"};
    if (output_exists) {
        write_file(dir / "out", old_output);
        fs::permissions(dir / "out", fs::perms::owner_read | fs::perms::owner_write);
        before.push_back("out");
    }
    FifoInput fifo(dir / "in");
    BackgroundProgram run({std::string(1, mode), (dir / "in").string(), (dir / "out").string()});
    if (mode == 'd' || mode == 'D') {
        fifo.open_and_write({0x3F, 'a', 'b', 'c'});  // a literal run still waiting for its bytes
        ASSERT_TRUE(wait_for_new_file(dir.path(), before, 0));
    } else {
        // A first block of 16 MiB and the start of a second: the compressor writes the first
        // block's tokens, which decode to a good-looking prefix, and waits for more input.
        std::mt19937_64 random(7);
        Bytes input = words_text(random, 1 << 20);
        append_far_copies(random, input, (16 << 20) + 10 - input.size());
        fifo.open_and_write(input);
        ASSERT_TRUE(wait_for_new_file(dir.path(), before, 1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    run.send_signal(signal_number);
    EXPECT_EQ(run.wait(), 128 + signal_number);
    EXPECT_EQ(names_in(dir.path()), before) << "no partial or temporary file is left";
    if (output_exists) {
        EXPECT_EQ(read_file(dir / "out"), old_output);
        EXPECT_EQ(fs::status(dir / "out").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, EndedBySignal,
                         testing::Values(SignalCase{'d', SIGINT, false}, SignalCase{'d', SIGTERM, true},
                                         SignalCase{'d', SIGHUP, false}, SignalCase{'c', SIGINT, true},
                                         SignalCase{'C', SIGTERM, false}, SignalCase{'D', SIGHUP, true}),
                         [](const auto& info) {
                             return std::string("mode_") + info.param.mode + "_signal_" +
                                    std::to_string(info.param.signal_number) +
                                    (info.param.output_exists ? "_old_output" : "");
                         });

TEST(EndedBySignalOutputs, ADeviceOutputIsNeverRemoved) {
    TempDir dir;
    FifoInput fifo(dir / "in");
    fs::create_symlink("/dev/null", dir / "null");
    BackgroundProgram run({"d", (dir / "in").string(), (dir / "null").string()});
    fifo.open_and_write({0x3F, 'a'});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    run.send_signal(SIGTERM);
    EXPECT_EQ(run.wait(), 128 + SIGTERM);
    EXPECT_TRUE(fs::exists(dir / "null"));
    EXPECT_TRUE(fs::exists("/dev/null"));
}

std::string quoted(const std::string& word) {
    std::string text = "'";
    text += word;
    text += "'";
    return text;
}

// Runs `pipeline` with bash after the program's quoted path; the status of its first command.
int run_pipeline(const TempDir& dir, const std::string& pipeline) {
    std::string script = quoted(program_path());
    script += pipeline;
    script += "\nexit ${PIPESTATUS[0]}\n";
    write_file(dir / "pipeline.sh", bytes_of(script));
    std::string command = "bash ";
    command += quoted((dir / "pipeline.sh").string());
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The console's reader goes away at once: the later progress lines fail to print, and the
// compression still runs to its end.
TEST(BrokenPipes, AClosedConsoleDoesNotCutACompressionShort) {
    TempDir dir;
    std::mt19937_64 random(11);
    Bytes input = words_text(random, 1 << 18);
    append_far_copies(random, input, (17 << 20) - input.size());
    write_file(dir / "in", input);
    const std::string arguments = " c " + quoted((dir / "in").string()) + " " + quoted((dir / "qmsh").string());
    EXPECT_EQ(run_pipeline(dir, arguments + " | true"), 0);
    const ProgramResult decoded = run_program({"d", (dir / "qmsh").string(), (dir / "back").string()});
    ASSERT_EQ(decoded.status, 0);
    EXPECT_TRUE(read_file(dir / "back") == input);
}

// An output pipe whose reader has gone is a failed write like any other.
TEST(BrokenPipes, AClosedOutputPipeIsAFailedWrite) {
    TempDir dir;
    Bytes stream;
    for (int run = 0; run < 20000; ++run) {
        stream.push_back(63);
        stream.insert(stream.end(), 64, static_cast<std::uint8_t>('a' + run % 26));
    }
    write_file(dir / "in", stream);
    const std::string arguments = " d " + quoted((dir / "in").string()) + " /dev/stdout 2>" +
                                  quoted((dir / "err").string()) + " | true";
    EXPECT_EQ(run_pipeline(dir, arguments), 1);
    EXPECT_TRUE(text_of(read_file(dir / "err")).ends_with("\n/dev/stdout: Broken pipe\n"));
}

}  // namespace
