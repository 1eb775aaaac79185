// Decoding on several threads against the sequential decoder: streams of independent pieces,
// of pieces that reach back, both mixed, boundaries inside tokens and streams cut anywhere all
// give the sequential decoder's bytes and status; the map finds each piece's first token from
// chunk parses that start anywhere; independent pieces are decoded on their own, on several
// threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "bytes.h"
#include "decompress/piece_decoder.h"
#include "decompress/piece_map.h"
#include "quillmarsh/qmsh.h"
#include "system/worker_pool.h"
#include "token_streams.h"

namespace {

using token_streams::kPiece;
using token_streams::MadeStream;
using token_streams::PieceShape;

using token_streams::kAlone;
using token_streams::kReaching;
using token_streams::kCrossed;

struct Layout {
    const char* name;
    std::vector<PieceShape> shapes;
    std::uint64_t tail;
};

const Layout kLayouts[] = {
    {"independent pieces", {kAlone, kAlone, kAlone, kAlone, kAlone}, 5000},
    {"one stream", {kAlone, kReaching, kReaching, kReaching}, 0},
    {"mixed", {kAlone, kReaching, kAlone, kAlone, kReaching, kAlone}, 123457},
    {"boundaries inside tokens", {kAlone, kCrossed, kAlone, kCrossed, kCrossed, kReaching}, 70000},
    {"less than a piece", {kAlone}, 3000000},
};

struct Sequential {
    Bytes output;
    qmsh_status status;
};

Sequential decode_sequentially(const Bytes& stream, std::uint64_t size) {
    Sequential result{Bytes(size), QMSH_OK};
    size_t produced = 0;
    result.status = qmsh_decompress(stream.data(), stream.size(), result.output.data(), result.output.size(), &produced);
    result.output.resize(produced);
    return result;
}

int append(void* context, const void* bytes, size_t size) {
    auto* out = static_cast<Bytes*>(context);
    const auto* from = static_cast<const std::uint8_t*>(bytes);
    out->insert(out->end(), from, from + size);
    return 0;
}

qmsh_decompress_options with_threads(unsigned threads) {
    qmsh_decompress_options options;
    qmsh_decompress_options_init(&options);
    options.threads = threads;
    return options;
}

// The sequential decoder's cut offset, as the programs find it: the stream fed to a streaming
// decompressor, its last bytes one at a time.
std::uint64_t cut_offset(const Bytes& stream) {
    Bytes ignored;
    const qmsh_decompress_options one = with_threads(1);
    std::uint64_t size = 0;
    std::uint64_t cut = 0;
    EXPECT_EQ(qmsh_decompress_parallel_to(stream.data(), stream.size(), &one, append, &ignored, &size, &cut),
              QMSH_ERROR_TRUNCATED_INPUT);
    return cut;
}

// The threads' bytes put at their offsets, each byte counted as it is shown.
class ShowInto : public qmsh::RunObserver {
public:
    explicit ShowInto(Bytes& shown) : shown_(shown), times_(shown.size()) {}
    bool chunk(unsigned, std::uint64_t offset, const std::uint8_t* bytes, std::size_t size) override {
        EXPECT_LE(offset + size, shown_.size());
        if (offset + size > shown_.size()) return false;
        std::memcpy(shown_.data() + offset, bytes, size);
        for (std::size_t i = 0; i < size; ++i) ++times_[offset + i];
        return true;
    }
    bool end_run(unsigned) override { return true; }
    bool each_shown_once() const {
        return std::all_of(times_.begin(), times_.end(), [](std::uint8_t times) { return times == 1; });
    }

private:
    Bytes& shown_;
    std::vector<std::uint8_t> times_;
};

class ParallelDecoding : public testing::TestWithParam<Layout> {};

TEST_P(ParallelDecoding, GivesTheSequentialDecodersBytesWholeAndCut) {
    const MadeStream made = token_streams::make_stream(GetParam().shapes, GetParam().tail, 28);
    // The whole stream, and cuts inside the first piece, at a piece's first token, one byte past
    // it, and inside the last token.
    std::vector<std::size_t> cuts = {made.bytes.size(), made.bytes.size() - 1, 1 << 20};
    for (std::size_t boundary : made.boundaries) cuts.insert(cuts.end(), {boundary, boundary + 1});
    for (std::size_t cut : cuts) {
        if (cut > made.bytes.size()) continue;
        SCOPED_TRACE(cut);
        const Bytes stream(made.bytes.begin(), made.bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        const Sequential expected = decode_sequentially(stream, made.output_size);
        for (unsigned threads : {3u, 16u}) {
            SCOPED_TRACE(threads);
            const qmsh_decompress_options options = with_threads(threads);
            Bytes output(made.output_size);
            size_t produced = 0;
            EXPECT_EQ(qmsh_decompress_parallel(stream.data(), stream.size(), output.data(), output.size(), &produced,
                                               &options),
                      expected.status);
            output.resize(produced);
            EXPECT_TRUE(output == expected.output);

            Bytes written;
            std::uint64_t size = 0;
            std::uint64_t cut_token = ~std::uint64_t{0};
            EXPECT_EQ(qmsh_decompress_parallel_to(stream.data(), stream.size(), &options, append, &written, &size,
                                                  &cut_token),
                      expected.status);
            EXPECT_EQ(size, written.size());
            EXPECT_TRUE(written == expected.output);
            // Discarded: the same status, size and cut.
            std::uint64_t discarded_size = 0;
            std::uint64_t discarded_cut = ~std::uint64_t{0};
            EXPECT_EQ(qmsh_decompress_parallel_to(stream.data(), stream.size(), &options, nullptr, nullptr,
                                                  &discarded_size, &discarded_cut),
                      expected.status);
            EXPECT_EQ(discarded_size, expected.output.size());
            if (expected.status == QMSH_ERROR_TRUNCATED_INPUT) {
                EXPECT_EQ(cut_token, cut_offset(stream));
                EXPECT_EQ(discarded_cut, cut_token);
            }
        }
    }
}

TEST_P(ParallelDecoding, MapsEachPiecesFirstTokenAndDecodesIndependentPiecesAlone) {
    const MadeStream made = token_streams::make_stream(GetParam().shapes, GetParam().tail, 29);
    for (unsigned threads : {1u, 4u, 15u}) {
        SCOPED_TRACE(threads);
        qmsh::WorkerPool pool(threads);
        qmsh::PieceMap map;
        ASSERT_TRUE(qmsh::map_pieces(made.bytes.data(), made.bytes.size(), &pool, map));
        EXPECT_EQ(map.output_size, made.output_size);
        EXPECT_FALSE(map.inside_token);
        ASSERT_EQ(map.pieces.size(), made.boundaries.size() + 1);
        for (std::size_t i = 0; i < made.boundaries.size(); ++i) {
            EXPECT_EQ(map.pieces[i + 1].input_begin, made.boundaries[i]);
            EXPECT_EQ(map.pieces[i].input_end, made.boundaries[i]);
            EXPECT_EQ(map.pieces[i + 1].output_begin % kPiece, 0u);
        }

        Bytes output(made.output_size);
        const qmsh::PieceReport report =
            qmsh::decode_pieces(made.bytes.data(), map, 0, map.pieces.size(), output.data(), 0, &pool);
        EXPECT_TRUE(output == decode_sequentially(made.bytes, made.output_size).output);
        // The first piece, whose history is the stream's, and each piece of one unit that keeps to
        // itself (a token that crosses into the next unit reaches back).
        const std::vector<PieceShape>& shapes = GetParam().shapes;
        std::size_t alone = 1;
        for (std::size_t i = 1; i < map.pieces.size(); ++i) {
            const std::size_t unit = map.pieces[i].output_begin / kPiece;
            const bool next_crossed = unit + 1 < shapes.size() && shapes[unit + 1].token_crosses_start;
            alone += !shapes[unit].reaches_back && !next_crossed ? 1 : 0;
        }
        EXPECT_EQ(report.whole_alone, alone);
        if (threads > 1 && alone >= 4) {
            EXPECT_GT(report.threads_that_decoded, 1u) << "the pieces ran side by side";
        }

        // Decoded into the threads' rings, shown piece by piece.
        Bytes shown(made.output_size, 0xA5);
        qmsh::PieceReport discarding;
        ShowInto observer(shown);
        ASSERT_TRUE(qmsh::decode_pieces_discarding(made.bytes.data(), map, &pool, discarding, &observer));
        EXPECT_TRUE(shown == output);
        EXPECT_TRUE(observer.each_shown_once());
        EXPECT_LE(discarding.whole_alone, alone);
        if (threads > 1 && alone >= 4) {
            EXPECT_GT(discarding.threads_that_decoded, 1u) << "the pieces ran side by side";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, ParallelDecoding, testing::ValuesIn(kLayouts),
                         [](const testing::TestParamInfo<Layout>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

// A chunk's parse that meets the true one only late, or not within its window: a long run of
// one-byte literal headers (a literal of one byte whose byte is itself such a header) that a
// parse from a byte inside it reads one token off from.
TEST(ParallelDecodingMap, ChunkParsesThatMeetTheTrueOneLateOrNever) {
    token_streams::StreamWriter writer(5);
    writer.piece(0, kPiece, kAlone);
    writer.literals(2);  // puts chunk boundaries of 3 to 5 threads at odd offsets into the run
    Bytes& bytes = writer.stream().bytes;
    // Long enough for the chunk boundaries of many thread counts to fall inside, half of them
    // at an odd offset, which a parse from them never leaves.
    const std::size_t run_start = bytes.size();
    const std::size_t run = std::size_t{12} << 20;
    bytes.resize(run_start + run, 0);
    writer.stream().output_size += run / 2;
    writer.piece(writer.stream().output_size, 3 * kPiece, kAlone);
    const MadeStream& made = writer.stream();
    const Sequential expected = decode_sequentially(made.bytes, made.output_size);
    std::size_t parsed_again = 0;
    for (unsigned threads : {2u, 3u, 8u, 15u}) {
        SCOPED_TRACE(threads);
        qmsh::WorkerPool pool(threads);
        qmsh::PieceMap map;
        ASSERT_TRUE(qmsh::map_pieces(made.bytes.data(), made.bytes.size(), &pool, map));
        EXPECT_EQ(map.output_size, made.output_size);
        parsed_again += map.chunks_parsed_again;
        const qmsh_decompress_options options = with_threads(threads);
        Bytes output(made.output_size);
        size_t produced = 0;
        EXPECT_EQ(qmsh_decompress_parallel(made.bytes.data(), made.bytes.size(), output.data(), output.size(),
                                           &produced, &options),
                  QMSH_OK);
        EXPECT_TRUE(output == expected.output);
    }
    EXPECT_GT(parsed_again, 0u) << "some chunk began out of step inside the run";
}

TEST(ParallelDecodingErrors, NullPointersOptionsAndSmallBuffers) {
    size_t size = 0;
    std::uint64_t size64 = 0;
    std::uint8_t byte = 0;
    EXPECT_EQ(qmsh_decompress_parallel(nullptr, 1, &byte, 1, &size, nullptr), QMSH_ERROR_NULL_POINTER);
    EXPECT_EQ(qmsh_decompress_parallel(&byte, 1, &byte, 1, nullptr, nullptr), QMSH_ERROR_NULL_POINTER);
    EXPECT_EQ(qmsh_decompress_parallel_to(nullptr, 1, nullptr, nullptr, nullptr, &size64, nullptr),
              QMSH_ERROR_NULL_POINTER);
    EXPECT_EQ(qmsh_decompress_parallel_to(&byte, 1, nullptr, nullptr, nullptr, nullptr, nullptr),
              QMSH_ERROR_NULL_POINTER);
    qmsh_decompress_options options{};
    options.struct_size = 1;
    EXPECT_EQ(qmsh_decompress_parallel(&byte, 0, &byte, 1, &size, &options), QMSH_ERROR_BAD_ARGUMENT);
    qmsh_decompress_options_init(nullptr);

    // A buffer too small gets the sequential decoder's answer, and nothing past it is written.
    const MadeStream made = token_streams::make_stream({kAlone, kAlone, kAlone}, 0, 3);
    const qmsh_decompress_options threads = with_threads(4);
    for (std::size_t capacity : {std::size_t{0}, std::size_t{1000}, static_cast<std::size_t>(made.output_size - 1)}) {
        SCOPED_TRACE(capacity);
        Bytes output(capacity + 64, 0xA5);
        Bytes expected = output;
        size_t expected_size = 0;
        EXPECT_EQ(qmsh_decompress(made.bytes.data(), made.bytes.size(), expected.data(), capacity, &expected_size),
                  QMSH_ERROR_OUTPUT_TOO_SMALL);
        EXPECT_EQ(qmsh_decompress_parallel(made.bytes.data(), made.bytes.size(), output.data(), capacity, &size,
                                           &threads),
                  QMSH_ERROR_OUTPUT_TOO_SMALL);
        EXPECT_EQ(size, expected_size);
        EXPECT_TRUE(output == expected);
    }
}

int refuse(void*, const void*, size_t) { return 1; }

TEST(ParallelDecodingErrors, AFailedWriteEndsTheRun) {
    const MadeStream made = token_streams::make_stream({kAlone, kAlone, kAlone}, 0, 4);
    const qmsh_decompress_options options = with_threads(2);
    std::uint64_t size = 0;
    EXPECT_EQ(qmsh_decompress_parallel_to(made.bytes.data(), made.bytes.size(), &options, refuse, nullptr, &size,
                                          nullptr),
              QMSH_ERROR_WRITE_FAILED);
    EXPECT_EQ(size, 0u);
}

}  // namespace
