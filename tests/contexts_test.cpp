/*
 * Checks the context printer and the pattern reader by comparing what they write or return with
 * expected text. Temporary files stand in for the terminal: written_by collects output and
 * stream_holding supplies input. Expected contexts are either built by header and context around a
 * hand-written window or produced by reference_contexts, which the table cases hold to the same
 * hand-written text. The last test runs prompt, typed line and search together through
 * dump_contexts.
 */
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "dumper/dump_contexts.h"
#include "dumper/pattern_line.h"
#include "reference_contexts.h"
#include "test_support.h"

namespace {

// What a function writes to a stream, and a stream that holds given bytes.
std::string written_by(const std::function<void(std::FILE*)>& write) {
    // tmpfile opens in binary update mode, so CR and LF survive, and ftell, taken before the
    // rewind, is the number of bytes written.
    std::FILE* file = std::tmpfile();
    write(file);
    std::string bytes(static_cast<std::size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    bytes.resize(got);
    return bytes;
}

// The rewind allows reading after the write, from the first byte. The caller closes the stream,
// which also deletes the file.
std::FILE* stream_holding(const std::string& bytes) {
    std::FILE* file = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    return file;
}

// Passes the full length, NULs included, whereas reference_output hands over only a C string; the
// two agree only if the printer itself stops at the first NUL.
std::string fast_output(const std::string& text, const std::string& pattern, const char* label = "out.txt") {
    return written_by([&](std::FILE* out) {
        print_contexts(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), pattern.c_str(), label, out);
    });
}

std::string reference_output(const std::string& text, const std::string& pattern, const char* label = "out.txt") {
    return written_by([&](std::FILE* out) { reference_contexts(text.c_str(), pattern.c_str(), label, out); });
}

// Only the last three digits of both numbers are filled in, so they must stay below 1,000. The
// buffer holds 199 characters, about 105 of them fixed, so the pattern must be short.
std::string header(int context, int line, const std::string& pattern) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "\nContext #0,000,000,%03d (680bytes or less long) holding the '%s' pattern found at line "
                  "#0,000,000,%03d:\n[...",
                  context, pattern.c_str(), line);
    return text;
}

// The closing label is fixed, so this fits only output made with the default label.
std::string context(int number, int line, const std::string& pattern, const std::string& window) {
    return header(number, line, pattern) + window + "...] /out.txt/\n";
}

struct ContextCase {
    const char* name;
    std::string text;
    std::string pattern;
    std::string expected;
};

// Must stand above the table, which reads it during initialization. The pattern starts at 400, so
// the window runs from 60 up to 740: 340 x, then PAT and 337 y.
const std::string kLong = std::string(400, 'x') + "PAT" + std::string(400, 'y');

const ContextCase kContextCases[] = {
    {"pattern at the first byte", "needle, then hay\nmore\n", "needle",
     context(1, 1, "needle", "needle, then hay\nmore\n")},
    {"pattern at the very end", std::string(500, '-') + "END", "END",
     context(1, 1, "END", std::string(340, '-') + "END")},
    {"overlapping occurrences", "aaaa", "aa",
     context(1, 1, "aa", "aaaa") + context(2, 1, "aa", "aaaa") + context(3, 1, "aa", "aaaa")},
    {"third line with LF", "a\nb\npattern\n", "pattern", context(1, 3, "pattern", "a\nb\npattern\n")},
    {"third line with CR LF", "a\r\nb\r\npattern\r\n", "pattern", context(1, 3, "pattern", "a\nb\npattern\n")},
    {"full window of 680 bytes", kLong, "PAT", context(1, 1, "PAT", kLong.substr(400 - 340, 680))},
    {"NUL ends the text", std::string("one x\0two x", 11), "x", context(1, 1, "x", "one x")},
    {"nothing behind the NUL is found", std::string("abc\0xyz", 7), "xyz", ""},
    {"empty text", "", "a", ""},
    {"pattern longer than the text", "ab", "abc", ""},
    {"no occurrence", "a\nb\n", "c", ""},
    {"pattern with a carriage return", "a\r\nb\r\nab\n", "b\r", context(1, 2, "b\r", "a\nb\nab\n")},
    {"line count across many contexts", "x\nx\n\nx", "x",
     context(1, 1, "x", "x\nx\n\nx") + context(2, 2, "x", "x\nx\n\nx") + context(3, 4, "x", "x\nx\n\nx")},
};

class Contexts : public testing::TestWithParam<ContextCase> {};

