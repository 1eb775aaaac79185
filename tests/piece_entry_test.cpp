// Entering a stream at a piece: the map the API hands out is the library's own, each piece of a
// stream of independent pieces decodes to its bytes when entered, a piece that reaches back is
// refused where its first match reaches before it (by the fast loop and by the careful path), and
// a cut piece ends with the statuses of a stream decoded from its start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "bytes.h"
#include "codec/token_reader.h"
#include "decompress/piece_map.h"
#include "quillmarsh/qmsh.h"
#include "token_streams.h"

namespace {

using token_streams::kPiece;
using token_streams::MadeStream;
using token_streams::PieceShape;

using token_streams::kAlone;
using token_streams::kReaching;
using token_streams::kCrossed;

Bytes decode_whole(const Bytes& stream, std::uint64_t size) {
    Bytes output(size);
    size_t produced = 0;
    EXPECT_EQ(qmsh_decompress(stream.data(), stream.size(), output.data(), output.size(), &produced), QMSH_OK);
    output.resize(produced);
    return output;
}

qmsh_decompress_options with_threads(unsigned threads) {
    qmsh_decompress_options options;
    qmsh_decompress_options_init(&options);
    options.threads = threads;
    return options;
}

// Asks twice: a null array with capacity 0 yields the count, then an array of that size is filled.
// Both calls must give the same status, a truncated one included. EXPECT is used because gtest's
// ASSERT macros return without a value and don't compile in a function that returns one.
std::vector<qmsh_piece> map_of(const Bytes& stream, unsigned threads, qmsh_status expected = QMSH_OK) {
    const qmsh_decompress_options options = with_threads(threads);
    size_t count = 0;
    EXPECT_EQ(qmsh_map_pieces(stream.data(), stream.size(), &options, nullptr, 0, &count), expected);
    std::vector<qmsh_piece> pieces(count);
    size_t again = 0;
    EXPECT_EQ(qmsh_map_pieces(stream.data(), stream.size(), &options, pieces.data(), pieces.size(), &again),
              expected);
    EXPECT_EQ(again, count);
    return pieces;
}

int append(void* context, const void* bytes, size_t size) {
    auto* out = static_cast<Bytes*>(context);
    const auto* from = static_cast<const std::uint8_t*>(bytes);
    out->insert(out->end(), from, from + size);
    return 0;
}

// A decompressor whose output goes to `output`, fed in writes of `write_size` bytes.
struct Decoding {
    // The library keeps the address of output as the append function's context, and the destructor
    // frees the handle. A Decoding must therefore stay where it was built: a copy would collect
    // nothing itself and would free the same handle again.
    Decoding() { EXPECT_EQ(qmsh_decompressor_create(append, &output, &decompressor), QMSH_OK); }
    ~Decoding() { qmsh_decompressor_free(decompressor); }

    // The status of the first write that fails, or of finish.
    qmsh_status feed(const std::uint8_t* input, std::size_t size, std::size_t write_size) {
        // The last write is cut to what is left: 2500 bytes in writes of 1000 go in as 1000, 1000
        // and 500. An empty input goes straight to finish. write_size must not be 0, or the loop
        // would never advance.
        for (std::size_t at = 0; at < size; at += write_size) {
            const qmsh_status status = qmsh_decompressor_write(decompressor, input + at, std::min(write_size, size - at));
            if (status != QMSH_OK) return status;
        }
        return qmsh_decompressor_finish(decompressor);
    }

    Bytes output;
    qmsh_decompressor* decompressor = nullptr;
};

// Compares part with the bytes of whole that start at offset; the size check comes first so that
// std::equal can't read past the end. An empty or short part passes as well, so callers that
// expect a complete piece also compare sizes.
bool is_prefix(const Bytes& part, const Bytes& whole, std::uint64_t offset) {
    return offset + part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin() + offset);
}

