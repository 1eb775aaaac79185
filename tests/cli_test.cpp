// The command line, end to end: the built program run as a user runs it. One table of cases;
// each names its arguments ({in}, {out} and {dir} stand for paths in a fresh directory), its
// standard input, and what must come back.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// A regular expression, so the plus sign and the full stops that must match literally are escaped.
// Every case expects this line first on standard output, whether the run succeeds or fails.
const std::string kBannerLine =
    "Quillmarsh, revision 3\\+, written by Vesk, in fact a modified Tarnwick originally written by "
    "Orrin Thale\\.\n";
// Matched with a search, so the rest of the usage screen may follow it. It holds no characters
// special to a regular expression and needs no escapes.
const std::string kUsageStart = "Purpose: Quillmarsh is a text context dumper";
// Both rates depend on the machine, so any run of digits passes, 0 included. The case that decodes
// empty input spells out 0 MB/s instead of using this pattern.
const std::string kThroughput =
    "Decompressed stream being delivered at [0-9]+ MB/s\nCompressed stream being decompressed at [0-9]+ MB/s\n";

// What is checked at {out} after the run. Absent means no such file may exist, so a refused run
// must not leave an empty one behind. Untouched checks nothing there: its rows write to /dev/full,
// and {out} takes no part in them.
enum class Output { Untouched, Absent, Equals };

// One run of the program and what it must give back. The two patterns are applied differently:
// standard output has to match from its first to its last character, while standard error may have
// other text around the match. An empty stderr_pattern would therefore accept anything, and rows
// that expect silence say ^$ instead.
struct CliCase {
    const char* name;
    Bytes input;                    // written to {in} first
    std::vector<std::string> args;  // after the program's name
    int status;
    std::string stdout_pattern;  // whole standard output, as a regular expression
    std::string stderr_pattern;  // searched for in standard error
    Output output;
    // Compared only when output is Equals; the default lets the other rows leave it out.
    Bytes expected_output = {};
};

// Takes the word by value and edits that copy, so the table's arguments stay as written. With a
// directory /tmp/t, "{dir}/no/out" becomes "/tmp/t/no/out"; a word with no placeholder, such as
// "d", comes back unchanged.
std::string substitute(std::string word, const TempDir& dir) {
    const std::pair<std::string, fs::path> names[] = {
        {"{in}", dir / "in"}, {"{out}", dir / "out"}, {"{dir}", dir.path()}};
    // The search restarts at the beginning after each replacement until the placeholder is gone,
    // so a path that itself contained "{in}", "{out}" or "{dir}" would keep the loop from ending.
    // The variable at has no initial value because the condition assigns it before anything reads
    // it.
    for (const auto& [placeholder, path] : names)
        for (std::size_t at; (at = word.find(placeholder)) != std::string::npos;)
            word.replace(at, placeholder.size(), path.string());
    return word;
}

// Eight bytes that the decode cases expand to the twelve of "abcabcaaaaaa". Elsewhere it serves as
// valid input, so that a failure comes from the arguments or the output and not from the stream.
const Bytes kAbcStream{0x02, 'a', 'b', 'c', 0x40, 0x02, 0x48, 0x00};

// 268435456 slots are 2 to the power 28, the "28 bits" of the report below, and at 4 bytes each
// they take 1024 MB. The line belongs to compression runs alone and precedes any progress line.
const std::string kTableSizeLine = "HTSIZE: 268435456slots x 4bytes = 1024MB\n";

// One block's progress line, as a pattern; the rate varies.
std::string progress_line(const char* spinner, const char* size, const char* position) {
    // The arguments go into the pattern as they are, so a caller must escape what is special: the
    // spinner's bar is passed as "\\|". The line ends in a carriage return, not a newline, and the
    // spaces before it must match exactly.
    std::string line = spinner;
    line += "; Compressing block of size ";
    line += size;
    line += " at position ";
    line += position;
    line += " at [0-9,]+KB/s \\.\\.\\.                    \r";
    return line;
}