TEST_P(Contexts, PrintedAsDescribed) {
    const ContextCase& c = GetParam();
    EXPECT_EQ(reference_output(c.text, c.pattern), c.expected);
    EXPECT_EQ(fast_output(c.text, c.pattern), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, Contexts, testing::ValuesIn(kContextCases), [](const auto& info) { return test_name(info.param.name); });

// Two occurrences 100 bytes apart: each has its own window, and the shared bytes appear twice.
TEST(ContextWindows, OverlappingWindowsRepeatTheSharedText) {
    // The occurrences start at 500 and 600, so the windows start 340 earlier, at 160 and 260, and
    // bytes 260 to 839 are in both.
    const std::string text = std::string(500, '.') + "AB" + std::string(98, ':') + "AB" + std::string(500, ',');
    const std::string out = fast_output(text, "AB");
    EXPECT_EQ(out, context(1, 1, "AB", text.substr(160, 680)) + context(2, 1, "AB", text.substr(260, 680)));
}

// Random texts full of CR, LF, NUL and runs of one byte, random patterns: the fast search and the
// run-wise printing give exactly the reference's bytes.
TEST(ContextWindows, AgreeWithTheReferenceOnRandomTexts) {
    std::mt19937_64 random(31337);
    const std::string alphabet = std::string("aab\r\n\n", 6);
    for (int round = 0; round < 1000; ++round) {
        std::string text(random() % 1500, ' ');
        for (auto& c : text) c = alphabet[random() % alphabet.size()];
        // A zero-length replace inserts; the + 1 admits the end as a place and avoids a remainder
        // by zero for empty text.
        if (round % 4 == 0) text.replace(random() % (text.size() + 1), 0, std::string(1 + random() % 900, 'a'));
        if (round % 5 == 0 && !text.empty()) text[random() % text.size()] = '\0';
        std::string pattern(1 + random() % (round % 9 == 0 ? 20 : 4), ' ');
        // Draws from the first four characters only, a, a, b and CR: a line feed ends a typed
        // pattern, so none could hold one.
        for (auto& c : pattern) c = alphabet[random() % 4];
        const std::string expected = reference_output(text, pattern, "L");
        ASSERT_EQ(fast_output(text, pattern, "L"), expected) << "round " << round;
    }
}

struct PatternLineCase {
    const char* name;
    std::string input;
    bool read;  // a line was there to read
    std::string pattern;
    std::string left_over;  // what the stream still holds afterwards
};

// The q's lie at offsets 250 to 299, so a line cut at 256 would leave q's behind and show in the
// comparison.
const std::string k300 = std::string(250, 'p') + std::string(50, 'q');

// In the NUL case the rest of the line is still consumed: cd is neither in the pattern nor left
// over.
const PatternLineCase kPatternLineCases[] = {
    {"plain line", "heron\nnext", true, "heron", "next"},
    {"empty line", "\nnext", true, "", "next"},
    {"input at its end", "", false, "", ""},
    {"last line without a line feed", "heron", true, "heron", ""},
    {"carriage return kept", "heron\r\nnext", true, "heron\r", "next"},
    {"256 characters", std::string(256, 'z') + "\nnext", true, std::string(256, 'z'), "next"},
    {"longer line kept whole", k300 + "\nnext", true, k300, "next"},
    {"longer line at the input's end", k300, true, k300, ""},
    {"a line of a megabyte", std::string(1 << 20, 'y') + "\nnext", true, std::string(1 << 20, 'y'), "next"},
    {"typed NUL ends the pattern", std::string("ab\0cd\nnext", 10), true, "ab", "next"},
};

TEST(PatternLine, ReadsOneWholeLine) {
    for (const auto& c : kPatternLineCases) {
        SCOPED_TRACE(c.name);
        std::FILE* in = stream_holding(c.input);
        // The old value must go even when nothing is read: at the input's end the expected pattern
        // is empty.
        std::string pattern = "stale";
        EXPECT_EQ(read_pattern_line(in, pattern), c.read);
        EXPECT_EQ(pattern, c.pattern);
        std::string rest;
        for (int ch = std::getc(in); ch != EOF; ch = std::getc(in)) rest += static_cast<char>(ch);
        EXPECT_EQ(rest, c.left_over);
        std::fclose(in);
    }
}

// The prompt first; the terminator goes over the benchmark's copy behind the text.
TEST(DumpContexts, PromptsThenSearchesTheTerminatedText) {
    const char* prompt = "Input Pattern (it is case-sensitive; hit only 'Enter' to skip): ";
    const std::string text = "ab\nab";
    // Without a terminator at offset 5 the seam would read abab, and the last case would find ba
    // at offset 4.
    std::string buffer = text + text;  // the copy benchmark leaves a second copy behind the text
    // After the prompt, an empty line prints nothing, while the end of input gives a line feed.
    for (const auto& [typed, expected] : {std::pair<std::string, std::string>{"ab\n", context(1, 1, "ab", text) +
                                                                                            context(2, 2, "ab", text)},
                                          {"\n", ""},
                                          {"", "\n"},
                                          {"ba\n", ""}}) {
        SCOPED_TRACE(typed);
        std::FILE* in = stream_holding(typed);
        const std::string out = written_by([&](std::FILE* out) {
            dump_contexts(reinterpret_cast<std::uint8_t*>(buffer.data()), text.size(), "out.txt", in, out);
        });
        std::fclose(in);
        EXPECT_EQ(out, prompt + expected);
    }
}

}  // namespace
