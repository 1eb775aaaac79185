#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "codec/token_shapes.h"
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
    qmsh::ByteSink sink{sink_buffer, sizeof sink_buffer, 0, append_to_bytes, &tail};
    qmsh::TokenOutput out{sink, {}};
    qmsh::write_match(64, 16777216, out);
    qmsh::write_match(64, 16777215, out);
    qmsh::write_match(200, 16777216, out);
    qmsh::write_match(7, 3, out);
    sink.flush();
    stream.insert(stream.end(), tail.begin(), tail.end());

    const Bytes expected = reference_decode(stream);
    ASSERT_EQ(expected.size(), prefix + 64 + 64 + 200 + 7);
    for (std::size_t i = prefix; i < prefix + 64; ++i) ASSERT_EQ(expected[i], expected[i - 16777216]);
    for (std::size_t i = prefix + 64; i < prefix + 128; ++i) ASSERT_EQ(expected[i], expected[i - 16777215]);
    EXPECT_TRUE(ring_decode(stream, 1 << 20) == expected);
    EXPECT_TRUE(ring_decode(stream, 4093) == expected);
    EXPECT_TRUE(linear_decode(stream, 1 << 20) == expected);
    // Past its first 16 MiB the one-shot call copies without a test for the start: the fast loop
    // there carries the far matches too.
    const std::uint64_t before = qmsh::fast_loop_output;
    EXPECT_TRUE(one_shot_decode(stream, expected.size() + 64).output == expected);
    EXPECT_GE(qmsh::fast_loop_output - before, expected.size() - 64 * qmsh::kMaxTokenSize);
}