// The compression report after the run's closing newline, as a pattern; the seconds vary.
std::string compression_report(int input_size, int output_size, int d1, int d2, int d3, int cut_offs, int breaks0,
                               int breaks1) {
    // The raw string starts with a line break on purpose: that is the run's closing newline after
    // the progress line. Backslashes in it reach the regular expression unchanged.
    std::string report = R"(
IN -> OUT in [0-9]+\.[0-9]{2} seconds

Some stats:
Distance1: D1 pairs i\.e\. match sequence of length \(4\.\.11\) and offset \(1<<11 i\.e\. <2048\)\.
Distance2: D2 pairs i\.e\. match sequence of length \(5\.\.64\) and offset \(1<<16 i\.e\. <65536\)\.
Distance3: D3 pairs i\.e\. match sequence of length \(6\.\.64\) and offset \(1<<24 i\.e\. <16777216\)\.
CutOff: 48
CutOffs: CO
Hash_Table_Size: 28 bits
HASHORDER\[0\]: 11
HASHBUCKET\[0\]: 64
HashBreaks\[0\]: HB0
HASHORDER\[1\]: 4
HASHBUCKET\[1\]: 512
HashBreaks\[1\]: HB1
)";
    const std::pair<const char*, int> values[] = {{"IN", input_size}, {"OUT", output_size}, {"D1", d1},
                                                  {"D2", d2},         {"D3", d3},           {"CO", cut_offs},
                                                  {"HB0", breaks0},   {"HB1", breaks1}};
    for (const auto& [name, value] : values) {
        // Replaces the first occurrence only. A name missing from the text would give npos, and
        // replace would then throw std::out_of_range rather than leave a wrong pattern.
        const std::size_t at = report.find(name);
        report.replace(at, std::strlen(name), std::to_string(value));
    }
    return report;
}

const Bytes kHundredX(100, 'x');
// By the report's ranges a match covers at most 64 bytes, so a run of 100 needs more than one; the
// case that expects these 13 bytes also expects two D2 pairs.
const Bytes kHundredXStream{0x05, 'x', 'x', 'x', 'x', 'x', 'x', 0xBF, 0x00, 0x00, 0x9D, 0x00, 0x00};

// The patterns are built from the string constants above, which are initialised in order of
// definition within this file, so the table must stay below them. Names that count arguments
// include the program itself: "three arguments" passes two. A stream cut inside a token is still a
// success, with status 0, the bytes decoded so far in {out} and a warning on standard error. A
// failed write gives status 1 and, since standard output is matched whole, no throughput lines or
// compression report.
const CliCase kCases[] = {
    {"no arguments", {}, {}, 1, kBannerLine, kUsageStart, Output::Absent},
    {"two arguments", {}, {"d"}, 1, kBannerLine, kUsageStart, Output::Absent},
    {"three arguments", {}, {"d", "{in}"}, 1, kBannerLine, kUsageStart, Output::Absent},
    {"five arguments", kAbcStream, {"d", "{in}", "{out}", "extra"}, 1, kBannerLine, kUsageStart, Output::Absent},
    {"unknown mode", kAbcStream, {"x", "{in}", "{out}"}, 1, kBannerLine, "Usage: Quillmarsh c\\|C\\|d\\|D input output\n",
     Output::Absent},
    {"empty mode", kAbcStream, {"", "{in}", "{out}"}, 1, kBannerLine, kUsageStart, Output::Absent},
    {"missing input", {}, {"d", "{dir}/nothing", "{out}"}, 1, kBannerLine,
     "^[^\n]*/nothing: No such file or directory\n$", Output::Absent},
    {"output in a missing directory", kAbcStream, {"d", "{in}", "{dir}/no/out"}, 1, kBannerLine,
     "/no/out: No such file or directory\n", Output::Absent},
    {"decode", kAbcStream, {"d", "{in}", "{out}"}, 0, kBannerLine + kThroughput, "^$", Output::Equals,
     bytes_of("abcabcaaaaaa")},
    {"mode spelled out", kAbcStream, {"decode", "{in}", "{out}"}, 0, kBannerLine + kThroughput, "^$", Output::Equals,
     bytes_of("abcabcaaaaaa")},
    {"decode empty input", {}, {"d", "{in}", "{out}"}, 0,
     kBannerLine + "Decompressed stream being delivered at 0 MB/s\nCompressed stream being decompressed at 0 MB/s\n",
     "^$", Output::Equals, {}},
    {"decode a stream cut inside a literal run", {0x05, 'a', 'b'}, {"d", "{in}", "{out}"}, 0,
     kBannerLine + kThroughput, "^Quillmarsh: warning: the compressed input ends inside a token\n$", Output::Equals,
     bytes_of("ab")},
    {"decode a stream cut inside a match", {0x00, 'q', 0x80, 0x00}, {"d", "{in}", "{out}"}, 0,
     kBannerLine + kThroughput, "ends inside a token", Output::Equals, bytes_of("q")},
    {"decode to a full disk", kAbcStream, {"d", "{in}", "/dev/full"}, 1, kBannerLine,
     "^/dev/full: No space left on device\n$", Output::Untouched},
    {"directory as input", {}, {"d", "{dir}", "{out}"}, 1, kBannerLine,
     ": (Is a directory|Permission denied)\n$", Output::Absent},
    {"input and output the same path", kAbcStream, {"d", "{in}", "{in}"}, 1, kBannerLine, "are the same file",
     Output::Absent},
    {"compress empty input", {}, {"c", "{in}", "{out}"}, 0,
     kBannerLine + kTableSizeLine + compression_report(0, 0, 0, 0, 0, 0, 0, 0), "^$", Output::Equals, {}},
    {"compress seven bytes", bytes_of("aaaaaaa"), {"c", "{in}", "{out}"}, 0,
     kBannerLine + kTableSizeLine + progress_line("\\|", "7", "0") + compression_report(7, 4, 1, 0, 0, 0, 0, 1),
     "^$", Output::Equals, {0x00, 'a', 0x50, 0x00}},
    {"compress a run with near-distance priority", kHundredX, {"C", "{in}", "{out}"}, 0,
     kBannerLine + kTableSizeLine + progress_line("\\|", "100", "0") + compression_report(100, 13, 0, 2, 0, 1, 0, 1),
     "^$", Output::Equals, kHundredXStream},
    {"compress to a full disk", kHundredX, {"c", "{in}", "/dev/full"}, 1,
     kBannerLine + kTableSizeLine + progress_line("\\|", "100", "0"),
     "^/dev/full: No space left on device\n$", Output::Untouched},
    // POSIX opens a directory and fails at the first read; Windows refuses to open it.
    {"compress a directory", {}, {"C", "{dir}", "{out}"}, 1, kBannerLine + "(" + kTableSizeLine + ")?",
     ": (Is a directory|Permission denied)\n$", Output::Absent},
    {"compress into the input", kHundredX, {"c", "{in}", "{in}"}, 1, kBannerLine, "are the same file",
     Output::Absent},
};

