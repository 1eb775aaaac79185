// The match table in its two forms: the directory of written chunks against a plain map of
// chunks, and the compressor that picks a form by the input's size, around the size where it
// moves to the whole table, against the plain reference.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "compress/chunk_directory.h"
#include "compress/single_thread_compressor.h"
#include "compress/stream_compressor.h"
#include "compressors.h"
#include "generated_inputs.h"
#include "reference_compressor.h"
#include "test_support.h"
#include "zeroed_memory.h"

using namespace qmsh;

namespace {

constexpr std::uint32_t kChunk = 64;

// The table as plainly as it can be kept: a map from a chunk's index to its slots, and a chunk of
// zeros for every other.
struct NaiveTable {
    struct alignas(64) Chunk {
        std::uint32_t slots[kChunk] = {};
    };
    std::unordered_map<std::uint32_t, Chunk> chunks;
    Chunk zeros;

    const std::uint32_t* chunk(std::uint32_t first) const {
        const auto found = chunks.find(first / kChunk);
        return found == chunks.end() ? zeros.slots : found->second.slots;
    }
    void write(std::uint32_t slot, std::uint32_t value) { chunks[slot / kChunk].slots[slot % kChunk] = value; }
    void prefetch(std::uint32_t, std::uint32_t) const {}
};

void expect_same_chunks(const ChunkDirectory& directory, const NaiveTable& naive, std::uint32_t chunk_index) {
    const std::uint32_t* const got = directory.chunk(chunk_index * kChunk);
    const std::uint32_t* const expected = naive.chunk(chunk_index * kChunk);
    ASSERT_TRUE(std::equal(got, got + kChunk, expected)) << "chunk " << chunk_index;
}

// Writes that crowd a few chunks, scatter over the whole table, hit its first and last slots and
// write zeros, up to the most chunks the reservation allows.
TEST(ChunkDirectory, ReadsBackEveryWriteAndZerosElsewhereThenMovesIntoTheWholeTable) {
    std::mt19937_64 random(15);
    for (const std::size_t positions : {std::size_t{1}, std::size_t{5}, std::size_t{1000}, std::size_t{40000}}) {
        SCOPED_TRACE(std::to_string(positions) + " positions");
        ChunkDirectory directory;
        ASSERT_TRUE(directory.reserve(positions));
        NaiveTable naive;
        std::vector<std::uint32_t> written_chunks;
        const auto write = [&](std::uint32_t slot, std::uint32_t value) {
            if (naive.chunks.find(slot / kChunk) == naive.chunks.end()) written_chunks.push_back(slot / kChunk);
            directory.write(slot, value);
            naive.write(slot, value);
        };
        write(0, 0xFFFFFFFFu);
        write(kTableSlots - 1, 0x12345678u);
        for (std::size_t i = 2; i < 2 * positions; ++i) {
            const std::uint32_t slot = i % 3 == 0 ? static_cast<std::uint32_t>(random() % 512)
                                                  : static_cast<std::uint32_t>(random() % kTableSlots);
            write(slot, random() % 5 == 0 ? 0 : static_cast<std::uint32_t>(random()));
        }
        // Rewrites change no chunk count.
        for (int i = 0; i < 100; ++i) write(written_chunks[random() % written_chunks.size()] * kChunk + 7, 42);
        EXPECT_EQ(directory.chunks(), naive.chunks.size());
        for (std::uint32_t chunk_index : written_chunks) expect_same_chunks(directory, naive, chunk_index);
        for (int i = 0; i < 1000; ++i)
            expect_same_chunks(directory, naive, static_cast<std::uint32_t>(random() % (kTableSlots / kChunk)));

        const MappedMemory whole(std::size_t{kTableSlots} * 4, false);
        auto* const slots = whole.as<std::uint32_t>();
        directory.move_into(slots);
        EXPECT_EQ(directory.chunks(), 0u);
        for (std::uint32_t chunk_index : written_chunks) {
            const std::uint32_t* const expected = naive.chunk(chunk_index * kChunk);
            ASSERT_TRUE(std::equal(slots + chunk_index * kChunk, slots + (chunk_index + 1) * kChunk, expected));
        }
        for (int i = 0; i < 1000; ++i) {
            const auto chunk_index = static_cast<std::uint32_t>(random() % (kTableSlots / kChunk));
            const std::uint32_t* const expected = naive.chunk(chunk_index * kChunk);
            ASSERT_TRUE(std::equal(slots + chunk_index * kChunk, slots + (chunk_index + 1) * kChunk, expected));
        }
    }
}

// The tokens and counters of blocks compressed one after another, each copied into the block half
// first, by `compress_block`. A short block is then also copied into the window half, where a full
// one moves: the next block's searches then find real bytes at the positions that its slots name,
// so that a slot lost between the blocks shows.
Compressed compress_blocks(const Bytes& input, const std::vector<std::size_t>& block_sizes,
                           const std::function<void(std::uint8_t*, std::int32_t, TokenOutput&)>& compress_block,
                           const std::function<CompressionCounters()>& counters) {
    const MappedMemory block_memory(kBlockBufferSize, false);
    auto* const data = block_memory.as<std::uint8_t>();
    Compressed result;
    std::uint8_t buffer[4096];
    ByteSink sink{buffer, sizeof buffer, 0, append_to_bytes, &result.bytes};
    TokenOutput out{sink, {}};
    std::size_t at = 0;
    for (const std::size_t size : block_sizes) {
        std::copy(input.begin() + static_cast<std::ptrdiff_t>(at),
                  input.begin() + static_cast<std::ptrdiff_t>(at + size), data + kBlockStart);
        compress_block(data, kBlockStart + static_cast<std::int32_t>(size), out);
        if (size < static_cast<std::size_t>(kBlockSize)) std::copy(data + kBlockStart, data + kBlockStart + size, data);
        at += size;
    }
    sink.flush();
    result.counters = counters();
    result.counters.distances = out.counters;
    return result;
}

CompressionCounters counters_of(const MatchFinder& finder) {
    return {{}, finder.cut_offs, {finder.hash_breaks[0], finder.hash_breaks[1]}};
}

// Blocks over the plain table.
Compressed compress_naively(const Bytes& input, const std::vector<std::size_t>& block_sizes, bool near_distance) {
    NaiveTable table;
    MatchFinder finder{nullptr, {0, 0}, 0, {0, 0}};
    return compress_blocks(
        input, block_sizes,
        [&](std::uint8_t* data, std::int32_t data_end, TokenOutput& out) {
            compress_block(table, finder, data, data_end, near_distance, out);
        },
        [&] { return counters_of(finder); });
}

// Blocks through the compressor that picks the table's form; `forms` gets the form after each.
Compressed compress_blocks_by_size(const Bytes& input, const std::vector<std::size_t>& block_sizes, bool near_distance,
                            unsigned threads, std::vector<TableForm>* forms = nullptr) {
    const MappedMemory table_memory(std::size_t{kTableSlots} * 4, false);
    StreamCompressor compressor(table_memory.as<std::uint32_t>(), ParallelSettings{threads});
    return compress_blocks(
        input, block_sizes,
        [&](std::uint8_t* data, std::int32_t data_end, TokenOutput& out) {
            compressor.compress_block(data, data_end, near_distance, out);
            if (forms != nullptr) forms->push_back(compressor.form());
            // Over the whole table the blocks ran on the threads asked for, not on one.
            if (compressor.form() == TableForm::Whole) {
                EXPECT_EQ(compressor.threads(), threads);
            }
        },
        [&] { return counters_of(compressor.finder()); });
}

void expect_same(const Compressed& actual, const Compressed& expected) {
    ASSERT_EQ(actual.bytes.size(), expected.bytes.size());
    ASSERT_TRUE(actual.bytes == expected.bytes) << "same size, different bytes";
    EXPECT_TRUE(actual.counters == expected.counters);
}

// Small inputs of every kind: the directory's blocks against the plain table and the reference.
TEST(TableForms, ASmallInputOverTheDirectoryIsTheReferencesStream) {
    std::mt19937_64 random(1515);
    const std::function<Bytes(std::mt19937_64&, std::size_t)> generators[] = {words_text, two_letters, runs_and_noise,
                                                                              records, sentences_and_noise};
    for (int round = 0; round < 40; ++round) {
        const std::size_t size = 1 + random() % (round < 30 ? 5000 : 150000);
        const Bytes input = generators[round % 5](random, size);
        const bool near_distance = (round / 5) % 2 == 1;
        SCOPED_TRACE("round " + std::to_string(round) + ": " + std::to_string(size) + " bytes" +
                     (near_distance ? ", mode C" : ", mode c"));
        std::vector<TableForm> forms;
        const Compressed by_size = compress_blocks_by_size(input, {input.size()}, near_distance, 4, &forms);
        ASSERT_EQ(forms, std::vector<TableForm>{TableForm::Directory});
        expect_same(by_size, reference::compress(input, near_distance));
        expect_same(by_size, compress_naively(input, {input.size()}, near_distance));
    }
}

// A first block of the directory followed by more: the chunks move into the whole table, and the
// blocks after it read them there, as they read the plain table's.
TEST(TableForms, BlocksAfterTheDirectorysMoveOnInTheWholeTable) {
    std::mt19937_64 random(2026);
    const Bytes text = words_text(random, 200000);
    const std::vector<std::vector<std::size_t>> sequences = {
        {50000, 150000}, {1, 199999}, {120000, 30000, 50000}, {199999, 1}};
    for (const auto& blocks : sequences) {
        for (bool near_distance : {false, true}) {
            SCOPED_TRACE(std::to_string(blocks.size()) + " blocks from " + std::to_string(blocks[0]) +
                         (near_distance ? ", mode C" : ", mode c"));
            std::vector<TableForm> forms;
            const Compressed by_size = compress_blocks_by_size(text, blocks, near_distance, 3, &forms);
            std::vector<TableForm> expected_forms(blocks.size(), TableForm::Whole);
            expected_forms[0] = TableForm::Directory;
            ASSERT_EQ(forms, expected_forms);
            expect_same(by_size, compress_naively(text, blocks, near_distance));
        }
    }
}

#ifndef QUILLMARSH_SANITIZED
// Around the largest first block that the directory holds: below and at it the directory, one
// byte more the whole table, on several threads; the same stream and counters as the reference.
TEST(TableForms, AroundTheSwitchToTheWholeTableTheStreamIsTheReferences) {
    std::mt19937_64 random(4242);
    const Bytes text = sentences_and_noise(random, kDirectoryPositions + 1);
    const auto limit = static_cast<std::size_t>(kDirectoryPositions);
    for (const std::size_t size : {limit - 1, limit, limit + 1}) {
        SCOPED_TRACE(size);
        const Bytes input(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(size));
        const Compressed expected = reference::compress(input, false);
        std::vector<TableForm> forms;
        const Compressed by_size = compress_blocks_by_size(input, {size}, false, 4, &forms);
        ASSERT_EQ(forms, std::vector<TableForm>{size <= limit ? TableForm::Directory : TableForm::Whole});
        expect_same(by_size, expected);
    }
}
#endif

}  // namespace
