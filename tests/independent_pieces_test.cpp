// Streams of independent pieces: the compressor writes, byte for byte, the concatenation of the
// streams of each piece compressed on its own, on any thread count and for any split of the input.
#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <vector>

#include "bytes.h"
#include "generated_inputs.h"
#include "quillmarsh/qmsh.h"
#include "test_support.h"

namespace {

constexpr std::size_t kUnit = QMSH_INDEPENDENT_UNIT;

int append(void* context, const void* bytes, size_t size) {
    auto* out = static_cast<Bytes*>(context);
    const auto* from = static_cast<const std::uint8_t*>(bytes);
    out->insert(out->end(), from, from + size);
    return 0;
}

Bytes compress_alone(const std::uint8_t* input, std::size_t size, int near_distance) {
    qmsh_compress_options options;
    qmsh_compress_options_init(&options);
    options.near_distance = near_distance;
    Bytes out(qmsh_compress_bound(size));
    size_t written = 0;
    EXPECT_EQ(qmsh_compress(input, size, out.data(), out.size(), &written, &options), QMSH_OK);
    out.resize(written);
    return out;
}

// The input handed over in writes of `write_size` bytes.
Bytes compress_independent(const Bytes& input, std::uint64_t piece, int near_distance, unsigned threads,
                           std::size_t write_size) {
    qmsh_compress_options options;
    qmsh_compress_options_init(&options);
    options.near_distance = near_distance;
    options.threads = threads;
    options.independent = piece;
    Bytes out;
    qmsh_compressor* compressor = nullptr;
    EXPECT_EQ(qmsh_compressor_create(&options, append, &out, &compressor), QMSH_OK);
    for (std::size_t at = 0; at < input.size(); at += write_size)
        EXPECT_EQ(qmsh_compressor_write(compressor, input.data() + at, std::min(write_size, input.size() - at)),
                  QMSH_OK);
    EXPECT_EQ(qmsh_compressor_finish(compressor), QMSH_OK);
    EXPECT_EQ(qmsh_compressor_threads(compressor), threads);
    qmsh_compressor_free(compressor);
    return out;
}

// Two blocks of text, the second a near copy of the first, so that a stream of one piece reaches
// back across the block boundary nearly everywhere, then a short tail that repeats the start.
Bytes repeating_input() {
    std::mt19937_64 random(28);
    Bytes first = words_text(random, 60000);
    while (first.size() < kUnit) first.push_back(first[first.size() - 60000 + random() % 3]);
    first.resize(kUnit);
    Bytes input = first;
    input.insert(input.end(), first.begin(), first.end());
    for (std::size_t at = kUnit; at < input.size(); at += 4099) input[at] = static_cast<std::uint8_t>(random());
    input.insert(input.end(), first.begin(), first.begin() + 300000);
    return input;
}

TEST(IndependentPieces, StreamIsTheConcatenationOfThePiecesOwnStreams) {
    const Bytes input = repeating_input();
    struct Case {
        std::uint64_t piece;
        int near_distance;
    };
    // One block per piece (the last one shorter than the directory's largest block), and two
    // blocks per piece, whose second block reaches back into its first.
    for (const Case c : {Case{kUnit, 0}, Case{kUnit, 1}, Case{2 * kUnit, 0}}) {
        SCOPED_TRACE(c.piece);
        SCOPED_TRACE(c.near_distance ? "mode C" : "mode c");
        Bytes expected;
        for (std::size_t at = 0; at < input.size(); at += c.piece) {
            const Bytes alone = compress_alone(input.data() + at, std::min<std::size_t>(c.piece, input.size() - at),
                                               c.near_distance);
            expected.insert(expected.end(), alone.begin(), alone.end());
        }
        EXPECT_TRUE(compress_independent(input, c.piece, c.near_distance, 1, input.size()) == expected);
        EXPECT_TRUE(compress_independent(input, c.piece, c.near_distance, 3, 1000003) == expected);
        EXPECT_FALSE(compress_alone(input.data(), input.size(), c.near_distance) == expected)
            << "one stream would reach back across the pieces";
    }
}

TEST(IndependentPieces, SizesOutsideTheUnitAndOlderOptionsStructures) {
    qmsh_compress_options options;
    qmsh_compress_options_init(&options);
    EXPECT_EQ(options.independent, 0u);
    qmsh_compressor* compressor = nullptr;
    for (std::uint64_t size : {std::uint64_t{1}, std::uint64_t{kUnit / 2}, std::uint64_t{3 * kUnit + 4096}}) {
        options.independent = size;
        EXPECT_EQ(qmsh_compressor_create(&options, append, nullptr, &compressor), QMSH_ERROR_BAD_ARGUMENT);
        EXPECT_EQ(compressor, nullptr);
    }
    // A caller built against the structure without the field: whatever lies behind its end is not
    // read, and the stream is one piece.
    struct {
        qmsh_compress_options options;
    } older{};
    qmsh_compress_options_init(&older.options);
    older.options.struct_size = offsetof(qmsh_compress_options, independent);
    older.options.independent = 1;
    Bytes out;
    ASSERT_EQ(qmsh_compressor_create(&older.options, append, &out, &compressor), QMSH_OK);
    EXPECT_EQ(qmsh_compressor_write(compressor, "abcabcabc", 9), QMSH_OK);
    EXPECT_EQ(qmsh_compressor_finish(compressor), QMSH_OK);
    qmsh_compressor_free(compressor);
    EXPECT_TRUE(out == compress_alone(reinterpret_cast<const std::uint8_t*>("abcabcabc"), 9, 0));
}

}  // namespace
