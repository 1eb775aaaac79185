// qmsh decoding on several threads, end to end: a stream of many pieces gives the same file, the
// same standard output, the same test and list rows and the same cut message on any -T as on one
// thread; --independent writes the concatenation of each piece's own stream.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "generated_inputs.h"
#include "test_support.h"
#include "token_streams.h"

namespace {

namespace fs = std::filesystem;
using token_streams::PieceShape;

using token_streams::kAlone;
using token_streams::kReaching;

// Independent pieces and one that reaches back, which the threads take in order.
const token_streams::MadeStream& made_stream() {
    static const token_streams::MadeStream made =
        token_streams::make_stream({kAlone, kAlone, kReaching, kAlone, kAlone}, 777777, 26);
    return made;
}

TEST(QmshDecodeThreads, EveryThreadCountGivesTheOneThreadOutput) {
    const token_streams::MadeStream& made = made_stream();
    TempDir dir;
    write_file(dir / "big.QMSH", made.bytes);
    ASSERT_EQ(run_program_in(dir.path(), qmsh_path("unqmsh"), {"-T", "1", "-o", "one", "big.QMSH"}).status, 0);
    const Bytes expected = read_file(dir / "one");
    ASSERT_EQ(expected.size(), made.output_size);
    for (const char* threads : {"0", "2", "7"}) {
        SCOPED_TRACE(threads);
        // In place in a regular file.
        const ProgramResult file = run_program_in(dir.path(), qmsh_path("unqmsh"), {"-f", "-T", threads, "big.QMSH"});
        EXPECT_EQ(file.status, 0) << file.err;
        EXPECT_TRUE(read_file(dir / "big") == expected);
        // In order through a pipe, after another file's bytes.
        write_file(dir / "small", bytes_of("before "));
        ASSERT_EQ(run_program_in(dir.path(), qmsh_path(), {"-f", "small"}).status, 0);
        const ProgramResult piped =
            run_program_in(dir.path(), qmsh_path("qmshcat"), {"--threads=" + std::string(threads), "small.QMSH", "big.QMSH"});
        EXPECT_EQ(piped.status, 0) << piped.err;
        // Under a runner the captured output has lost its CR LF pairs' CRs, as every printed text.
        EXPECT_TRUE(piped.out == as_printed("before " + text_of(expected)));
        const ProgramResult tested = run_program_in(dir.path(), qmsh_path(), {"-t", "-T", threads, "big.QMSH"});
        EXPECT_EQ(tested.status, 0) << tested.err;
        const ProgramResult one_row = run_program_in(dir.path(), qmsh_path(), {"-l", "-T1", "big.QMSH"});
        const ProgramResult row = run_program_in(dir.path(), qmsh_path(), {"-l", "-T", threads, "big.QMSH"});
        EXPECT_EQ(row.status, 0) << row.err;
        EXPECT_EQ(row.out, one_row.out);
    }
}

TEST(QmshDecodeThreads, ACutStreamGetsTheOneThreadMessageAndNoOutput) {
    const token_streams::MadeStream& made = made_stream();
    TempDir dir;
    // Cut one byte into the piece after the reaching one, and inside the last token.
    for (const std::size_t cut : {made.boundaries[2] + 1, made.bytes.size() - 1}) {
        SCOPED_TRACE(cut);
        write_file(dir / "cut.QMSH", Bytes(made.bytes.begin(), made.bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
        const ProgramResult one = run_program_in(dir.path(), qmsh_path(), {"-d", "-T", "1", "cut.QMSH"});
        EXPECT_EQ(one.status, 1);
        EXPECT_NE(one.err.find("ends inside the token that begins at offset"), std::string::npos) << one.err;
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {"-d", "-T", "0", "cut.QMSH"}, {"-t", "-T", "0", "cut.QMSH"}, {"-dc", "-T", "3", "cut.QMSH"}}) {
            const ProgramResult threaded = run_program_in(dir.path(), qmsh_path(), args);
            EXPECT_EQ(threaded.status, 1);
            EXPECT_EQ(threaded.err, one.err);
            EXPECT_FALSE(fs::exists(dir / "cut"));
        }
    }
}

TEST(QmshDecodeThreads, IndependentPiecesAreEachPiecesOwnStream) {
    std::mt19937_64 random(27);
    Bytes first = words_text(random, 50000);
    while (first.size() < token_streams::kPiece) first.push_back(first[first.size() - 50000 + random() % 3]);
    first.resize(token_streams::kPiece);
    Bytes input = first;
    input.insert(input.end(), first.begin(), first.begin() + 200000);
    TempDir dir;
    write_file(dir / "in", input);
    write_file(dir / "a", first);
    write_file(dir / "b", Bytes(first.begin(), first.begin() + 200000));
    ASSERT_EQ(run_program_in(dir.path(), qmsh_path(), {"--independent=16M", "-T3", "in", "a", "b"}).status, 0);
    Bytes expected = read_file(dir / "a.QMSH");
    const Bytes second = read_file(dir / "b.QMSH");
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_TRUE(read_file(dir / "in.QMSH") == expected);
    // Without the option, one stream that reaches back into the first block.
    ASSERT_EQ(run_program_in(dir.path(), qmsh_path(), {"-c", "in"}).status, 0);
    EXPECT_LT(run_program_in(dir.path(), qmsh_path(), {"-c", "in"}).out.size(), expected.size());
}

}  // namespace
