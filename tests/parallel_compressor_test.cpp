// The compressor on several threads against the single-threaded one and the plain reference: the
// same bytes and the same counters for every thread count, batch size and segment length.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "compressors.h"
#include "decoders.h"
#include "generated_inputs.h"
#include "reference_compressor.h"
#include "system/cpu_count.h"
#include "test_support.h"

using namespace qmsh;

namespace {

constexpr std::size_t kBlock = 16777216;

// The thread counts every input is compressed with, after one thread: two, a count that leaves
// batches unevenly split, more threads than most machines' cores, and the program's default.
std::vector<unsigned> thread_counts() { return {2, 3, 7, qmsh::system::usable_processors()}; }

void expect_same(const Compressed& actual, const Compressed& expected) {
    ASSERT_EQ(actual.bytes.size(), expected.bytes.size());
    ASSERT_TRUE(actual.bytes == expected.bytes) << "same size, different bytes";
    EXPECT_TRUE(actual.counters == expected.counters);
}

struct LargeCase {
    const char* name;
    std::function<Bytes(std::mt19937_64&)> make;
};

const LargeCase kLargeCases[] = {
    {"empty", [](auto&) { return Bytes{}; }},
    {"one byte", [](auto&) { return Bytes{'q'}; }},
    {"two bytes", [](auto&) { return Bytes{0, 0}; }},
    {"three bytes", [](auto&) { return bytes_of("abc"); }},
#ifndef QUILLMARSH_SANITIZED
    {"exactly one block", [](auto& random) { return sentences(random, kBlock); }},
    {"one block and five bytes", [](auto& random) { return sentences(random, kBlock + 5); }},
    {"forty megabytes of one byte", [](auto&) { return Bytes(40000000, 'z'); }},
    {"twenty megabytes of random bytes", [](auto& random) { return random_bytes(random, 20000000); }},
    {"sentences over three blocks", [](auto& random) { return sentences(random, 2 * kBlock + 999999); }},
    {"sentences and random runs", [](auto& random) { return sentences_and_noise(random, 12000000); }},
#else
    // The sanitizers make every search and every slot write many times slower: inputs of a few
    // megabytes, still many batches each, with the threads' work checked; the full-size table
    // runs in the optimized build.
    {"sentences", [](auto& random) { return sentences(random, 1 << 20); }},
    {"four megabytes of one byte", [](auto&) { return Bytes(4000000, 'z'); }},
    {"random bytes", [](auto& random) { return random_bytes(random, 250000); }},
    {"sentences and random runs", [](auto& random) { return sentences_and_noise(random, 300000); }},
#endif
};

void PrintTo(const LargeCase& c, std::ostream* os) { *os << c.name; }

class ParallelCompressorInputs : public testing::TestWithParam<LargeCase> {};

TEST_P(ParallelCompressorInputs, SameBytesAndCountersForEveryThreadCount) {
    std::mt19937_64 random(424242);
    const Bytes input = GetParam().make(random);
    for (bool near_distance : {false, true}) {
        SCOPED_TRACE(near_distance ? "mode C" : "mode c");
        const Compressed single = compress_in_memory(input, near_distance);
        for (unsigned threads : thread_counts()) {
            SCOPED_TRACE(std::to_string(threads) + " threads");
            ParallelCompressor parallel(ParallelSettings{threads});
            // Fewer would compare one thread with itself.
            ASSERT_EQ(parallel.threads(), threads);
            expect_same(compress_in_memory(input.data(), input.size(), near_distance, parallel), single);
        }
        if (near_distance) {
            ASSERT_TRUE(linear_decode(single.bytes, 1 << 20) == input);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ParallelCompressorInputs, testing::ValuesIn(kLargeCases),
                         [](const auto& info) { return test_name(info.param.name); });

// Tiny batches and segments (and a tail of shorter or longer segments) put a batch's end, a
// segment's start and a hash chunk's start at every kind of place: inside matches, inside the
// first 11 positions of a block, within 11 of its end, and in blocks shorter than a batch.
TEST(ParallelCompressor, SameAsTheReferenceWithTinyBatchesAndSegments) {
    std::mt19937_64 random(777);
    const std::function<Bytes(std::mt19937_64&, std::size_t)> generators[] = {words_text, two_letters, runs_and_noise,
                                                                              records, sentences_and_noise};
    for (int round = 0; round < 120; ++round) {
        const std::size_t size = random() % 4000;
        const Bytes input = generators[round % 5](random, size);
        const bool near_distance = (round / 5) % 2 == 1;
        const ParallelSettings settings{static_cast<unsigned>(2 + random() % 7),
                                        static_cast<std::int32_t>(1 + random() % 700),
                                        static_cast<std::int32_t>(1 + random() % 60),
                                        static_cast<std::int32_t>(random() % 300),
                                        static_cast<std::int32_t>(1 + random() % 20)};
        SCOPED_TRACE("round " + std::to_string(round) + ": " + std::to_string(size) + " bytes, " +
                     std::to_string(settings.threads) + " threads, batches of " +
                     std::to_string(settings.batch_positions) + ", segments of " +
                     std::to_string(settings.segment_positions) + ", the last " +
                     std::to_string(settings.tail_positions) + " in segments of " +
                     std::to_string(settings.tail_segment_positions) + (near_distance ? ", mode C" : ", mode c"));
        ParallelCompressor parallel(settings);
        ASSERT_EQ(parallel.threads(), settings.threads);
        expect_same(compress_in_memory(input.data(), input.size(), near_distance, parallel),
                    reference::compress(input, near_distance));
    }
}

#ifndef QUILLMARSH_SANITIZED
// Batches of a few thousand positions and short segments over several blocks, where slots of
// earlier blocks hold the same low 24 bits as the batch's own positions. (Too slow for the
// sanitizers' builds.)
TEST(ParallelCompressor, SameAsOneThreadWithSmallBatchesOverSeveralBlocks) {
    std::mt19937_64 random(20260101);
    Bytes input = words_text(random, 1 << 20);
    append_far_copies(random, input, kBlock + 3000000 - input.size());
    for (bool near_distance : {false, true}) {
        SCOPED_TRACE(near_distance ? "mode C" : "mode c");
        const Compressed single = compress_in_memory(input, near_distance);
        for (const ParallelSettings settings : {ParallelSettings{3, 4099, 61}, ParallelSettings{5, 65536, 1000}}) {
            SCOPED_TRACE(std::to_string(settings.batch_positions) + " positions a batch");
            ParallelCompressor parallel(settings);
            ASSERT_EQ(parallel.threads(), settings.threads);
            expect_same(compress_in_memory(input.data(), input.size(), near_distance, parallel), single);
        }
    }
}
#endif

TEST(ParallelCompressor, OneThreadIsTheSingleThreadedCompressor) {
    EXPECT_EQ(ParallelCompressor(ParallelSettings{1}).threads(), 1u);
    EXPECT_EQ(ParallelCompressor(ParallelSettings{0}).threads(), 1u);
    const Bytes input = bytes_of("abcabcabcabc");
    ParallelCompressor one(ParallelSettings{1});
    expect_same(compress_in_memory(input.data(), input.size(), false, one), reference::compress(input, false));
}

}  // namespace
