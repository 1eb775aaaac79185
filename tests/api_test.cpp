// The C API over a table of inputs: one-shot and streaming compression give the same stream in
// pieces of any size, the same as the program writes; decompression and the size scan give the
// input back; a buffer one byte short is an error, never an overrun; bad calls get their codes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "compress/stream_compressor.h"
#include "compressors.h"
#include "decoders.h"
#include "generated_inputs.h"
#include "quillmarsh/qmsh.h"
#include "test_support.h"

namespace {

constexpr std::size_t kBlock = std::size_t{1} << 24;

// Text that repeats itself soon: large inputs that compress quickly, since most searches stop at
// the first long match.
Bytes quick_text(std::size_t size, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    Bytes out = words_text(random, std::min<std::size_t>(size, 50000));
    while (out.size() < size) out.push_back(out[out.size() - 50000 + random() % 3]);
    out.resize(size);
    return out;
}

struct ApiCase {
    const char* name;
    std::function<Bytes()> make;
};

const ApiCase kInputs[] = {
    {"empty", [] { return Bytes{}; }},
    {"one byte", [] { return Bytes{'q'}; }},
    {"text", [] {
         std::mt19937_64 random(1);
         return words_text(random, 300000);
     }},
    {"runs", [] { return Bytes(100000, 'x'); }},
    {"random", [] {
         std::mt19937_64 random(2);
         Bytes out(40000);
         for (auto& b : out) b = static_cast<std::uint8_t>(random());
         return out;
     }},
    // The largest input whose table is kept as a directory of its chunks, and one byte more, which
    // fills the whole table on several threads; pieces of 65,536 bytes cross the size.
    {"the directory's largest", [] { return quick_text(qmsh::kDirectoryPositions, 7); }},
    {"one byte past the directory's largest", [] { return quick_text(qmsh::kDirectoryPositions + 1, 8); }},
    {"one block less one byte", [] { return quick_text(kBlock - 1, 3); }},
    {"one block", [] { return quick_text(kBlock, 4); }},
    {"one block and one byte", [] { return quick_text(kBlock + 1, 5); }},
    {"several blocks", [] { return quick_text(2 * kBlock + 4321, 6); }},
};

void PrintTo(const ApiCase& c, std::ostream* os) { *os << c.name; }

int append(void* context, const void* bytes, size_t size) {
    auto* out = static_cast<Bytes*>(context);
    const auto* from = static_cast<const std::uint8_t*>(bytes);
    out->insert(out->end(), from, from + size);
    return 0;
}

Bytes compress_one_shot(const Bytes& input, int near_distance) {
    qmsh_compress_options options;
    qmsh_compress_options_init(&options);
    options.near_distance = near_distance;
    Bytes out(qmsh_compress_bound(input.size()));
    size_t size = 0;
    EXPECT_EQ(qmsh_compress(input.data(), input.size(), out.data(), out.size(), &size, &options), QMSH_OK);
    out.resize(size);
    return out;
}

Bytes compress_in_pieces(const Bytes& input, std::size_t piece, int near_distance, unsigned threads,
                         qmsh_compress_counters* counters) {
    qmsh_compress_options options;
    qmsh_compress_options_init(&options);
    options.near_distance = near_distance;
    options.threads = threads;
    Bytes out;
    qmsh_compressor* compressor = nullptr;
    EXPECT_EQ(qmsh_compressor_create(&options, append, &out, &compressor), QMSH_OK);
    for (std::size_t at = 0; at < input.size(); at += piece)
        EXPECT_EQ(qmsh_compressor_write(compressor, input.data() + at, std::min(piece, input.size() - at)), QMSH_OK);
    EXPECT_EQ(qmsh_compressor_finish(compressor), QMSH_OK);
    // An input past the directory's largest ran on the threads asked for, or the comparison with
    // another count would be one thread's with itself (a smaller one runs on one thread anyway).
    EXPECT_EQ(qmsh_compressor_threads(compressor), threads);
    EXPECT_EQ(qmsh_compressor_counters(compressor, counters), QMSH_OK);
    qmsh_compressor_free(compressor);
    return out;
}

Bytes decompress_in_pieces(const Bytes& stream, std::size_t piece) {
    Bytes out;
    qmsh_decompressor* decompressor = nullptr;
    EXPECT_EQ(qmsh_decompressor_create(append, &out, &decompressor), QMSH_OK);
    for (std::size_t at = 0; at < stream.size(); at += piece)
        EXPECT_EQ(qmsh_decompressor_write(decompressor, stream.data() + at, std::min(piece, stream.size() - at)),
                  QMSH_OK);
    EXPECT_EQ(qmsh_decompressor_finish(decompressor), QMSH_OK);
    EXPECT_EQ(qmsh_decompressor_output_size(decompressor), out.size());
    qmsh_decompressor_free(decompressor);
    return out;
}

class Api : public testing::TestWithParam<ApiCase> {};

TEST_P(Api, EveryPathGivesTheSameStreamAndTheInputBack) {
    const Bytes input = GetParam().make();
    TempDir dir;
    write_file(dir / "in", input);
    // Inputs of a block or more go through the main paths only, to keep the run short.
    const bool large = input.size() > 400000;
    const std::vector<int> modes = large ? std::vector<int>{0} : std::vector<int>{0, 1};
    const std::vector<std::size_t> pieces = large ? std::vector<std::size_t>{65536, input.size() + 1}
                                                  : std::vector<std::size_t>{1, 7, 65536, input.size() + 1};
    for (int near_distance : modes) {
        SCOPED_TRACE(near_distance ? "mode C" : "mode c");
        const Bytes stream = compress_one_shot(input, near_distance);
        const Compressed core = compress_in_memory(input, near_distance != 0);
        ASSERT_TRUE(stream == core.bytes) << "the library's stream is the compressor core's";
        ASSERT_EQ(run_program({near_distance ? "C" : "c", (dir / "in").string(), (dir / "out").string()}).status, 0);
        EXPECT_TRUE(read_file(dir / "out") == stream) << "and the program's";
        // Each piece size on another thread count: the stream depends on neither.
        unsigned threads = 0;
        for (std::size_t piece : pieces) {
            threads = threads % 3 + 1;
            SCOPED_TRACE(piece);
            SCOPED_TRACE(threads);
            qmsh_compress_counters counters{};
            EXPECT_TRUE(compress_in_pieces(input, piece, near_distance, threads, &counters) == stream);
            EXPECT_EQ(counters.input_size, input.size());
            EXPECT_EQ(counters.output_size, stream.size());
            EXPECT_EQ(counters.distance1, core.counters.distances.distance1);
            EXPECT_EQ(counters.distance2, core.counters.distances.distance2);
            EXPECT_EQ(counters.distance3, core.counters.distances.distance3);
            EXPECT_EQ(counters.cut_offs, core.counters.cut_offs);
            EXPECT_EQ(counters.hash_breaks[0], core.counters.hash_breaks[0]);
            EXPECT_EQ(counters.hash_breaks[1], core.counters.hash_breaks[1]);
        }
    }

    const Bytes stream = compress_one_shot(input, 0);
    uint64_t size = 0;
    EXPECT_EQ(qmsh_decompressed_size(stream.data(), stream.size(), &size), QMSH_OK);
    EXPECT_EQ(size, input.size());
    Bytes back(input.size());
    size_t produced = 0;
    EXPECT_EQ(qmsh_decompress(stream.data(), stream.size(), back.data(), back.size(), &produced), QMSH_OK);
    EXPECT_EQ(produced, input.size());
    EXPECT_TRUE(back == input);
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{65536}, stream.size() + 1}) {
        SCOPED_TRACE(piece);
        EXPECT_TRUE(decompress_in_pieces(stream, piece) == input);
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, Api, testing::ValuesIn(kInputs), [](const auto& info) { return test_name(info.param.name); });

