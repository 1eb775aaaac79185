// Mode D end to end: the built program decodes a QMSH text, reports on it, writes it out and
// searches it for the pattern typed on standard input.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "codec/tokens.h"
#include "decoders.h"
#include "numfmt.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

const std::string kBanner =
    "Quillmarsh, revision 3+, written by Vesk, in fact a modified Tarnwick originally written by Orrin Thale.\n";
const std::string kPrompt = "Input Pattern (it is case-sensitive; hit only 'Enter' to skip): ";

// Builds QMSH streams with the program's own emitters.
class StreamBuilder {
public:
    StreamBuilder() = default;
    StreamBuilder(const StreamBuilder&) = delete;
    StreamBuilder& operator=(const StreamBuilder&) = delete;

    StreamBuilder& literals(const std::string& text) {
        std::int32_t pending = static_cast<std::int32_t>(text.size());
        qmsh::write_literal(reinterpret_cast<const std::uint8_t*>(text.data()), pending, pending, out_);
        return *this;
    }
    StreamBuilder& match(std::int32_t length, std::int32_t distance) {
        qmsh::write_match(length, distance, out_);
        return *this;
    }
    StreamBuilder& raw(const Bytes& bytes) {
        sink_.flush();
        written_.insert(written_.end(), bytes.begin(), bytes.end());
        return *this;
    }
    Bytes finish() {
        sink_.flush();
        return written_;
    }

private:
    Bytes written_;
    std::uint8_t buffer_[1 << 16];
    qmsh::ByteSink sink_{buffer_, sizeof buffer_, 0, append_to_bytes, &written_};
    qmsh::TokenOutput out_{sink_, {}};
};

Bytes literal_stream(const std::string& text) { return StreamBuilder().literals(text).finish(); }

std::string grouped(std::uint64_t value) {
    char text[kGroupedBufferSize];
    return grouped_text(value, text, 10);
}

// The rates depend on the machine; everything else on standard output is fixed. A line that
// ends in a number of MB/s gets # for the number.
std::string without_rates(const std::string& out) {
    constexpr std::string_view kUnit = " MB/s\n";
    std::string plain;
    for (std::size_t from = 0; from < out.size();) {
        const std::size_t line_feed = out.find('\n', from);
        const std::size_t end = line_feed == std::string::npos ? out.size() : line_feed + 1;
        const std::string_view line(out.data() + from, end - from);
        const std::size_t unit = line.size() - kUnit.size();
        // The number is the digits and commas between the last blank and the unit.
        const std::size_t blank = line.ends_with(kUnit) ? line.find_last_not_of("0123456789,", unit - 1)
                                                        : std::string_view::npos;
        if (blank != std::string_view::npos && blank + 1 < unit && line[blank] == ' ') {
            plain.append(line.substr(0, blank + 1)).append("#").append(kUnit);
        } else {
            plain.append(line);
        }
        from = end;
    }
    return plain;
}

std::string report(std::uint64_t lines, std::uint64_t longest, const std::string& ratio, std::uint64_t size) {
    return kBanner + "Allocating 513MB ... OK\n" + "Decompressed stream being delivered at # MB/s\n" +
           "Compressed stream being decompressed at # MB/s\n" + "Number Of Lines: " + std::to_string(lines) + "\n" +
           "Longest Line: " + std::to_string(longest) + "\n" + "Original/Compressed ratio: " + ratio + ":1\n" +
           "Performance of memcpy() for block " + grouped(size) + " bytes in length: # MB/s\n" +
           "Writing the decompressed stream at once ...\n" + kPrompt;
}

std::string narrow(std::uint64_t value) {
    char text[kGroupedBufferSize];
    return zero_padded_grouped_text(value, text, 10) + kNarrowFieldIndex;
}

struct Found {
    std::uint64_t line;
    std::string window;
};

std::string contexts(const std::string& pattern, const std::vector<Found>& found, const std::string& label) {
    std::string text;
    std::uint64_t number = 0;
    for (const auto& f : found)
        text += "\nContext #" + narrow(++number) + " (680bytes or less long) holding the '" + pattern +
                "' pattern found at line #" + narrow(f.line) + ":\n[..." + f.window + "...] /" + label + "/\n";
    return text;
}