// GoogleTest finds this overload by the argument's type and prints the case's name in its messages
// instead of a dump of the struct.
void PrintTo(const CliCase& c, std::ostream* os) { *os << c.name; }

class CommandLine : public testing::TestWithParam<CliCase> {};

// Each case gets its own directory, so no file left by one can satisfy another. The checks are all
// EXPECT, so one bad run shows its status, console text and files together.
TEST_P(CommandLine, StatusConsoleAndOutput) {
    const CliCase& c = GetParam();
    TempDir dir;
    // Written even when the row gives no bytes: {in} then exists as an empty file, which the two
    // empty-input cases rely on.
    write_file(dir / "in", c.input);
    std::vector<std::string> args;
    for (const auto& arg : c.args) args.push_back(substitute(arg, dir));

    const ProgramResult result = run_program(args);

    EXPECT_EQ(result.status, c.status);
    EXPECT_TRUE(std::regex_match(result.out, std::regex(c.stdout_pattern))) << "stdout: " << result.out;
    EXPECT_TRUE(std::regex_search(result.err, std::regex(c.stderr_pattern))) << "stderr: " << result.err;
    // Matters most for the rows that name {in} as the output too, where opening the output first
    // would empty it.
    EXPECT_EQ(read_file(dir / "in"), c.input) << "the input must never change";
    switch (c.output) {
    case Output::Absent:
        EXPECT_FALSE(fs::exists(dir / "out"));
        break;
    case Output::Equals:
        EXPECT_EQ(read_file(dir / "out"), c.expected_output);
        break;
    case Output::Untouched:
        break;
    }
}

// GoogleTest wants unique names without spaces, so the case names must stay distinct after
// test_name has converted them.
INSTANTIATE_TEST_SUITE_P(Table, CommandLine, testing::ValuesIn(kCases), [](const auto& info) { return test_name(info.param.name); });

// The same file reached through another name is refused before anything is truncated.
TEST(CommandLineLinks, OutputThatIsTheInputUnderAnotherNameIsRefused) {
    // Both aliases have paths that differ from the input's, so comparing path text would miss
    // them. The hard link is not even a link to resolve: it is a second directory entry for the
    // same file.
    TempDir dir;
    write_file(dir / "in", kAbcStream);
    fs::create_hard_link(dir / "in", dir / "hard");
    fs::create_symlink(dir / "in", dir / "soft");
    for (const char* alias : {"hard", "soft"}) {
        const ProgramResult result = run_program({"d", (dir / "in").string(), (dir / alias).string()});
        EXPECT_EQ(result.status, 1) << alias;
        EXPECT_NE(result.err.find("are the same file"), std::string::npos) << alias;
        EXPECT_EQ(read_file(dir / "in"), kAbcStream) << alias;
    }
}