// The caller's buffer sits in front of guard bytes that must survive every call.
TEST(ApiBuffers, OneByteTooSmallIsAnErrorAndNothingIsWrittenPastTheEnd) {
    std::mt19937_64 random(8);
    const Bytes input = words_text(random, 70000);
    size_t size = 0;
    Bytes stream(qmsh_compress_bound(input.size()));
    ASSERT_EQ(qmsh_compress(input.data(), input.size(), stream.data(), stream.size(), &size, nullptr), QMSH_OK);
    stream.resize(size);

    constexpr std::uint8_t kGuard = 0xA5;
    Bytes short_out(stream.size() - 1 + 64, kGuard);
    size_t written = 1;
    EXPECT_EQ(qmsh_compress(input.data(), input.size(), short_out.data(), stream.size() - 1, &written, nullptr),
              QMSH_ERROR_OUTPUT_TOO_SMALL);
    EXPECT_EQ(written, 0u);
    EXPECT_TRUE(std::all_of(short_out.end() - 64, short_out.end(), [](std::uint8_t b) { return b == kGuard; }));

    // The text one byte short: nothing at or past the capacity, and the output of every whole
    // token that fits before it.
    Bytes short_text(input.size() - 1 + 64, kGuard);
    EXPECT_EQ(qmsh_decompress(stream.data(), stream.size(), short_text.data(), input.size() - 1, &written),
              QMSH_ERROR_OUTPUT_TOO_SMALL);
    EXPECT_TRUE(std::all_of(short_text.end() - 64, short_text.end(), [](std::uint8_t b) { return b == kGuard; }));
    ASSERT_LT(written, input.size());
    EXPECT_GT(written + 64, input.size() - 1);
    EXPECT_TRUE(std::equal(short_text.begin(), short_text.begin() + static_cast<std::ptrdiff_t>(written), input.begin()));
}