struct DumperCase {
    const char* name;
    Bytes stream;
    std::string typed;  // standard input
    std::uint64_t lines;
    std::uint64_t longest;
    std::string ratio;
    std::string pattern;  // as the headers show it
    std::vector<Found> found;
    std::string err = "";  // standard error
};

std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// One occurrence on each of the first `lines` lines, all with the same window.
std::vector<Found> every_line(std::uint64_t lines, const std::string& window) {
    std::vector<Found> found;
    for (std::uint64_t line = 1; line <= lines; ++line) found.push_back({line, window});
    return found;
}

const std::string kTail = std::string(1000, '.') + "END";
const std::string k256 = std::string(256, 'w');
// Two lines of 300 characters that share their first 256.
const std::string kLongA = k256 + std::string(44, 'a');
const std::string kLongB = k256 + std::string(44, 'b');

const DumperCase kCases[] = {
    {"lines with LF", literal_stream("a\nbc\n"), "\n", 2, 2, "0.83", "", {}},
    {"lines with CR LF", literal_stream("a\r\nbc\r\n"), "\n", 2, 3, "0.88", "", {}},
    {"no line feed", literal_stream("abc"), "\n", 0, 0, "0.75", "", {}},
    {"bytes after the last line feed", literal_stream("a\nbcdef"), "\n", 1, 1, "0.88", "", {}},
    {"two line feeds", literal_stream("\n\n"), "\n", 2, 0, "0.67", "", {}},
    {"empty input", {}, "x\n", 0, 0, "0.00", "", {}},
    {"standard input at its end", literal_stream("abc\n"), "", 1, 3, "0.80", "", {}},
    {"pattern at the first byte", literal_stream("needle first\nhay\n"), "needle\n", 2, 12, "0.94", "needle",
     {{1, "needle first\nhay\n"}}},
    {"pattern at the very end", literal_stream(kTail), "END\n", 0, 0, "0.98", "END",
     {{1, std::string(340, '.') + "END"}}},
    {"overlapping occurrences", literal_stream("aaaa"), "aa\n", 0, 0, "0.80", "aa",
     {{1, "aaaa"}, {1, "aaaa"}, {1, "aaaa"}}},
    {"third line, LF", literal_stream("a\nb\nheron\n"), "heron\n", 3, 5, "0.91", "heron", {{3, "a\nb\nheron\n"}}},
    {"third line, CR LF", literal_stream("a\r\nb\r\nheron\r\n"), "heron\n", 3, 6, "0.93", "heron",
     {{3, "a\nb\nheron\n"}}},
    {"NUL in the text", literal_stream(std::string("one x\ntwo\0x", 11)), "x\n", 1, 5, "0.92", "x",
     {{1, "one x\ntwo"}}, "Quillmarsh: the text holds a zero byte at offset 9; the search ends there.\n"},
    {"NUL in the text and no pattern", literal_stream(std::string("one x\ntwo\0x", 11)), "\n", 1, 5, "0.92", "", {}},
    {"match from before the start gives zeros that end the text", StreamBuilder().match(4, 1).literals("a\n").finish(),
     "a\n", 1, 5, "1.20", "", {}, "Quillmarsh: the text holds a zero byte at offset 0; the search ends there.\n"},
    {"matches repeat the text", StreamBuilder().literals("ab\n").match(30, 3).finish(), "b\n", 11, 2, "4.71", "b",
     every_line(11, repeat("ab\n", 11))},
    {"pattern line longer than 256 characters is searched whole", literal_stream("<" + k256 + ">"), k256 + "w>\n", 0,
     0, "0.98", "", {}},
    {"a 300-character pattern finds only the line that holds it", literal_stream(kLongA + "\n" + kLongB + "\n"),
     kLongB + "\n", 2, 300, "0.98", kLongB, {{2, kLongA + "\n" + kLongB + "\n"}}},
    {"pattern with a carriage return", literal_stream("a\r\nb\r\nab\n"), "b\r\n", 3, 2, "0.90", "b\r",
     {{2, "a\nb\nab\n"}}},
};