TEST(PieceEntryMap, IsTheLibrarysMapOnAnyThreadCount) {
    const MadeStream made =
        token_streams::make_stream({kAlone, kCrossed, kAlone, kReaching, kCrossed, kAlone}, 70000, 31);
    qmsh::PieceMap internal;
    // Mapped with no worker pool, this is the answer that the API must repeat for 1, 4 and 15
    // threads.
    ASSERT_TRUE(qmsh::map_pieces(made.bytes.data(), made.bytes.size(), nullptr, internal));
    for (unsigned threads : {1u, 4u, 15u}) {
        SCOPED_TRACE(threads);
        const std::vector<qmsh_piece> pieces = map_of(made.bytes, threads);
        ASSERT_EQ(pieces.size(), made.boundaries.size() + 1);
        ASSERT_EQ(pieces.size(), internal.pieces.size());
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces[i].input_begin, internal.pieces[i].input_begin);
            EXPECT_EQ(pieces[i].input_end, internal.pieces[i].input_end);
            EXPECT_EQ(pieces[i].output_begin, internal.pieces[i].output_begin);
            EXPECT_EQ(pieces[i].output_end, internal.pieces[i].output_end);
            if (i != 0) {
                // boundaries holds the input offsets of the pieces after the first, hence the
                // index one lower.
                EXPECT_EQ(pieces[i].input_begin, made.boundaries[i - 1]);
            }
        }
        EXPECT_EQ(pieces.back().input_end, made.bytes.size());
        EXPECT_EQ(pieces.back().output_end, made.output_size);
    }
}

TEST(PieceEntryMap, SmallCapacitiesCutStreamsAndBadArguments) {
    const MadeStream made = token_streams::make_stream({kAlone, kAlone, kAlone}, 1000, 32);
    const qmsh_decompress_options options = with_threads(4);
    // Zeroed so that the check on pieces[2] below can tell an untouched entry from a written one.
    qmsh_piece pieces[3] = {};
    size_t count = 0;
    EXPECT_EQ(qmsh_map_pieces(made.bytes.data(), made.bytes.size(), &options, pieces, 2, &count),
              QMSH_ERROR_OUTPUT_TOO_SMALL);
    // Even when the array is too small, count is the number of pieces there are, not the number
    // written, so a caller can size a second call by it.
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(pieces[1].input_begin, made.boundaries[0]);
    EXPECT_EQ(pieces[2].input_begin, 0u) << "nothing written past the capacity";

    // Cut inside the last token: the pieces as qmsh_decompressed_size counts the output.
    Bytes cut = made.bytes;
    cut.push_back(0x83);  // a match whose distance bytes never come
    uint64_t size = 0;
    ASSERT_EQ(qmsh_decompressed_size(cut.data(), cut.size(), &size), QMSH_ERROR_TRUNCATED_INPUT);
    const std::vector<qmsh_piece> cut_pieces = map_of(cut, 4, QMSH_ERROR_TRUNCATED_INPUT);
    // The lone byte starts no piece of its own. It falls within the last piece's input, while that
    // piece's output_end stays at the size counted for the cut stream.
    ASSERT_EQ(cut_pieces.size(), 3u);
    EXPECT_EQ(cut_pieces.back().output_end, size);
    EXPECT_EQ(cut_pieces.back().input_end, cut.size());

    // An empty stream is one empty piece.
    const std::vector<qmsh_piece> empty = map_of(Bytes{}, 4);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].input_end, 0u);
    EXPECT_EQ(empty[0].output_end, 0u);

    EXPECT_EQ(qmsh_map_pieces(made.bytes.data(), made.bytes.size(), &options, pieces, 3, nullptr),
              QMSH_ERROR_NULL_POINTER);
    // A null array is refused here because the capacity is 3; with capacity 0 it is the counting
    // call that map_of makes.
    EXPECT_EQ(qmsh_map_pieces(made.bytes.data(), made.bytes.size(), &options, nullptr, 3, &count),
              QMSH_ERROR_NULL_POINTER);
    EXPECT_EQ(qmsh_map_pieces(nullptr, 5, &options, pieces, 3, &count), QMSH_ERROR_NULL_POINTER);
    qmsh_decompress_options old = options;
    old.struct_size = 1;
    EXPECT_EQ(qmsh_map_pieces(made.bytes.data(), made.bytes.size(), &old, pieces, 3, &count),
              QMSH_ERROR_BAD_ARGUMENT);
    EXPECT_STREQ(qmsh_status_name(QMSH_ERROR_REACHES_BEFORE_ENTRY), "QMSH_ERROR_REACHES_BEFORE_ENTRY");
}