// Appends the tokens of a match of any length to a stream, through the compressor's emitter.
void append_match(Bytes& stream, std::int32_t length, std::int32_t distance) {
    std::uint8_t sink_buffer[256];
    qmsh::ByteSink sink{sink_buffer, sizeof sink_buffer, 0, append_to_bytes, &stream};
    qmsh::TokenOutput out{sink, {}};
    qmsh::write_match(length, distance, out);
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

// More than two turns of the ring in mixed tokens, so the wrap meets tokens of every kind. The
// fast loop carries the matches whose source lies on the ring's older turn, not the careful path.
TEST(ReadingRules, RandomTokensOverTwoRingTurns) {
    std::mt19937 random(77);
    Bytes stream;
    append_literals(stream, 300000, random);
    while (reference_decode(stream).size() < 2 * std::size_t{qmsh::RingWindow::kLength} + 100000)
        append_random_tokens(stream, 200000, random);
    const Bytes expected = reference_decode(stream);
    const std::uint64_t before = qmsh::fast_loop_output;
    EXPECT_TRUE(ring_decode(stream, 1 << 20) == expected);
    EXPECT_GT(qmsh::fast_loop_output - before, expected.size() / 100 * 99);
    EXPECT_TRUE(ring_decode(stream, 65537) == expected);
    EXPECT_TRUE(linear_decode(stream, 1 << 20) == expected);
}

// Once the ring has wrapped, a source may begin just behind its start, on it, or just before
// it, on the older turn (and run over the ring's end into the new one): matches at every such
// offset and of every length decode as the plain reader does, most of them in the fast loop.
TEST(ReadingRules, SourcesOnEitherSideOfTheRingsStartAfterTheWrap) {
    std::mt19937 random(4242);
    Bytes stream;
    const std::size_t ring_end = qmsh::RingWindow::kLength;
    std::size_t produced = ring_end + 3000 - ring_end % 64;
    append_literals(stream, produced, random);
    for (int round = 0; round < 3; ++round) {
        for (std::int32_t offset = -70; offset <= 70; ++offset) {
            const auto length = static_cast<std::int32_t>(1 + random() % 64);
            const auto index = static_cast<std::int32_t>(produced - ring_end);
            append_match(stream, length, index + offset);
            produced += static_cast<std::size_t>(length);
        }
    }
    const Bytes expected = reference_decode(stream);
    ASSERT_EQ(expected.size(), produced);
    const std::uint64_t before = qmsh::fast_loop_output;
    EXPECT_TRUE(ring_decode(stream, stream.size()) == expected);
    EXPECT_GT(qmsh::fast_loop_output - before, expected.size() / 100 * 99);
    EXPECT_TRUE(ring_decode(stream, 333) == expected);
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

// Checks every entry point against the plain reader on one stream: the one-shot call into a
// buffer of exactly the output's size, one byte more and one byte less; the linear piecewise call
// in slices of one byte and of `slice` bytes, into buffers that grow; the streaming decompressor
// and the ring in slices. With `every_cut`, also the stream cut in two after every byte.
void expect_every_entry_point_agrees(const Bytes& stream, std::size_t slice, bool every_cut) {
    bool cut_short = false;
    const Bytes expected = reference_decode(stream, &cut_short);
    const qmsh_status whole_status = cut_short ? QMSH_ERROR_TRUNCATED_INPUT : QMSH_OK;

    uint64_t scanned = 0;
    ASSERT_EQ(qmsh_decompressed_size(stream.data(), stream.size(), &scanned), whole_status);
    ASSERT_EQ(scanned, expected.size());
    for (std::size_t capacity : {expected.size(), expected.size() + 1}) {
        const OneShot got = one_shot_decode(stream, capacity);
        ASSERT_EQ(got.status, whole_status) << "capacity " << capacity;
        ASSERT_TRUE(got.output == expected) << "capacity " << capacity;
        ASSERT_TRUE(got.guard_intact);
    }
    if (!expected.empty()) {
        // One byte short: nothing past the capacity, and every whole token that fits.
        const std::size_t capacity = expected.size() - 1;
        const OneShot got = one_shot_decode(stream, capacity);
        ASSERT_EQ(got.status, QMSH_ERROR_OUTPUT_TOO_SMALL);
        ASSERT_TRUE(got.guard_intact);
        ASSERT_GT(got.output.size() + 64, capacity);
        ASSERT_TRUE(std::equal(got.output.begin(), got.output.end(), expected.begin()));
    }
    for (std::size_t piece : {std::size_t{1}, slice}) {
        bool linear_cut = false;
        ASSERT_TRUE(linear_decode(stream, piece, 1, &linear_cut) == expected) << "piece " << piece;
        ASSERT_EQ(linear_cut, cut_short);
        bool ring_cut = false;
        ASSERT_TRUE(ring_decode(stream, piece, &ring_cut) == expected) << "piece " << piece;
        ASSERT_EQ(ring_cut, cut_short);
    }
    qmsh_status finish = QMSH_OK;
    ASSERT_TRUE(streaming_decode(stream, {std::min(slice, stream.size())}, &finish) == expected);
    ASSERT_EQ(finish, whole_status);
    if (!every_cut) return;
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        ASSERT_TRUE(streaming_decode(stream, {cut}) == expected) << "cut " << cut;
        ASSERT_TRUE(linear_decode(stream, std::max<std::size_t>(cut, 1), 1) == expected) << "cut " << cut;
    }
}

// Random bytes (every byte string is a stream), the same biased to short distances, streams of
// every token form, and each of those cut short: every entry point decodes them as the plain
// reader does, and a one-shot buffer one byte short is refused without a byte written past it.
TEST(EntryPoints, AgreeWithTheReferenceOnRandomTruncatedAndOverlappingStreams) {
    std::mt19937 random(1414);
    for (int round = 0; round < 120; ++round) {
        Bytes stream;
        switch (round % 3) {
        case 0:
            stream.resize(random() % 400);
            for (auto& b : stream) b = static_cast<std::uint8_t>(random());
            break;
        case 1:
            stream.resize(random() % 400);
            for (auto& b : stream) b = static_cast<std::uint8_t>(random());
            for (std::size_t i = 0; i + 1 < stream.size(); i += 5) stream[i + 1] &= 0x01;
            break;
        default:
            append_literals(stream, 1 + random() % 100, random);
            append_random_tokens(stream, static_cast<int>(random() % 30), random);
            break;
        }
        if (round % 4 == 3 && !stream.empty()) stream.resize(random() % stream.size());
        SCOPED_TRACE(round);
        expect_every_entry_point_agrees(stream, 1 + random() % 97, stream.size() < 200);
    }
}

// Long streams, where the fast loop must carry nearly all of the output in every window: the
// one-shot call, the linear piecewise call and the ring. (Only the first tokens, where matches
// reach before the start, and the last ones, near the buffer's end, take the careful path.)
TEST(EntryPoints, TheFastLoopCarriesLongStreams) {
    std::mt19937 random(99);
    Bytes stream;
    append_literals(stream, 5000, random);
    for (int i = 0; i < 20000; ++i) {
        const auto length = static_cast<std::int32_t>(1 + random() % 64);
        if (random() % 3 == 0) {
            append_literals(stream, static_cast<std::size_t>(length), random);
        } else {
            append_match(stream, length, static_cast<std::int32_t>(1 + random() % 4000));
        }
    }
    const Bytes expected = reference_decode(stream);
    const auto fast_share = [&](const std::function<Bytes()>& decode) {
        const std::uint64_t before = qmsh::fast_loop_output;
        EXPECT_TRUE(decode() == expected);
        return static_cast<double>(qmsh::fast_loop_output - before) / static_cast<double>(expected.size());
    };
    EXPECT_GT(fast_share([&] { return one_shot_decode(stream, expected.size()).output; }), 0.95);
    EXPECT_GT(fast_share([&] { return linear_decode(stream, 65536, expected.size()); }), 0.95);
    EXPECT_GT(fast_share([&] { return ring_decode(stream, 65536); }), 0.95);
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
