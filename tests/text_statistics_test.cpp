#include "dumper/text_statistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "test_support.h"

namespace {

// The rule byte by byte: a line feed ends a line; any other byte lengthens the current one.
LineStatistics reference_statistics(const std::uint8_t* text, std::size_t length) {
    LineStatistics stats;
    std::uint64_t current = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] == '\n') {
            ++stats.lines;
            stats.longest = std::max(stats.longest, current);
            current = 0;
        } else {
            ++current;
        }
    }
    return stats;
}

struct StatisticsCase {
    std::string text;
    std::uint64_t lines;
    std::uint64_t longest;
};

TEST(LineStatistics, ExamplesTable) {
    const StatisticsCase cases[] = {
        {"", 0, 0},
        {"a\nbc\n", 2, 2},
        {"a\r\nbc\r\n", 2, 3},  // the carriage return counts
        {"abc", 0, 0},          // bytes after the last line feed are no line
        {"a\nbcdef", 1, 1},
        {"\n\n", 2, 0},
        {std::string("\0\0\0\n", 4), 1, 3},  // zero bytes count too
        {std::string(100, 'x') + "\n" + std::string(200, 'y'), 1, 100},
        {"12345678\n12345678901234567\n", 2, 17},  // line feeds at word edges
        {std::string(8, '\n'), 8, 0},
        {std::string(7, 'a') + "\n" + std::string(8, 'b') + "\n", 2, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        const auto* text = reinterpret_cast<const std::uint8_t*>(c.text.data());
        const LineStatistics stats = line_statistics(text, c.text.size());
        EXPECT_EQ(stats.lines, c.lines);
        EXPECT_EQ(stats.longest, c.longest);
        EXPECT_EQ(count_line_feeds(text, c.text.size()), c.lines);
    }
}

// Random texts at every alignment, dense and sparse in line feeds, with CR and NUL bytes.
TEST(LineStatistics, WordScansAgreeWithTheByteRule) {
    std::mt19937_64 random(4242);
    for (int round = 0; round < 2000; ++round) {
        const std::size_t length = random() % (round < 1000 ? 80 : 5000);
        const unsigned line_feed_odds = 1 + static_cast<unsigned>(random() % 200);
        Bytes buffer(length + 8);
        for (auto& b : buffer) {
            const auto r = static_cast<unsigned>(random());
            b = r % line_feed_odds == 0 ? '\n' : static_cast<std::uint8_t>(r >> 8);
        }
        const std::size_t offset = random() % 8;
        const std::uint8_t* text = buffer.data() + offset;
        const LineStatistics expected = reference_statistics(text, length);
        const LineStatistics stats = line_statistics(text, length);
        ASSERT_EQ(stats.lines, expected.lines) << "round " << round;
        ASSERT_EQ(stats.longest, expected.longest) << "round " << round;
        ASSERT_EQ(count_line_feeds(text, length), expected.lines) << "round " << round;
        // Split into random parts, as the decoder hands them over.
        LineCounter counter;
        for (std::size_t from = 0; from < length;) {
            const std::size_t to = std::min(length, from + 1 + random() % 300);
            counter.add(text, from, to);
            from = to;
        }
        ASSERT_EQ(counter.statistics().lines, expected.lines) << "round " << round;
        ASSERT_EQ(counter.statistics().longest, expected.longest) << "round " << round;
    }
}

// More than 255 words of line feeds: every byte lane of the counter fills up and is summed.
TEST(LineStatistics, CountsLongRunsOfLineFeeds) {
    for (std::size_t length : {std::size_t{2039}, std::size_t{2040}, std::size_t{2041}, std::size_t{100003}}) {
        const Bytes text(length, '\n');
        EXPECT_EQ(count_line_feeds(text.data(), length), length);
        EXPECT_EQ(line_statistics(text.data(), length).lines, length);
    }
}

}  // namespace
