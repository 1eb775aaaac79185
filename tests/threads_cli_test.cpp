// QUILLMARSH_THREADS end to end: every thread count writes the same file and prints the same
// lines but for the times; a value that is not a whole number from 1 up stops modes c and C
// before anything is written; modes d and D do not read it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "generated_inputs.h"
#include "test_support.h"

namespace {

const std::string kBannerPattern = "Quillmarsh, revision [^\n]*\n";

// A run with the variable set to `value`; standard input holds the pattern that mode D asks for.
ProgramResult run_with_threads(const char* value, const std::vector<std::string>& args,
                               const std::string& limits = "") {
    const ThreadsVariable variable(value);
    return run_program(args, "abc\n", limits);
}

// Standard output with the rates and the seconds blanked, the only parts that vary.
std::string without_times(const std::string& console) {
    const std::string rates = std::regex_replace(console, std::regex(" at [0-9,]+KB/s "), " at RATE ");
    return std::regex_replace(rates, std::regex(" in [0-9]+\\.[0-9]{2} seconds\n"), " in SECONDS\n");
}

TEST(CompressionThreads, EveryCountWritesTheSameFileAndTheSameReport) {
    std::mt19937_64 random(99);
    const Bytes input = two_block_input(random);
    TempDir dir;
    write_file(dir / "in", input);
    for (const char* mode : {"c", "C"}) {
        SCOPED_TRACE(mode);
        const ProgramResult single = run_with_threads("1", {mode, (dir / "in").string(), (dir / "one").string()});
        ASSERT_EQ(single.status, 0) << single.err;
        if (kTwoBlockInputSize > 16777216) {
            EXPECT_NE(single.out.find("at position 16,777,216"), std::string::npos) << "two blocks";
        }
        const Bytes expected = read_file(dir / "one");
        for (const char* threads : {"2", "3", "7", static_cast<const char*>(nullptr), "0004", "100000"}) {
            SCOPED_TRACE(threads != nullptr ? threads : "unset");
            const ProgramResult run = run_with_threads(threads, {mode, (dir / "in").string(), (dir / "many").string()});
            EXPECT_EQ(run.status, 0) << run.err;
            // Nothing of the program's own; a runner may add lines of its own on standard error.
            EXPECT_EQ(run.err.find("Quillmarsh"), std::string::npos) << run.err;
            EXPECT_EQ(without_times(run.out), without_times(single.out));
            EXPECT_TRUE(read_file(dir / "many") == expected);
        }
    }
}

TEST(CompressionThreads, AValueThatIsNotAWholeNumberFromOneUpStopsBeforeTheOutputIsOpened) {
    for (const char* value : {"0", "", "00", "-2", "+4", "1.5", " 3", "3 ", "0x4", "four", "2k"}) {
        for (const char* mode : {"c", "C"}) {
            SCOPED_TRACE(std::string(mode) + " with \"" + value + "\"");
            TempDir dir;
            write_file(dir / "in", bytes_of("abcabcabcabc"));
            write_file(dir / "out", bytes_of("left as it was"));
            const ProgramResult run = run_with_threads(value, {mode, (dir / "in").string(), (dir / "out").string()});
            EXPECT_EQ(run.status, 1);
            EXPECT_TRUE(std::regex_match(run.out, std::regex(kBannerPattern))) << run.out;
            // Searched for: a runner may add lines of its own on standard error.
            const std::string message =
                std::string("Quillmarsh: QUILLMARSH_THREADS must be a whole number from 1 up, not \"") + value + "\".\n";
            EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
            EXPECT_EQ(text_of(read_file(dir / "out")), "left as it was");
        }
    }
}

TEST(CompressionThreads, DecodingModesDoNotReadTheVariable) {
    const Bytes stream{0x02, 'a', 'b', 'c', 0x40, 0x02, 0x48, 0x00};
    for (const char* mode : {"d", "D"}) {
        SCOPED_TRACE(mode);
        TempDir dir;
        write_file(dir / "in", stream);
        const ProgramResult run = run_with_threads("none", {mode, (dir / "in").string(), (dir / "out").string()});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(text_of(read_file(dir / "out")), "abcabcaaaaaa");
    }
}

#ifndef QUILLMARSH_SANITIZED
// Under an address-space limit no thread can have its stack (as large as the stack limit), so
// the run compresses on one thread, with the same result.
TEST(CompressionThreads, ThreadsThatCannotStartLeaveTheOutputAsItWas) {
    if (std::getenv("QUILLMARSH_RUNNER") != nullptr) GTEST_SKIP() << "the limits are the POSIX shell's";
    std::mt19937_64 random(5);
    TempDir dir;
    write_file(dir / "in", words_text(random, 1 << 20));
    const ProgramResult single = run_with_threads("1", {"c", (dir / "in").string(), (dir / "one").string()});
    ASSERT_EQ(single.status, 0);
    const ProgramResult limited = run_with_threads("8", {"c", (dir / "in").string(), (dir / "many").string()},
                                                   "ulimit -v 1300000; ulimit -s 4000000");
    EXPECT_EQ(limited.status, 0) << limited.err;
    EXPECT_EQ(without_times(limited.out), without_times(single.out));
    EXPECT_TRUE(read_file(dir / "many") == read_file(dir / "one"));
}
#endif

}  // namespace