// The fixed lines are compared as plain text, so their bars and brackets need no escapes. The
// example after them is checked by pieces, whose order is not tested.
TEST(CommandLineUsage, ScreenStartsWithTheSixFixedLinesAndEndsWithTheExamplePrompt) {
    const ProgramResult result = run_program({});
    const std::string fixed =
        "Purpose: Quillmarsh is a text context dumper - it/he slices for you citations/excerpts from a given "
        "QMSH (a compressed text) file.\n"
        "Usage: Quillmarsh c|C|d|D input output\n"
        "Note1: The appropriate extension is .QMSH.\n"
        "Note2: Option 'C' compresses a bit worse but with Near-Distance priority.\n"
        "Note3: Option 'D' allows to search into decompressed in RAM text content (CRLF, LF endings allowed but "
        "no ASCII code 000) and to print all contexts holding a specified pattern.\n"
        "Example:\n";
    // An ASSERT, because the next substr throws if the screen is shorter than the fixed text.
    ASSERT_EQ(result.err.substr(0, fixed.size()), fixed);
    const std::string example = result.err.substr(fixed.size());
    EXPECT_NE(example.find("Allocating 513MB ... OK\n"), std::string::npos);
    EXPECT_NE(example.find("\n\x0c\n...] /"), std::string::npos);
    EXPECT_TRUE(std::regex_search(example, std::regex(
        "Context #0,000,000,001 \\(680bytes or less long\\) holding the '[a-z]+' pattern found at line "
        "#0,002,459,504:\n\\[\\.\\.\\.")));
}

// Limits on the address space (ulimit -v, KiB), which the sanitizers cannot bear.
#ifndef QUILLMARSH_SANITIZED
// Room for the 32 MiB block buffer but not for the 1 GiB match table.
TEST(CommandLineMemory, NoRoomForTheMatchTableIsOutOfMemory) {
    // The limit of 400000 KiB is about 390 MiB. Standard output must hold the banner alone, so the
    // table size may be printed only once the table has been obtained, and the output file may not
    // be created before that either.
    for (const char* mode : {"c", "C"}) {
        TempDir dir;
        write_file(dir / "in", kHundredX);
        const ProgramResult result =
            run_program({mode, (dir / "in").string(), (dir / "out").string()}, "", "ulimit -v 400000");
        EXPECT_EQ(result.status, 1) << mode;
        EXPECT_TRUE(std::regex_match(result.out, std::regex(kBannerLine))) << result.out;
        EXPECT_EQ(result.err, "Quillmarsh: Out of memory.\n");
        EXPECT_FALSE(fs::exists(dir / "out"));
    }
}

// Mode d's memory does not grow with its input: 40 MiB of output, more than two turns of its
// history ring, decode in 128 MiB of address space.
TEST(CommandLineMemory, ModeDecodeStreamsInLittleAddressSpace) {
    // The stream comes to about 3.5 MiB: 1 MiB of literal bytes with 16384 bytes that head their
    // runs, then 638976 matches of 4 bytes each.
    const std::size_t piece = std::size_t{1} << 20;
    Bytes stream;
    Bytes expected;
    // A fixed seed gives the same bytes on every run, and unsigned overflow wraps by definition.
    // The byte is taken from bit 16 up because the low bits of such a generator repeat after short
    // periods.
    std::uint32_t seed = 1;
    for (std::size_t i = 0; i < piece; ++i) {
        // A byte of 63 heads each run of 64 literals; 1 MiB is a multiple of 64, so the last run
        // is complete.
        if (i % 64 == 0) stream.push_back(63);
        seed = seed * 1103515245u + 12345u;
        stream.push_back(static_cast<std::uint8_t>(seed >> 16));
        expected.push_back(stream.back());
    }
    // Then 39 copies of that first MiB, each as matches of 64 bytes from 1 MiB back.
    for (std::size_t i = 0; i < 39 * piece / 64; ++i) stream.insert(stream.end(), {0xFF, 0x0F, 0xFF, 0xFF});
    for (int copy = 0; copy < 39; ++copy) expected.insert(expected.end(), expected.begin(), expected.begin() + piece);
    TempDir dir;
    write_file(dir / "in", stream);
    const ProgramResult result =
        run_program({"d", (dir / "in").string(), (dir / "out").string()}, "", "ulimit -v 131072");
    EXPECT_EQ(result.status, 0) << result.err;
    // Compared to a bool, so that a mismatch does not print the contents of two vectors of 40 MiB.
    EXPECT_TRUE(read_file(dir / "out") == expected);
}
#endif

}  // namespace
