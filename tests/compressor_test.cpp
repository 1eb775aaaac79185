// The compressor's bytes and counters: fixed examples, the acceptance rule, the reach of a match,
// and the real compressor against the plain slot-by-slot reference on generated inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "compress/bucket_search.h"
#include "compress/match_table.h"
#include "compress/parse.h"
#include "compressors.h"
#include "decoders.h"
#include "generated_inputs.h"
#include "reference_compressor.h"
#include "test_support.h"
#include "zeroed_memory.h"

using namespace qmsh;

namespace {

Bytes repeated(std::size_t count, std::uint8_t byte) { return Bytes(count, byte); }

TEST(Compressor, ExamplesGiveTheirBytesAndCounters) {
    struct Case {
        const char* name;
        Bytes input;
        Bytes expected;
        std::int64_t cut_offs, hash_breaks0, hash_breaks1;
    };
    const Case cases[] = {
        {"empty", {}, {}, 0, 0, 0},
        {"one byte", bytes_of("q"), {0x00, 0x71}, 0, 0, 0},
        {"seven a", bytes_of("aaaaaaa"), {0x00, 0x61, 0x50, 0x00}, 0, 0, 1},
        {"abc four times", bytes_of("abcabcabcabc"), {0x03, 0x61, 0x62, 0x63, 0x61, 0x60, 0x02}, 0, 0, 1},
        {"100 x",
         repeated(100, 'x'),
         {0x05, 0x78, 0x78, 0x78, 0x78, 0x78, 0x78, 0xBF, 0x00, 0x00, 0x9D, 0x00, 0x00},
         1, 0, 1},
        {"20 zeros", repeated(20, 0), {0x00, 0x00, 0x92, 0x00, 0x00}, 0, 1, 0},
        {"2 zeros", repeated(2, 0), {0x01, 0x00, 0x00}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Compressed real = compress_in_memory(c.input, false);
        EXPECT_EQ(real.bytes, c.expected);
        EXPECT_EQ(real.counters.cut_offs, c.cut_offs);
        EXPECT_EQ(real.counters.hash_breaks[0], c.hash_breaks0);
        EXPECT_EQ(real.counters.hash_breaks[1], c.hash_breaks1);
        const Compressed expected = reference::compress(c.input, false);
        EXPECT_EQ(expected.bytes, c.expected);
        EXPECT_TRUE(expected.counters == real.counters);
        EXPECT_EQ(linear_decode(real.bytes, real.bytes.size() + 1), c.input);
    }
}

// A search over slots written by hand: a block buffer and table set up as the program has them,
// with the bytes and slots a case needs.
class HandMadeTable {
public:
    HandMadeTable() : block_(kBlockBufferSize, false), table_(std::size_t{kTableSlots} * 4, false) {
        finder_ = MatchFinder{table_.as<std::uint32_t>()};
    }
    void put(std::int32_t offset, const std::string& bytes) {
        std::copy(bytes.begin(), bytes.end(), block_.as<std::uint8_t>() + offset);
    }
    // Slot `index` names the position `offset` of the block buffer with the byte found there.
    void slot(std::uint32_t index, std::int32_t offset) {
        finder_.table[index] = (std::uint32_t{block_.as<std::uint8_t>()[offset]} << 24) |
                               (static_cast<std::uint32_t>(offset) & 0xFFFFFF);
    }
    void use_buckets(std::uint32_t order0, std::uint32_t order1) {
        finder_.hashes[0] = order0;
        finder_.hashes[1] = order1;
    }
    FoundMatch find(std::int32_t position, std::int32_t data_end, bool near_distance) {
        const bucket_search::SearchResult result = bucket_search::search_table(
            FlatTable{finder_.table}, finder_.hashes, block_.as<std::uint8_t>(), position, data_end, near_distance);
        bucket_search::count_stops(finder_, result.stops);
        return result.found;
    }
    const MatchFinder& finder() const { return finder_; }

private:
    MappedMemory block_;
    MappedMemory table_;
    MatchFinder finder_;
};

TEST(FindMatch, EquallyLongCandidatesGoToTheNearestWhateverTheirSlots) {
    constexpr std::int32_t far = kBlockStart + 2, near = kBlockStart + 10, here = kBlockStart + 20;
    struct Case {
        const char* name;
        std::uint32_t far_slot, near_slot;  // order 0 bucket at 0, order 1 bucket at 512
    };
    const Case cases[] = {
        {"far first", 0, 1}, {"near first", 1, 0}, {"near in order 1", 0, 512}, {"far in order 1", 512, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandMadeTable t;
        t.put(far, "abcdR");
        t.put(near, "abcdS");
        t.put(here, "abcdQ");
        t.use_buckets(0, 512);
        t.slot(c.far_slot, far);
        t.slot(c.near_slot, near);
        const FoundMatch found = t.find(here, here + 5, false);
        EXPECT_EQ(found.length, 4);
        EXPECT_EQ(found.source, near);
        // 4 bytes is short of order 0's 11, so the search went on through order 1.
        EXPECT_EQ(t.finder().hash_breaks[0], 0);
        EXPECT_EQ(t.finder().hash_breaks[1], 1);
    }
}

// With near-distance priority a good enough match within 65,535 bytes ends the search at once,
// before a longer one in the next slot; without it the longer one wins.
TEST(FindMatch, NearDistancePriorityStopsAtTheFirstGoodEnoughMatch) {
    const std::string text = "the quick brown fox jumps";
    constexpr std::int32_t near = kBlockStart + 100, longer = kBlockStart + 200, here = kBlockStart + 300;
    for (bool near_distance : {false, true}) {
        SCOPED_TRACE(near_distance ? "mode C" : "mode c");
        HandMadeTable t;
        t.put(near, text.substr(0, 12) + "#");
        t.put(longer, text);
        t.put(here, text);
        t.slot(0, near);
        t.slot(1, longer);
        const FoundMatch found = t.find(here, here + static_cast<std::int32_t>(text.size()), near_distance);
        EXPECT_EQ(found.length, near_distance ? 12 : 25);
        EXPECT_EQ(found.source, near_distance ? near : longer);
        EXPECT_EQ(t.finder().hash_breaks[0], 1);
        EXPECT_EQ(t.finder().cut_offs, 0);
    }
}

TEST(AcceptMatch, MinimumLengthGrowsWithTheDistance) {
    struct Case {
        std::int32_t distance;
        std::int32_t shortest_accepted;  // 0: no length is accepted
    };
    const Case cases[] = {
        {0, 0},       {1, 4},          {2047, 4},          {2048, 5},          {65535, 5},
        {65536, 6},   {16777215, 6},   {16777216, 0},      {-1, 0},            {33554432, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        for (std::int32_t length : {0, 1, 3, 4, 5, 6, 48, 1000000}) {
            const bool expected = c.shortest_accepted != 0 && length >= c.shortest_accepted;
            EXPECT_EQ(accept_match(length, c.distance), expected) << "length " << length;
        }
    }
}

struct Token {
    std::uint64_t at;  // output offset of the token's first byte
    std::uint32_t length;
    std::uint32_t distance;  // 0 for a literal run
};

// The tokens of a whole stream (which must not end inside a token), with their output offsets.
std::vector<Token> tokens_of(const Bytes& stream) {
    std::vector<Token> tokens;
    std::uint64_t at = 0;
    for (std::size_t i = 0; i < stream.size();) {
        const std::uint8_t h = stream[i];
        Token t{at, 0, 0};
        if (h < 0x40) {
            t.length = h + 1u;
            i += 1 + t.length;
        } else if (h < 0x80) {
            t.length = (h >> 3) - 4u;
            t.distance = (((h & 7u) << 8) | stream[i + 1]) + 1;
            i += 2;
        } else if (h < 0xC0) {
            t.length = (h & 0x3Fu) + 1;
            t.distance = ((std::uint32_t{stream[i + 1]} << 8) | stream[i + 2]) + 1;
            i += 3;
        } else {
            t.length = (h & 0x3Fu) + 1;
            t.distance = ((std::uint32_t{stream[i + 1]} << 16) | (std::uint32_t{stream[i + 2]} << 8) | stream[i + 3]) + 1;
            i += 4;
        }
        tokens.push_back(t);
        at += t.length;
    }
    return tokens;
}

const Token& token_at(const std::vector<Token>& tokens, std::uint64_t offset) {
    for (const Token& t : tokens)
        if (offset >= t.at && offset < t.at + t.length) return t;
    throw std::out_of_range("offset past the output");
}

// A marked string in a sea of zeros, repeated `distance` bytes later in the next block: the
// second copy is a match exactly when the first lies within reach.
TEST(Compressor, MatchesReachBackSixteenMebibytesLessOneAndNoFurther) {
    const Bytes mark = bytes_of("Quillmarsh reach marker: 0123456789");
    const std::uint64_t first = 1000;
    for (std::uint32_t distance : {16777215u, 16777216u}) {
        SCOPED_TRACE(distance);
        Bytes input(first + distance + mark.size() + 5000, 0);
        std::copy(mark.begin(), mark.end(), input.begin() + static_cast<std::ptrdiff_t>(first));
        std::copy(mark.begin(), mark.end(), input.begin() + static_cast<std::ptrdiff_t>(first + distance));
        const Compressed real = compress_in_memory(input, false);
        ASSERT_EQ(linear_decode(real.bytes, 1 << 20), input);
        const std::vector<Token> tokens = tokens_of(real.bytes);
        const Token& second = token_at(tokens, first + distance);
        if (distance == 16777215u) {
            EXPECT_EQ(second.distance, distance);
            EXPECT_EQ(second.at, first + distance);
        } else {
            EXPECT_EQ(second.distance, 0u) << "the second copy must be literals";
        }
        const Compressed expected = reference::compress(input, false);
        EXPECT_EQ(expected.bytes, real.bytes);
        EXPECT_TRUE(expected.counters == real.counters);
    }
}

void expect_same_as_reference(const Bytes& input, const std::string& name) {
    for (bool near_distance : {false, true}) {
        SCOPED_TRACE(name + (near_distance ? ", mode C" : ", mode c"));
        const Compressed real = compress_in_memory(input, near_distance);
        const Compressed expected = reference::compress(input, near_distance);
        ASSERT_EQ(real.bytes.size(), expected.bytes.size());
        ASSERT_TRUE(real.bytes == expected.bytes);
        EXPECT_TRUE(real.counters == expected.counters);
        ASSERT_TRUE(linear_decode(real.bytes, 1 << 20) == input);
    }
}

TEST(Compressor, SameBytesAndCountersAsTheReference) {
    std::mt19937_64 random(31122026);
    const std::size_t size = 3 << 20;
    expect_same_as_reference(words_text(random, size), "words");
    expect_same_as_reference(two_letters(random, size / 12), "two letters");
    expect_same_as_reference(runs_and_noise(random, size), "runs and noise");
    expect_same_as_reference(records(random, size), "records");
}

// Three blocks: text, then far copies across both boundaries (reaching into the window half, and
// through slots left by the block before it), and a short last block.
TEST(Compressor, SameBytesAndCountersAsTheReferenceOverSeveralBlocks) {
    std::mt19937_64 random(20270101);
    Bytes input = words_text(random, 1 << 20);
    append_far_copies(random, input, 2 * 16777216 + 12345 - input.size());
    const Bytes tail = runs_and_noise(random, 1 << 20);
    input.insert(input.end(), tail.begin(), tail.end());
    append_far_copies(random, input, 1 << 20);
    expect_same_as_reference(input, "three blocks");
}

}  // namespace