TEST(ApiTruncation, AStreamCutInsideATokenGivesItsCompletePartAndSaysSo) {
    const Bytes stream{0x02, 'a', 'b', 'c', 0x40, 0x02, 0x48};  // the last match lacks its distance byte
    uint64_t size = 0;
    EXPECT_EQ(qmsh_decompressed_size(stream.data(), stream.size(), &size), QMSH_ERROR_TRUNCATED_INPUT);
    EXPECT_EQ(size, 7u);
    Bytes out(16);
    size_t produced = 0;
    EXPECT_EQ(qmsh_decompress(stream.data(), stream.size(), out.data(), out.size(), &produced),
              QMSH_ERROR_TRUNCATED_INPUT);
    out.resize(produced);
    EXPECT_EQ(text_of(out), "abcabca");

    Bytes streamed;
    qmsh_decompressor* decompressor = nullptr;
    ASSERT_EQ(qmsh_decompressor_create(append, &streamed, &decompressor), QMSH_OK);
    EXPECT_EQ(qmsh_decompressor_write(decompressor, stream.data(), stream.size()), QMSH_OK);
    EXPECT_EQ(qmsh_decompressor_inside_token(decompressor), 1);
    EXPECT_EQ(qmsh_decompressor_finish(decompressor), QMSH_ERROR_TRUNCATED_INPUT);
    EXPECT_EQ(text_of(streamed), "abcabca");
    EXPECT_EQ(qmsh_decompressor_write(decompressor, stream.data(), 1), QMSH_ERROR_BAD_STATE);
    qmsh_decompressor_free(decompressor);
}

TEST(ApiTruncation, RandomCutStreamsDecodeAsTheReferenceDecodes) {
    std::mt19937_64 random(9);
    for (int round = 0; round < 200; ++round) {
        Bytes stream(1 + random() % 300);
        for (auto& b : stream) b = static_cast<std::uint8_t>(random());
        bool cut = false;
        const Bytes expected = reference_decode(stream, &cut);
        uint64_t size = 0;
        EXPECT_EQ(qmsh_decompressed_size(stream.data(), stream.size(), &size),
                  cut ? QMSH_ERROR_TRUNCATED_INPUT : QMSH_OK);
        ASSERT_EQ(size, expected.size());
        Bytes out(expected.size());
        size_t produced = 0;
        qmsh_decompress(stream.data(), stream.size(), out.data(), out.size(), &produced);
        EXPECT_TRUE(out == expected);
    }
}

