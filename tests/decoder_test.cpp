#include <gtest/gtest.h>

#include <algorithm>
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

// Appends the tokens of a match of any length to a stream, through the compressor's emitter.
void append_match(Bytes& stream, std::int32_t length, std::int32_t distance) {
    std::uint8_t sink_buffer[256];
    ByteSink sink{sink_buffer, sizeof sink_buffer, 0, append_to_bytes, &stream};
    TokenOutput out{sink, {}};
    write_match(length, distance, out);
    sink.flush();
}

// Appends literal runs of `count` random bytes.
void append_literals(Bytes& stream, std::size_t count, std::mt19937& random) {
    while (count != 0) {
        const std::size_t run = std::min<std::size_t>(count, 64);
        stream.push_back(static_cast<std::uint8_t>(run - 1));
        for (std::size_t i = 0; i < run; ++i) stream.push_back(static_cast<std::uint8_t>(random()));
        count -= run;
    }
}

// The fast copies handle a source closer than their move width by widening the pattern: every
// distance from 1 to 40, each with every length from 1 to 64 in every form that carries it.
TEST(ReadingRules, OverlappingMatchesAtEveryShortDistanceAndLength) {
    std::mt19937 random(40);
    Bytes stream;
    append_literals(stream, 40, random);
    for (std::int32_t distance = 1; distance <= 40; ++distance) {
        for (std::int32_t length = 1; length <= 64; ++length) {
            append_match(stream, length, distance);
            // The same match in the two-byte-distance form, which also carries short lengths.
            stream.push_back(static_cast<std::uint8_t>(0x80 | (length - 1)));
            stream.push_back(0);
            stream.push_back(static_cast<std::uint8_t>(distance - 1));
            append_literals(stream, 1 + random() % 3, random);
        }
    }
    const Bytes expected = reference_decode(stream);
    for (std::size_t slice : {std::size_t{1} << 20, std::size_t{7}, std::size_t{100}}) {
        EXPECT_TRUE(ring_decode(stream, slice) == expected) << "slice " << slice;
        EXPECT_TRUE(linear_decode(stream, slice) == expected) << "slice " << slice;
    }
    // Linear buffers that fill, and grow, at every place near the fast path's limit.
    for (std::uint64_t capacity = 60; capacity <= 200; ++capacity)
        ASSERT_TRUE(linear_decode(stream, stream.size(), capacity) == expected) << "capacity " << capacity;
}

// Random tokens of every form: literal runs, matches close enough to overlap, matches from
// anywhere in the history and from before the start of the output.
void append_random_tokens(Bytes& stream, int count, std::mt19937& random) {
    for (int i = 0; i < count; ++i) {
        const auto length = static_cast<std::int32_t>(1 + random() % 64);
        switch (random() % 4) {
        case 0: append_literals(stream, static_cast<std::size_t>(length), random); break;
        case 1: append_match(stream, length, static_cast<std::int32_t>(1 + random() % 40)); break;
        case 2: append_match(stream, length, static_cast<std::int32_t>(1 + random() % 70000)); break;
        default: append_match(stream, length, static_cast<std::int32_t>(qmsh::kRingSize - random() % 200)); break;
        }
    }
}

// The streaming window's ring is longer than the 16 MiB window, wraps through a slack area
// behind its end, and drains every 1 MiB: tokens written across each of those places, at many
// offsets from them, decode as the plain reader does.
TEST(ReadingRules, TokensAcrossTheRingEndTheSlackAndTheDrainPoints) {
    std::mt19937 random(2024);
    const std::size_t ring_end = qmsh::RingWindow::kLength;
    for (std::size_t before : {0, 1, 2, 15, 16, 17, 31, 33, 63, 64, 65, 130}) {
        Bytes stream;
        append_literals(stream, ring_end - before - 2000, random);
        // Ends well past the ring's end, crossing it and the drain points near it in every form.
        append_random_tokens(stream, 400, random);
        const Bytes expected = reference_decode(stream);
        ASSERT_GT(expected.size(), ring_end + 2 * qmsh::kWildOverrun);
        SCOPED_TRACE(before);
        ASSERT_TRUE(ring_decode(stream, 1 << 20) == expected);
        ASSERT_TRUE(ring_decode(stream, 4097) == expected);
    }
}

// More than two turns of the ring in mixed tokens, so the wrap meets tokens of every kind.
TEST(ReadingRules, RandomTokensOverTwoRingTurns) {
    std::mt19937 random(77);
    Bytes stream;
    append_literals(stream, 300000, random);
    while (reference_decode(stream).size() < 2 * std::size_t{qmsh::RingWindow::kLength} + 100000)
        append_random_tokens(stream, 200000, random);
    const Bytes expected = reference_decode(stream);
    EXPECT_TRUE(ring_decode(stream, 1 << 20) == expected);
    EXPECT_TRUE(ring_decode(stream, 65537) == expected);
    EXPECT_TRUE(linear_decode(stream, 1 << 20) == expected);
}

// A stream cut after every byte of its last tokens decodes to the output of its whole tokens.
TEST(ReadingRules, TruncatedStreamsAgreeWithTheReference) {
    std::mt19937 random(5);
    Bytes whole;
    append_literals(whole, 3000, random);
    append_random_tokens(whole, 300, random);
    for (std::size_t cut = whole.size() > 400 ? whole.size() - 400 : 0; cut <= whole.size(); ++cut) {
        const Bytes stream(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        bool reference_cut = false, ring_cut = false;
        const Bytes expected = reference_decode(stream, &reference_cut);
        ASSERT_TRUE(ring_decode(stream, 1 << 20, &ring_cut) == expected) << "cut " << cut;
        ASSERT_EQ(ring_cut, reference_cut);
        ASSERT_TRUE(linear_decode(stream, 1000) == expected) << "cut " << cut;
    }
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
