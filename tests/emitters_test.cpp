/*
 * Checks the exact bytes that the match and literal emitters produce, one token form at a time.
 * Each test gives an emitter a fresh capture, flushes it and compares the collected bytes with a
 * hand-written expectation. The match tests also compare the per-form counters, and the literal
 * tests the pending count left behind.
 */
#include "codec/tokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

using namespace qmsh;

namespace {

// Collects what the emitters write, through a deliberately small sink so that tokens cross
// drain boundaries.
struct Capture {
    Bytes written;
    std::uint8_t buffer[70];
    // The sink holds pointers to the two members above, so a copied capture would still write into
    // the original.
    ByteSink sink{buffer, sizeof buffer, 0, append_to_bytes, &written};
    TokenOutput out{sink, {}};

    Bytes finish() {
        sink.flush();
        return written;
    }
};

TEST(WriteMatch, FormAndBytesTable) {
    struct Case {
        int length;
        int distance;
        Bytes expected;
        // Tokens expected per form; a split match counts once for each piece, so length 70 at
        // distance 5 gives 1, 1, 0.
        std::uint64_t d1, d2, d3;
    };
    // The shortest form packs length - 4 and distance - 1: length 5 at 2048 is 0x40 + (1 << 3) +
    // 7, then 0xFF. Lengths outside 4 to 11 need a longer form even at distance 1.
    const Case cases[] = {
        {4, 1, {0x40, 0x00}, 1, 0, 0},
        {11, 2048, {0x7F, 0xFF}, 1, 0, 0},
        {5, 2048, {0x4F, 0xFF}, 1, 0, 0},
        {12, 1, {0x8B, 0x00, 0x00}, 0, 1, 0},
        {3, 1, {0x82, 0x00, 0x00}, 0, 1, 0},
        {4, 2049, {0x83, 0x08, 0x00}, 0, 1, 0},
        {64, 65536, {0xBF, 0xFF, 0xFF}, 0, 1, 0},
        {4, 65537, {0xC3, 0x01, 0x00, 0x00}, 0, 0, 1},
        {64, 16777215, {0xFF, 0xFF, 0xFF, 0xFE}, 0, 0, 1},
        {64, 16777216, {0xFF, 0xFF, 0xFF, 0xFF}, 0, 0, 1},
        {70, 5, {0xBF, 0x00, 0x04, 0x50, 0x04}, 1, 1, 0},
        {65, 100, {0xBF, 0x00, 0x63, 0x80, 0x00, 0x63}, 0, 2, 0},
        {130, 2049, {0xBF, 0x08, 0x00, 0xBF, 0x08, 0x00, 0x81, 0x08, 0x00}, 0, 3, 0},
        {0, 1, {}, 0, 0, 0},
        {-3, 1, {}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "length " << c.length << " distance " << c.distance);
        Capture capture;
        write_match(c.length, c.distance, capture.out);
        EXPECT_EQ(capture.finish(), c.expected);
        EXPECT_EQ(capture.out.counters.distance1, c.d1);
        EXPECT_EQ(capture.out.counters.distance2, c.d2);
        EXPECT_EQ(capture.out.counters.distance3, c.d3);
    }
}

TEST(WriteLiteral, SplitsIntoRunsOfAtMost64OldestFirst) {
    Bytes data(200);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i);

    Capture three;
    std::int32_t pending = 3;
    // The position passed is the end of the run, so the leading x must not appear.
    const Bytes abc = bytes_of("xabc");
    write_literal(abc.data(), 4, pending, three.out);
    EXPECT_EQ(three.finish(), (Bytes{0x02, 'a', 'b', 'c'}));
    EXPECT_EQ(pending, 0);

    Capture many;
    // The run starts at 150 - 130 = 20 and splits into 64, 64 and 2.
    pending = 130;
    write_literal(data.data(), 150, pending, many.out);
    Bytes expected{0x3F};
    expected.insert(expected.end(), data.begin() + 20, data.begin() + 84);
    expected.push_back(0x3F);
    expected.insert(expected.end(), data.begin() + 84, data.begin() + 148);
    expected.push_back(0x01);
    expected.insert(expected.end(), data.begin() + 148, data.begin() + 150);
    EXPECT_EQ(many.finish(), expected);
    EXPECT_EQ(pending, 0);

    Capture none;
    pending = 0;
    write_literal(data.data(), 10, pending, none.out);
    pending = -2;
    write_literal(data.data(), 10, pending, none.out);
    EXPECT_TRUE(none.finish().empty());
    EXPECT_EQ(pending, -2);
}

}  // namespace