TEST(PieceEntry, EachIndependentPieceDecodesToItsBytes) {
    const MadeStream made = token_streams::make_stream({kAlone, kAlone, kAlone}, 5000, 33);
    const Bytes whole = decode_whole(made.bytes, made.output_size);
    const std::vector<qmsh_piece> pieces = map_of(made.bytes, 4);
    ASSERT_EQ(pieces.size(), 3u);
    // One handle serves every piece and both write sizes, so entering must also work after an
    // earlier decode has finished. The handle only appends to output, which is why the test clears
    // it before each entry.
    Decoding decoding;
    for (std::size_t write_size : {made.bytes.size(), std::size_t{1000}}) {
        for (const qmsh_piece& piece : pieces) {
            SCOPED_TRACE(testing::Message() << "write size " << write_size << ", piece at " << piece.output_begin);
            decoding.output.clear();
            ASSERT_EQ(qmsh_decompressor_enter(decoding.decompressor), QMSH_OK);
            // fast_loop_output is a running total, so it is read before feeding and the difference
            // is taken afterwards.
            const std::uint64_t fast_before = qmsh::fast_loop_output;
            EXPECT_EQ(decoding.feed(made.bytes.data() + piece.input_begin, piece.input_end - piece.input_begin,
                                    write_size),
                      QMSH_OK);
            // The size is counted from the entry, not from the stream's start: the second piece
            // reports its own length without the kPiece bytes before it.
            EXPECT_EQ(qmsh_decompressor_output_size(decoding.decompressor), piece.output_end - piece.output_begin);
            EXPECT_TRUE(decoding.output.size() == piece.output_end - piece.output_begin &&
                        is_prefix(decoding.output, whole, piece.output_begin));
            EXPECT_GT(qmsh::fast_loop_output - fast_before, (piece.output_end - piece.output_begin) / 2)
                << "the fast loop decoded the entered piece";
        }
    }
    // Entered at the second piece and fed on to the stream's end.
    decoding.output.clear();
    // A single entry is enough to go on across the next boundary: everything but the first kPiece
    // bytes comes out, with no second enter at the third piece.
    ASSERT_EQ(qmsh_decompressor_enter(decoding.decompressor), QMSH_OK);
    EXPECT_EQ(decoding.feed(made.bytes.data() + pieces[1].input_begin, made.bytes.size() - pieces[1].input_begin,
                            made.bytes.size()),
              QMSH_OK);
    EXPECT_TRUE(decoding.output.size() == whole.size() - kPiece && is_prefix(decoding.output, whole, kPiece));
}

// A stream whose second piece keeps to itself for its first 3 MiB and then has a match that
// reaches 1000 bytes before its start.
MadeStream late_reaching_stream() {
    token_streams::StreamWriter writer(34);
    writer.piece(0, kPiece, kAlone);
    const std::uint64_t reach_at = kPiece + (std::uint64_t{3} << 20);
    writer.piece(kPiece, reach_at, kAlone);
    // From reach_at, 3 MiB back is the piece's first byte, and 1000 more falls in the piece
    // before. The 64 bytes copied end 936 bytes short of the boundary, so the whole source lies
    // outside the entered piece.
    writer.match(64, static_cast<std::uint32_t>(reach_at - kPiece + 1000));
    writer.piece(kPiece, 2 * kPiece, kAlone);
    return std::move(writer.stream());
}