void PrintTo(const DumperCase& c, std::ostream* os) { *os << c.name; }

class Dumper : public testing::TestWithParam<DumperCase> {};

TEST_P(Dumper, ReportTextAndContexts) {
    const DumperCase& c = GetParam();
    TempDir dir;
    write_file(dir / "in", c.stream);
    const std::string label = (dir / "out").string();
    const ProgramResult result = run_program({"D", (dir / "in").string(), label}, c.typed);

    const Bytes text = reference_decode(c.stream);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, c.err);
    // An input that ends at the prompt leaves the prompt's line to be ended by the program.
    const std::string prompt_end = c.typed.empty() ? "\n" : "";
    EXPECT_EQ(without_rates(result.out), report(c.lines, c.longest, c.ratio, text.size()) + prompt_end +
                                             contexts(c.pattern, c.found, label));
    EXPECT_EQ(read_file(dir / "out"), text);
}

INSTANTIATE_TEST_SUITE_P(Table, Dumper, testing::ValuesIn(kCases), [](const auto& info) { return test_name(info.param.name); });

TEST(DumperFailures, StreamCutShortIsDecodedWithAWarning) {
    TempDir dir;
    write_file(dir / "in", {0x05, 'a', '\n'});
    const ProgramResult result = run_program({"D", (dir / "in").string(), (dir / "out").string()}, "\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "Quillmarsh: warning: the compressed input ends inside a token\n");
    EXPECT_EQ(without_rates(result.out), report(1, 1, "0.67", 2));
    EXPECT_EQ(read_file(dir / "out"), bytes_of("a\n"));
}

// A failed write is known before the prompt, which then never appears.
TEST(DumperFailures, WriteToAFullDeviceIsReportedBeforeThePrompt) {
    TempDir dir;
    write_file(dir / "in", literal_stream("some text\n"));
    const ProgramResult result = run_program({"D", (dir / "in").string(), "/dev/full"}, "text\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "/dev/full: No space left on device\n");
    EXPECT_NE(result.out.find("Writing the decompressed stream at once ...\n"), std::string::npos);
    EXPECT_EQ(result.out.find("Input Pattern"), std::string::npos);
}

TEST(DumperFailures, UnreadableInputIsReportedAndTheOutputRemoved) {
    TempDir dir;
    const ProgramResult result = run_program({"D", dir.path().string(), (dir / "out").string()}, "x\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, dir.path().string() + ": Is a directory\n");
    EXPECT_FALSE(fs::exists(dir / "out"));
}

// Random streams, and the same cut at random points: mode D writes the bytes that mode d writes,
// which are the reading rules' bytes, and counts their lines by the byte rule.
TEST(DumperAgreesWithStreamDecoder, OnRandomAndTruncatedStreams) {
    std::mt19937_64 random(2718);
    TempDir dir;
    for (int round = 0; round < 24; ++round) {
        Bytes stream(round % 8 == 7 ? (1u << 20) + random() % 300000 : random() % 100000);
        for (auto& b : stream) b = static_cast<std::uint8_t>(random());
        // Short distances and line feeds now and then, so that copies overlap and lines are short.
        for (std::size_t i = 0; i + 1 < stream.size(); i += 5) stream[i + 1] &= round % 2 == 0 ? 0x03 : 0xFF;
        for (std::size_t i = 0; i < stream.size(); i += 1 + random() % 40) stream[i] = '\n';
        if (round % 3 == 1 && !stream.empty()) stream.resize(random() % stream.size());

        write_file(dir / "in", stream);
        const ProgramResult streamed = run_program({"d", (dir / "in").string(), (dir / "d.out").string()});
        const ProgramResult in_memory = run_program({"D", (dir / "in").string(), (dir / "D.out").string()}, "\n");
        ASSERT_EQ(streamed.status, 0);
        ASSERT_EQ(in_memory.status, 0);
        const Bytes expected = reference_decode(stream);
        ASSERT_TRUE(read_file(dir / "d.out") == expected) << "round " << round;
        ASSERT_TRUE(read_file(dir / "D.out") == expected) << "round " << round;
        ASSERT_EQ(in_memory.err, streamed.err) << "round " << round;
        std::uint64_t lines = 0;
        for (std::uint8_t b : expected) lines += b == '\n';
        EXPECT_NE(in_memory.out.find("Number Of Lines: " + std::to_string(lines) + "\n"), std::string::npos)
            << "round " << round;
    }
}

// A FIFO cannot be measured by seeking; it is decoded to its end all the same.
TEST(DumperInputs, FifoIsDecodedToItsEnd) {
    TempDir dir;
    std::string text;
    for (int i = 0; text.size() < (3u << 20); ++i) text += "line " + std::to_string(i) + " of the fen\n";
    text += "the heron at the end\n";
    const Bytes stream = literal_stream(text);
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        std::ofstream out(fifo, std::ios::binary);
        out.write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
    });
    const ProgramResult result = run_program({"D", fifo.string(), (dir / "out").string()}, "heron\n");
    writer.join();
    EXPECT_EQ(result.status, 0) << result.err;
    std::uint64_t lines = 0;
    for (char c : text) lines += c == '\n';
    EXPECT_NE(result.out.find("Number Of Lines: " + std::to_string(lines) + "\n"), std::string::npos);
    EXPECT_NE(result.out.find("pattern found at line #" + narrow(lines) + ":\n"), std::string::npos) << result.out;
    EXPECT_TRUE(read_file(dir / "out") == bytes_of(text));
}

// Beyond half the first text buffer the buffer grows, so that the text, its benchmark copy and
// the terminator fit. A 64-byte line repeated by matches of 64 at distance 64 keeps the stream
// near 3 bytes per 64 of text.
TEST(DumperLargeText, TextBeyondHalfTheFirstBufferIsDecodedWrittenAndSearched) {
    const std::string line = std::string("The reed folk count the herons on the sluice at dawn, by hand..") + "\n";
    ASSERT_EQ(line.size(), 64u);
    const std::uint64_t repeats = 4700000;
    const std::string last_line = "and then the NEEDLE in the last line\n";
    StreamBuilder builder;
    builder.literals(line);
    for (std::uint64_t i = 1; i < repeats; ++i) builder.match(64, 64);
    builder.literals(last_line);
    const Bytes stream = builder.finish();
    const std::uint64_t size = repeats * 64 + last_line.size();
    ASSERT_GT(size, 268959744u);

    TempDir dir;
    write_file(dir / "in", stream);
    const std::string label = (dir / "out").string();
    const ProgramResult result = run_program({"D", (dir / "in").string(), label}, "NEEDLE\n");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::string out = without_rates(result.out);
    EXPECT_NE(out.find("Number Of Lines: " + std::to_string(repeats + 1) + "\nLongest Line: 63\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("Performance of memcpy() for block " + grouped(size) + " bytes in length"), std::string::npos);
    const std::string window = line.substr(64 - (340 - 13) % 64) + line + line + line + line + line +
                               last_line;
    ASSERT_EQ(window.size(), 340u + last_line.size() - 13);
    EXPECT_EQ(out.substr(out.find(kPrompt) + kPrompt.size()),
              contexts("NEEDLE", {{repeats + 1, window}}, label));

    EXPECT_EQ(fs::file_size(dir / "out"), size);
    std::ifstream written(dir / "out", std::ios::binary);
    std::string chunk(64 * 16384, '\0');
    const std::string expected_chunk = repeat(line, 16384);
    std::uint64_t periodic_left = repeats * 64;
    while (periodic_left != 0) {
        const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(periodic_left, chunk.size()));
        ASSERT_TRUE(written.read(chunk.data(), static_cast<std::streamsize>(take)));
        ASSERT_EQ(chunk.compare(0, take, expected_chunk, 0, take), 0) << "at " << repeats * 64 - periodic_left;
        periodic_left -= take;
    }
    std::string tail(last_line.size() + 1, '\0');
    written.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    EXPECT_EQ(tail.substr(0, static_cast<std::size_t>(written.gcount())), last_line);
}

// Runs mode D on dir/in and dir/out after the shell commands `limits`, which set resource limits.
ProgramResult run_with_limits(const std::string& limits, const TempDir& dir, const std::string& typed = "") {
    return run_program({"D", (dir / "in").string(), (dir / "out").string()}, typed, limits);
}

// A regular output that cannot take the whole text: the failure is reported before the prompt and
// the partial file is removed. With SIGXFSZ ignored, a write past the file size limit fails.
TEST(DumperFailures, WriteBeyondTheFileSizeLimitRemovesThePartialOutput) {
    TempDir dir;
    std::string text;
    while (text.size() < (1u << 20)) text += "the reed cutters of the fen\n";
    write_file(dir / "in", literal_stream(text));
    const ProgramResult result = run_with_limits("trap '' XFSZ; ulimit -f 64", dir, "reed\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, (dir / "out").string() + ": File too large\n");
    EXPECT_NE(result.out.find("Writing the decompressed stream at once ...\n"), std::string::npos);
    EXPECT_EQ(result.out.find("Input Pattern"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "out"));
}

// An earlier file at the output is replaced only by the whole text: a run that cannot write it all
// leaves the earlier file as it was, and one that can replaces it before the prompt.
TEST(DumperFailures, AnEarlierOutputIsReplacedByTheWholeTextOrKept) {
    TempDir dir;
    std::string text;
    while (text.size() < (1u << 20)) text += "the reed cutters of the fen\n";
    write_file(dir / "in", literal_stream(text));
    write_file(dir / "out", Bytes{'e', 'a', 'r', 'l', 'i', 'e', 'r'});

    const ProgramResult cut = run_with_limits("trap '' XFSZ; ulimit -f 64", dir, "reed\n");
    EXPECT_EQ(cut.status, 1);
    EXPECT_EQ(read_file(dir / "out"), (Bytes{'e', 'a', 'r', 'l', 'i', 'e', 'r'}));

    const ProgramResult whole = run_with_limits("", dir, "\n");
    EXPECT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(read_file(dir / "out"), Bytes(text.begin(), text.end()));
}

// Limits on the address space (ulimit -v, KiB), which the sanitizers cannot bear.
#ifndef QUILLMARSH_SANITIZED
ProgramResult run_with_memory_limit(unsigned long kib, const TempDir& dir) {
    return run_with_limits("ulimit -v " + std::to_string(kib), dir);
}

TEST(DumperMemory, NoRoomForTheTextBufferIsDenied) {
    TempDir dir;
    write_file(dir / "in", literal_stream("text\n"));
    const ProgramResult result = run_with_memory_limit(300000, dir);
    EXPECT_EQ(result.status, 13);
    EXPECT_EQ(result.out, kBanner + "Allocating 513MB ... Denied!\n");
    EXPECT_EQ(result.err, "Quillmarsh: Out of memory for the 513 MB text buffer.\n");
    EXPECT_FALSE(fs::exists(dir / "out"));
}

// Room for the first buffer but not for the larger one: refused before anything is written.
TEST(DumperMemory, NoRoomToGrowTheTextBufferIsRefused) {
    TempDir dir;
    StreamBuilder builder;
    builder.literals(std::string(63, 'z') + "\n");
    for (int i = 1; i < 4700000; ++i) builder.match(64, 64);
    write_file(dir / "in", builder.finish());
    const ProgramResult result = run_with_memory_limit(580000, dir);
    EXPECT_EQ(result.status, 13);
    EXPECT_EQ(result.out, kBanner + "Allocating 513MB ... OK\n");
    EXPECT_EQ(result.err, "Quillmarsh: Out of memory for a decompressed text of 300,800,000 bytes.\n");
    EXPECT_FALSE(fs::exists(dir / "out"));
}
#endif

}  // namespace
