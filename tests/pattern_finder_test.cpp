/*
 * Compares PatternFinder's substring search with a plain byte-by-byte search and with fixed
 * expected offsets. A table first checks both searches against known answers, so that the plain
 * one can then judge thousands of random texts. Further tests hold the search to its given end and
 * run it on long repetitive input. A finder is built from the pattern, then asked for the first
 * match at or after an offset, and kNotFound means there is none.
 */
#include "dumper/pattern_finder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace {

// Every start position in turn, compared byte by byte.
std::size_t reference_find(const std::string& text, std::size_t from, const std::string& pattern) {
    // The pattern's size is added on the left because text.size() - pattern.size() would wrap when
    // the pattern is longer than the text.
    for (std::size_t at = from; at + pattern.size() <= text.size(); ++at)
        if (std::memcmp(text.data() + at, pattern.data(), pattern.size()) == 0) return at;
    return PatternFinder::kNotFound;
}

std::size_t find(const std::string& text, std::size_t from, const std::string& pattern) {
    return PatternFinder(pattern).find(reinterpret_cast<const std::uint8_t*>(text.data()), from, text.size());
}

struct FindCase {
    std::string text;
    std::string pattern;
    std::size_t from;
    std::size_t expected;
};

TEST(PatternFinder, ExamplesTable) {
    const std::size_t none = PatternFinder::kNotFound;
    const FindCase cases[] = {
        {"needle in a haystack", "needle", 0, 0},
        {"a haystack, then the needle", "needle", 0, 21},
        {"aaaa", "aa", 0, 0},
        {"aaaa", "aa", 1, 1},
        {"aaaa", "aa", 2, 2},
        {"aaaa", "aa", 3, none},
        {"abc", "abcd", 0, none},
        {"", "a", 0, none},
        {"ab", "b", 2, none},
        {"abababab", "abab", 1, 2},
        {"aabaabaaab", "aab", 4, 7},
        {"xx\r\nyy", "\r\n", 0, 2},
        {"zzzzzzzzzzzzzzzzzzzzba", "ba", 0, 20},
        {"mississippi", "issip", 0, 4},
        {"mississippi", "ssi", 3, 5},
        {"abcabcabd", "abcabd", 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text) + " / " + testing::PrintToString(c.pattern));
        // The reference has to pass the table too, since the random test below takes its answers
        // as the truth.
        EXPECT_EQ(reference_find(c.text, c.from, c.pattern), c.expected);
        EXPECT_EQ(find(c.text, c.from, c.pattern), c.expected);
    }
}

// Small alphabets make periodic patterns, near misses and overlapping occurrences common; every
// occurrence is found in turn, restarting one past the last, as the context search does.
TEST(PatternFinder, AgreesWithByteByByteSearchOnRandomTexts) {
    std::mt19937_64 random(99);
    // The last alphabet holds a zero byte, so its length is given; built from the bare literal,
    // the string would stop after "a".
    const std::string alphabets[] = {"ab", "abc", "a\r\n", "abcdefghijklmnopqrstuvwxyz \n", std::string("a\0b", 3)};
    for (int round = 0; round < 4000; ++round) {
        const std::string& alphabet = alphabets[round % 5];
        auto letter = [&] { return alphabet[random() % alphabet.size()]; };
        std::string text(random() % 600, ' ');
        for (auto& c : text) c = letter();
        std::string pattern;
        // Every seventh round allows patterns of up to 300 bytes, the others up to 9, so both long
        // and short patterns meet texts of 0 to 599 bytes.
        const std::size_t length = 1 + random() % (round % 7 == 0 ? 300 : 9);
        if (random() % 2 == 0 && text.size() >= length) {
            // Cut from the text itself, so at least one occurrence is certain; the + 1 lets the
            // cut end on the last byte.
            pattern = text.substr(random() % (text.size() - length + 1), length);
        } else {
            // Often a power of a short word: the periodic branch.
            const std::string word = std::string(1 + random() % 3, ' ');
            pattern.resize(length);
            std::string seed = word;
            for (auto& c : seed) c = letter();
            // Repeats a seed of one to three letters and redraws about one letter in 13, which
            // gives patterns that are periodic but for a few places.
            for (std::size_t i = 0; i < length; ++i) pattern[i] = random() % 13 == 0 ? letter() : seed[i % seed.size()];
        }
        const PatternFinder finder(pattern);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
        std::size_t from = 0;
        for (;;) {
            const std::size_t expected = reference_find(text, from, pattern);
            ASSERT_EQ(finder.find(bytes, from, text.size()), expected)
                << "round " << round << " from " << from << " text " << testing::PrintToString(text)
                << " pattern " << testing::PrintToString(pattern);
            if (expected == PatternFinder::kNotFound) break;
            // Steps one byte, not a pattern's length, so overlapping matches count: "aa" in "aaaa"
            // is found at 0, 1 and 2.
            from = expected + 1;
        }
    }
}

// The search never looks at a byte at or past `end`, even where the buffer goes on.
TEST(PatternFinder, StopsAtTheGivenEnd) {
    const std::string text = "abcabcXYZ";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    // Z is at index 8, so an end of 8 leaves the match one byte short and an end of 9 completes
    // it.
    EXPECT_EQ(PatternFinder("XYZ").find(bytes, 0, 8), PatternFinder::kNotFound);
    EXPECT_EQ(PatternFinder("XYZ").find(bytes, 0, 9), 6u);
    // The c at index 2 lies before the start and the one at 5 is the end itself, so nothing is in
    // range.
    EXPECT_EQ(PatternFinder("c").find(bytes, 3, 5), PatternFinder::kNotFound);
    EXPECT_EQ(PatternFinder("c").find(bytes, 3, 6), 5u);
}

// Texts and patterns on which a search that restarts per byte, or compares from the pattern's
// end, would compare about n * m bytes.
TEST(PatternFinder, LongRepetitivePatternsInALongRepetitiveText) {
    const std::string text(4u << 20, 'a');
    // Against 4 MiB of a's, each start matches 255 bytes before failing; comparing afresh at every
    // start would take about 2^30 comparisons.
    const std::string mismatch_last = std::string(255, 'a') + "b";
    const std::string mismatch_first = "b" + std::string(255, 'a');
    EXPECT_EQ(find(text, 0, mismatch_last), PatternFinder::kNotFound);
    EXPECT_EQ(find(text, 0, mismatch_first), PatternFinder::kNotFound);
    // The added b is at index text.size(), and the pattern has 255 bytes before its own b, which
    // fixes the start.
    EXPECT_EQ(find(text + "b", 0, mismatch_last), text.size() - 255);
    EXPECT_EQ(find("b" + text, 0, mismatch_first), 0u);
    EXPECT_EQ(find(text, 12345, std::string(256, 'a')), 12345u);
}

}  // namespace