TEST(PieceEntry, AMatchBeforeTheEnteredPieceIsRefused) {
    const MadeStream late = late_reaching_stream();
    const MadeStream early = token_streams::make_stream({kAlone, kReaching}, 0, 35);
    struct Case {
        const char* name;
        // A reference, so the streams must outlive the table; both are locals declared ahead of
        // it.
        const MadeStream& made;
        std::uint64_t least_written;  // bytes that the write function has before the refusal
    };
    // The late piece has 3 MiB of good output before its bad match, but only 2 MiB are demanded,
    // which leaves room for bytes decoded and not yet handed to append. The early one may be
    // refused before anything is written.
    const Case cases[] = {{"late reach", late, std::uint64_t{2} << 20}, {"early reach", early, 0}};
    for (const Case& c : cases) {
        const Bytes whole = decode_whole(c.made.bytes, c.made.output_size);
        const std::vector<qmsh_piece> pieces = map_of(c.made.bytes, 4);
        ASSERT_EQ(pieces.size(), c.made.boundaries.size() + 1);
        const qmsh_piece& piece = pieces[1];
        const std::uint8_t* const input = c.made.bytes.data() + piece.input_begin;
        const std::size_t size = piece.input_end - piece.input_begin;
        Decoding decoding;
        // From its start, the piece reads zeros where it reaches back: it does reach back.
        ASSERT_EQ(qmsh_decompressor_reset(decoding.decompressor), QMSH_OK);
        // After a reset the same bytes finish with QMSH_OK and the right length, and only the
        // content is wrong. Entering is what turns this into an error, as the loop below checks.
        EXPECT_EQ(decoding.feed(input, size, size), QMSH_OK);
        EXPECT_EQ(decoding.output.size(), piece.output_end - piece.output_begin);
        EXPECT_FALSE(is_prefix(decoding.output, whole, piece.output_begin));
        // A whole write goes through the fast loop, writes of 50 bytes mostly through the careful
        // path.
        for (std::size_t write_size : {size, std::size_t{50}}) {
            SCOPED_TRACE(testing::Message() << c.name << ", write size " << write_size);
            decoding.output.clear();
            ASSERT_EQ(qmsh_decompressor_enter(decoding.decompressor), QMSH_OK);
            EXPECT_EQ(decoding.feed(input, size, write_size), QMSH_ERROR_REACHES_BEFORE_ENTRY);
            EXPECT_GE(decoding.output.size(), c.least_written);
            EXPECT_TRUE(is_prefix(decoding.output, whole, piece.output_begin)) << "only right bytes were written";
            const Bytes refused_output = decoding.output;
            // A refusal is final for this run: both write and finish answer QMSH_ERROR_BAD_STATE
            // until the handle is entered or reset, which the next turn and the code after the
            // loop do.
            EXPECT_EQ(qmsh_decompressor_write(decoding.decompressor, input, 1), QMSH_ERROR_BAD_STATE);
            EXPECT_EQ(qmsh_decompressor_finish(decoding.decompressor), QMSH_ERROR_BAD_STATE);
            EXPECT_TRUE(decoding.output == refused_output) << "nothing written after the refusal";
        }
        // The handle takes the stream from its start again.
        decoding.output.clear();
        ASSERT_EQ(qmsh_decompressor_reset(decoding.decompressor), QMSH_OK);
        // The whole stream decodes here although its second piece was just refused, because the
        // history that the match needs is now present.
        EXPECT_EQ(decoding.feed(c.made.bytes.data(), c.made.bytes.size(), c.made.bytes.size()), QMSH_OK);
        EXPECT_TRUE(decoding.output == whole);
    }
    EXPECT_EQ(qmsh_decompressor_enter(nullptr), QMSH_ERROR_NULL_POINTER);
}

// Feeds the same cut input to a handle that was reset and to one that was entered. The piece is
// independent, so no match needs earlier bytes, and the two must agree on status, output and
// whether they stopped inside a token.
TEST(PieceEntry, ACutPieceEndsWithTheStatusesOfAWholeStream) {
    const MadeStream made = token_streams::make_stream({kAlone, kAlone}, 300000, 36);
    const std::vector<qmsh_piece> pieces = map_of(made.bytes, 1);
    ASSERT_EQ(pieces.size(), 2u);
    const std::uint8_t* const input = made.bytes.data() + pieces[1].input_begin;
    const std::size_t size = pieces[1].input_end - pieces[1].input_begin;
    Decoding from_start;
    Decoding entered;
    int truncated = 0;
    for (std::size_t cut = 1; cut < 200; cut += 7) {
        SCOPED_TRACE(cut);
        // Each cut is used from both ends: first a piece of just cut bytes, then one that lacks
        // its last cut bytes. With cuts 1, 8, and so on up to 197, that makes 58 inputs.
        for (std::size_t end : {cut, size - cut}) {
            from_start.output.clear();
            entered.output.clear();
            ASSERT_EQ(qmsh_decompressor_reset(from_start.decompressor), QMSH_OK);
            ASSERT_EQ(qmsh_decompressor_enter(entered.decompressor), QMSH_OK);
            // Not asserted to be an error, since a cut that falls between two tokens leaves a
            // complete stream and gives QMSH_OK.
            const qmsh_status status = from_start.feed(input, end, 4096);
            truncated += status == QMSH_ERROR_TRUNCATED_INPUT ? 1 : 0;
            EXPECT_EQ(entered.feed(input, end, 4096), status);
            EXPECT_EQ(qmsh_decompressor_inside_token(entered.decompressor),
                      qmsh_decompressor_inside_token(from_start.decompressor));
            EXPECT_TRUE(entered.output == from_start.output);
        }
    }
    // Without this, the test could pass with every cut between tokens and never compare a
    // truncated ending.
    EXPECT_GT(truncated, 0) << "some cuts fell inside a token";
}

}  // namespace