// A stream of literal runs and far matches (distances up to the window's reach, some before the
// start) that decodes to `size` bytes or a little more: it wraps the decompressor's history
// several times.
Bytes far_match_stream(std::size_t size, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    Bytes stream;
    for (std::size_t produced = 0; produced < size;) {
        if (random() % 4 == 0) {
            stream.push_back(0x3F);  // 64 literal bytes
            for (int i = 0; i < 64; ++i) stream.push_back(static_cast<std::uint8_t>(random()));
            produced += 64;
        } else {
            const std::uint32_t length = 1 + random() % 64;
            const std::uint32_t distance = static_cast<std::uint32_t>(random() % (1u << 24));  // stored minus one
            stream.insert(stream.end(), {static_cast<std::uint8_t>(0xC0 | (length - 1)),
                                         static_cast<std::uint8_t>(distance >> 16),
                                         static_cast<std::uint8_t>(distance >> 8), static_cast<std::uint8_t>(distance)});
            produced += length;
        }
    }
    return stream;
}

// Keeps the pieces the decompressor handed over and checks, at every call and at the end, that
// the last QMSH_DECOMPRESSOR_PIECES_KEPT of them are still as they were.
struct KeptPieces {
    struct Piece {
        const std::uint8_t* at;
        Bytes bytes;
    };
    std::vector<Piece> kept;
    Bytes output;
    int changed = 0;

    void check() {
        for (const Piece& piece : kept)
            if (std::memcmp(piece.at, piece.bytes.data(), piece.bytes.size()) != 0) ++changed;
    }
};

int keep_piece(void* context, const void* bytes, size_t size) {
    auto& pieces = *static_cast<KeptPieces*>(context);
    pieces.check();
    const auto* from = static_cast<const std::uint8_t*>(bytes);
    pieces.kept.push_back({from, Bytes(from, from + size)});
    if (pieces.kept.size() > QMSH_DECOMPRESSOR_PIECES_KEPT) pieces.kept.erase(pieces.kept.begin());
    pieces.output.insert(pieces.output.end(), from, from + size);
    return 0;
}

TEST(ApiStreaming, PiecesStayUnchangedWhileKeptAndPrefaultingChangesNothing) {
    const Bytes stream = far_match_stream(std::size_t{50} << 20, 12);
    const Bytes expected = reference_decode(stream);
    for (const bool prefault : {false, true}) {
        KeptPieces pieces;
        qmsh_decompressor* decompressor = nullptr;
        ASSERT_EQ(qmsh_decompressor_create(keep_piece, &pieces, &decompressor), QMSH_OK);
        // The history faulted in from another thread while decoding writes into it.
        std::thread prefaulter([&] {
            for (size_t at = 0; prefault;) {
                const size_t next = qmsh_decompressor_prefault(decompressor, at);
                if (next == 0) break;
                EXPECT_GT(next, at);
                at = next;
            }
        });
        for (std::size_t at = 0; at < stream.size(); at += 777777)
            ASSERT_EQ(qmsh_decompressor_write(decompressor, stream.data() + at, std::min<std::size_t>(777777, stream.size() - at)),
                      QMSH_OK);
        ASSERT_EQ(qmsh_decompressor_finish(decompressor), QMSH_OK);
        prefaulter.join();
        pieces.check();
        EXPECT_EQ(pieces.changed, 0);
        EXPECT_TRUE(pieces.output == expected);
        qmsh_decompressor_free(decompressor);
    }
    EXPECT_EQ(qmsh_decompressor_prefault(nullptr, 0), 0u);
}

// Where a reused handle's pieces go: appended, or refused while `refuse` is set.
struct Collected {
    Bytes output;
    bool refuse = false;
};

int collect(void* context, const void* bytes, size_t size) {
    auto& collected = *static_cast<Collected*>(context);
    if (collected.refuse) return 1;
    return append(&collected.output, bytes, size);
}

// A stream that begins with matches reaching before its start, then literal runs and matches of
// any distance, many of them before the start too: the first tokens go through the careful path,
// the rest through the fast loop, both of which must read zeros there.
Bytes stream_starting_before_its_start(std::uint64_t seed) {
    std::mt19937_64 random(seed);
    Bytes stream{0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x07, 0x00, 'a', 0xC0 | 9, 0x00, 0x01, 0x00};
    for (int i = 0; i < 4000; ++i) {
        const std::uint32_t length = 1 + random() % 64;
        if (random() % 3 == 0) {
            stream.push_back(static_cast<std::uint8_t>(length - 1));
            for (std::uint32_t j = 0; j < length; ++j) stream.push_back(static_cast<std::uint8_t>(random()));
        } else {
            const auto distance = static_cast<std::uint32_t>(random() % (random() % 2 ? 100000 : 1u << 24));
            stream.insert(stream.end(), {static_cast<std::uint8_t>(0xC0 | (length - 1)),
                                         static_cast<std::uint8_t>(distance >> 16),
                                         static_cast<std::uint8_t>(distance >> 8), static_cast<std::uint8_t>(distance)});
        }
    }
    return stream;
}

