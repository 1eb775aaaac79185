#include <gtest/gtest.h>

#include <random>

#include "codec/tokens.h"
#include "decoders.h"

namespace {

struct ReadingCase {
    Bytes stream;
    Bytes expected;
    bool cut_short;
};

TEST(ReadingRules, ExamplesTable) {
    const ReadingCase cases[] = {
        {{0x00, 'a', 0x40, 0x00}, bytes_of("aaaaa"), false},
        {{0x02, 'a', 'b', 'c', 0x40, 0x02, 0x48, 0x00}, bytes_of("abcabcaaaaaa"), false},
        {{0x40, 0x00}, Bytes(4, 0), false},
        {{0x01, 'a', 'b', 0x42, 0x00}, {'a', 'b', 0, 0, 0, 0}, false},
        {{0x05, 'a', 'b'}, bytes_of("ab"), true},
        {{0x80, 0x00}, {}, true},
        {{0x02, 'x', 'y', 'z', 0xC0}, bytes_of("xyz"), true},
        {{}, {}, false},
        // Distance 2: a repeating pair; distance 3 over a length of 64 from a 3-byte seed.
        {{0x01, 'a', 'b', 0x80 | 9, 0x00, 0x01}, bytes_of("abababababab"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.stream));
        bool reference_cut = false;
        EXPECT_EQ(reference_decode(c.stream, &reference_cut), c.expected);
        EXPECT_EQ(reference_cut, c.cut_short);
        for (std::size_t slice : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{1000}}) {
            bool cut = false;
            EXPECT_EQ(ring_decode(c.stream, slice, &cut), c.expected) << "slice " << slice;
            EXPECT_EQ(cut, c.cut_short);
            EXPECT_EQ(linear_decode(c.stream, slice), c.expected) << "slice " << slice;
        }
    }
}

// Every byte string is a valid stream, so random bytes exercise every form, overlap and cut.
TEST(ReadingRules, FastDecodersAgreeWithReferenceOnRandomStreams) {
    std::mt19937_64 random(20261231);
    for (int round = 0; round < 300; ++round) {
        Bytes stream(random() % 5000);
        // Bias towards short distances now and then so that copies overlap their source.
        const bool near = round % 2 == 0;
        for (auto& b : stream) b = static_cast<std::uint8_t>(random());
        if (near)
            for (std::size_t i = 0; i + 1 < stream.size(); i += 7) stream[i + 1] &= 0x03;
        const std::size_t slice = 1 + random() % 200;
        bool reference_cut = false, ring_cut = false;
        const Bytes expected = reference_decode(stream, &reference_cut);
        ASSERT_EQ(ring_decode(stream, slice, &ring_cut), expected) << "round " << round;
        ASSERT_EQ(ring_cut, reference_cut);
        ASSERT_EQ(linear_decode(stream, slice), expected) << "round " << round;
        ASSERT_EQ(linear_decode(stream, stream.size() + 1, 1), expected) << "round " << round;
    }
}

// Builds a stream whose output passes 16 MiB and then copies from the farthest distances.
TEST(ReadingRules, CopiesFromSixteenMebibytesBackAcrossTheRingWrap) {
    std::mt19937 random(7);
    Bytes stream;
    const std::size_t prefix = (std::size_t{1} << 24) + 1024;  // whole 64-byte runs
    for (std::size_t done = 0; done < prefix; done += 64) {
        stream.push_back(0x3F);
        for (int i = 0; i < 64; ++i) stream.push_back(static_cast<std::uint8_t>(random()));
    }
    Bytes tail;
    std::uint8_t sink_buffer[256];
    ByteSink sink{sink_buffer, sizeof sink_buffer, 0, append_to_bytes, &tail};
    TokenOutput out{sink, {}};
    write_match(64, 16777216, out);
    write_match(64, 16777215, out);
    write_match(200, 16777216, out);
    write_match(7, 3, out);
    sink.flush();
    stream.insert(stream.end(), tail.begin(), tail.end());

    const Bytes expected = reference_decode(stream);
    ASSERT_EQ(expected.size(), prefix + 64 + 64 + 200 + 7);
    for (std::size_t i = prefix; i < prefix + 64; ++i) ASSERT_EQ(expected[i], expected[i - 16777216]);
    for (std::size_t i = prefix + 64; i < prefix + 128; ++i) ASSERT_EQ(expected[i], expected[i - 16777215]);
    EXPECT_TRUE(ring_decode(stream, 1 << 20) == expected);
    EXPECT_TRUE(ring_decode(stream, 4093) == expected);
    EXPECT_TRUE(linear_decode(stream, 1 << 20) == expected);
}

TEST(ReadingRules, MatchBeforeTheStartReadsZerosThenItsOwnOutput) {
    // Distance 3 at output position 2: one zero byte, then the bytes just produced.
    const Bytes stream{0x01, 'a', 'b', 0x80 | 5, 0x00, 0x02};
    const Bytes expected{'a', 'b', 0, 'a', 'b', 0, 'a', 'b'};
    EXPECT_EQ(reference_decode(stream), expected);
    EXPECT_EQ(ring_decode(stream, 1), expected);
    EXPECT_EQ(linear_decode(stream, 1), expected);
}

}  // namespace
