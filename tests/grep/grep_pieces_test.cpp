// One file written in independent pieces, searched on eight threads (each piece's run on the
// thread that decoded it, then put together) against one thread, end to end: standard output,
// standard error and the exit status must be the same byte for byte for every option set, with
// lines and context across the piece boundaries, a line longer than a piece's tail, -m stopping
// in the middle of the file, the last line without a line feed, and a zero byte in a late piece.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "grep_fixtures.h"
#include "grep_runs.h"
#include "search/run_search.h"

namespace {

struct PiecesCase {
    const char* name;
    std::vector<std::string> args;
    bool binary = false;  // the file with the zero byte
};

void PrintTo(const PiecesCase& c, std::ostream* os) { *os << c.name; }

const PiecesCase kCases[] = {
    {"lines", {kMarker}},
    {"line numbers and byte offsets", {"-n", "-b", kMarker}},
    {"context across the boundaries", {"-n", "-C", "3", kMarker}},
    {"before-context far back", {"-B", "40", "-n", kMarker}},
    {"after-context with -m in the middle", {"-A", "2", "-m", "300", "-n", kMarker}},
    {"-m 1", {"-m", "1", "-n", "marsh"}},
    {"inverted with -m and context", {"-v", "-n", "-m", "5000", "-A", "1", "marsh"}},
    {"-o with byte offsets", {"-o", "-b", kMarker}},
    {"a line of many pieces' bytes", {"-c", "-F", "line 1; "}},
    {"-c", {"-c", kMarker}},
    {"-c -v", {"-c", "-v", kMarker}},
    {"-c -m", {"-c", "-m", "1234", "heron"}},
    {"-l", {"-l", kMarker}},
    {"-L", {"-L", kMarker}},
    {"-q", {"-q", kMarker}},
    {"-q without a match", {"-q", "no such words here"}},
    {"colours", {"--color=always", "-n", kMarker}},
    {"--json", {"--json", kMarker}},
    {"--json with -m", {"--json", "-m", "40", kMarker}},
    {"the empty pattern counts every line", {"-c", "-e", ""}},
    {"a zero byte in a late piece", {"-n", kMarker}, true},
    {"a zero byte, counted", {"-c", kMarker}, true},
    {"a zero byte with -a", {"-a", "-n", "-C", "1", kMarker}, true},
};

// The JSON events' durations differ from run to run.
std::string without_durations(const std::string& out) {
    static const std::regex duration("\"(elapsed|elapsed_total)\":\\{[^}]*\\}");
    return std::regex_replace(out, duration, "\"$1\":{}");
}

class PiecesTable : public testing::TestWithParam<PiecesCase> {};

TEST_P(PiecesTable, EightThreadsGiveWhatOneDoes) {
    const PiecesCase& c = GetParam();
    const Fixture file = in_pieces("p.QMSH", c.binary ? three_pieces_with_zero_byte : three_pieces);
    const Bytes stream = stored_bytes(file);
    ASSERT_TRUE(qmshgrep::written_in_independent_pieces(stream.data(), stream.size(), 8))
        << "the file would not be searched in runs";
    const SearchedFiles files({file});
    const SearchEnvironment environment("C", nullptr);
    std::vector<ProgramResult> runs;
    for (const char* threads : {"1", "8"}) {
        std::vector<std::string> args{"-j", threads};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back("p.QMSH");
        runs.push_back(run_qmshgrep(files.for_qmshgrep(), args));
    }
    EXPECT_LE(runs[0].status, 1) << runs[0].err;
    EXPECT_EQ(runs[1].status, runs[0].status);
    EXPECT_EQ(runs[1].err, runs[0].err);
    EXPECT_EQ(difference(without_durations(runs[1].out), without_durations(runs[0].out)), "");
}

INSTANTIATE_TEST_SUITE_P(Pieces, PiecesTable, testing::ValuesIn(kCases),
                         [](const auto& info) { return test_name(info.param.name); });

}  // namespace