// A handle reset after a stream that filled its whole history (finished, cut inside a token and
// left there, or failed by its write function) decodes the next stream exactly as a new handle
// does, zeros before the start included, in one piece and in pieces split inside tokens.
TEST(ApiStreaming, AResetHandleDecodesTheNextStreamAsANewOneDoes) {
    const Bytes earlier = far_match_stream(std::size_t{20} << 20, 31);  // past the history's 18 MiB
    const Bytes streams[] = {stream_starting_before_its_start(32), far_match_stream(std::size_t{17} << 20, 33)};
    std::vector<Bytes> expected;
    for (const Bytes& stream : streams) {
        expected.push_back(reference_decode(stream));
        ASSERT_TRUE(decompress_in_pieces(stream, stream.size()) == expected.back());
    }
    enum class Left { Finished, InsideAToken, Failed };
    for (const Left left : {Left::Finished, Left::InsideAToken, Left::Failed}) {
        SCOPED_TRACE(static_cast<int>(left));
        Collected collected;
        collected.refuse = left == Left::Failed;
        qmsh_decompressor* decompressor = nullptr;
        ASSERT_EQ(qmsh_decompressor_create(collect, &collected, &decompressor), QMSH_OK);
        const std::size_t given = left == Left::InsideAToken ? earlier.size() - 1 : earlier.size();
        qmsh_decompressor_write(decompressor, earlier.data(), given);
        if (left != Left::InsideAToken) qmsh_decompressor_finish(decompressor);
        ASSERT_EQ(qmsh_decompressor_write(decompressor, "", 0),
                  left == Left::InsideAToken ? QMSH_OK : QMSH_ERROR_BAD_STATE);

        for (std::size_t which = 0; which < std::size(streams); ++which) {
            const Bytes* const stream = &streams[which];
            for (const std::size_t piece : {stream->size(), std::size_t{4093}}) {
                ASSERT_EQ(qmsh_decompressor_reset(decompressor), QMSH_OK);
                EXPECT_EQ(qmsh_decompressor_output_size(decompressor), 0u);
                EXPECT_EQ(qmsh_decompressor_inside_token(decompressor), 0);
                collected = Collected{};
                const std::uint64_t fast_before = qmsh::fast_loop_output;
                for (std::size_t at = 0; at < stream->size(); at += piece)
                    ASSERT_EQ(qmsh_decompressor_write(decompressor, stream->data() + at,
                                                      std::min(piece, stream->size() - at)),
                              QMSH_OK);
                ASSERT_EQ(qmsh_decompressor_finish(decompressor), QMSH_OK);
                EXPECT_EQ(qmsh_decompressor_output_size(decompressor), expected[which].size());
                ASSERT_TRUE(collected.output == expected[which]) << "stream " << which << ", piece " << piece;
                // The matches before the start were the fast loop's, not only the careful path's.
                EXPECT_GT(qmsh::fast_loop_output - fast_before, expected[which].size() * 9 / 10);
            }
        }
        qmsh_decompressor_free(decompressor);
    }
    EXPECT_EQ(qmsh_decompressor_reset(nullptr), QMSH_ERROR_NULL_POINTER);
}

int refuse(void*, const void*, size_t) { return 1; }

TEST(ApiErrors, NullPointersBadArgumentsAndFailedWrites) {
    size_t size = 0;
    uint64_t size64 = 0;
    std::uint8_t byte = 0;
    EXPECT_EQ(qmsh_compress(nullptr, 1, &byte, 1, &size, nullptr), QMSH_ERROR_NULL_POINTER);
    EXPECT_EQ(qmsh_compress(&byte, 1, &byte, 1, nullptr, nullptr), QMSH_ERROR_NULL_POINTER);
    EXPECT_EQ(qmsh_decompress(&byte, 1, nullptr, 4, &size), QMSH_ERROR_NULL_POINTER);
    EXPECT_EQ(qmsh_decompressed_size(nullptr, 3, &size64), QMSH_ERROR_NULL_POINTER);
    EXPECT_EQ(qmsh_compressor_write(nullptr, &byte, 1), QMSH_ERROR_NULL_POINTER);
    EXPECT_EQ(qmsh_compressor_finish(nullptr), QMSH_ERROR_NULL_POINTER);
    EXPECT_EQ(qmsh_decompressor_write(nullptr, &byte, 1), QMSH_ERROR_NULL_POINTER);
    EXPECT_EQ(qmsh_decompressor_finish(nullptr), QMSH_ERROR_NULL_POINTER);
    qmsh_compressor_free(nullptr);
    qmsh_decompressor_free(nullptr);

    qmsh_compressor* compressor = nullptr;
    EXPECT_EQ(qmsh_compressor_create(nullptr, nullptr, nullptr, &compressor), QMSH_ERROR_NULL_POINTER);
    qmsh_compress_options options{};
    options.struct_size = 1;  // from no version of the header
    EXPECT_EQ(qmsh_compressor_create(&options, append, nullptr, &compressor), QMSH_ERROR_BAD_ARGUMENT);
    EXPECT_EQ(compressor, nullptr);

    ASSERT_EQ(qmsh_compressor_create(nullptr, refuse, nullptr, &compressor), QMSH_OK);
    EXPECT_EQ(qmsh_compressor_write(compressor, "abc", 3), QMSH_OK);
    EXPECT_EQ(qmsh_compressor_finish(compressor), QMSH_ERROR_WRITE_FAILED);
    EXPECT_EQ(qmsh_compressor_finish(compressor), QMSH_ERROR_BAD_STATE);
    qmsh_compressor_free(compressor);

    qmsh_decompressor* decompressor = nullptr;
    ASSERT_EQ(qmsh_decompressor_create(refuse, nullptr, &decompressor), QMSH_OK);
    EXPECT_EQ(qmsh_decompressor_write(decompressor, "\x02" "abc", 4), QMSH_OK);
    EXPECT_EQ(qmsh_decompressor_finish(decompressor), QMSH_ERROR_WRITE_FAILED);
    qmsh_decompressor_free(decompressor);
}

TEST(ApiNames, StatusesVersionAndBound) {
    EXPECT_STREQ(qmsh_status_name(QMSH_OK), "QMSH_OK");
    EXPECT_STREQ(qmsh_status_name(QMSH_ERROR_OUTPUT_TOO_SMALL), "QMSH_ERROR_OUTPUT_TOO_SMALL");
    EXPECT_STREQ(qmsh_status_name(static_cast<qmsh_status>(99)), "QMSH_UNKNOWN_STATUS");
    EXPECT_STREQ(qmsh_version_string(), QMSH_VERSION_STRING);
    EXPECT_EQ(qmsh_version_number(), static_cast<unsigned>(QMSH_VERSION_NUMBER));
    EXPECT_EQ(sizeof(qmsh_status), sizeof(int));
    EXPECT_EQ(qmsh_compress_bound(SIZE_MAX), 0u);
    EXPECT_GE(qmsh_compress_bound(0), 1u);
}

// The worst streams the compressor can write: every byte a literal, and literal runs cut short by
// matches, must fit the bound.
TEST(ApiBuffers, TheBoundHoldsForIncompressibleAndChoppyInputs) {
    std::mt19937_64 random(10);
    for (std::size_t size : {std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{65}, std::size_t{100000}}) {
        Bytes noise(size);
        for (auto& b : noise) b = static_cast<std::uint8_t>(random());
        Bytes choppy = runs_and_noise(random, size);
        for (const Bytes* input : {&noise, &choppy}) {
            Bytes out(qmsh_compress_bound(input->size()));
            size_t written = 0;
            EXPECT_EQ(qmsh_compress(input->data(), input->size(), out.data(), out.size(), &written, nullptr), QMSH_OK);
        }
    }
}

}  // namespace
