// The search in runs on several threads against the plain reference and the search in order: a
// stream of independent pieces with lines and context across the piece boundary, a run without a
// line feed, a last line without a line feed; -m, counts, -l, a cut stream, a zero byte in a
// late piece (which takes the search in order) and a sink that stops. Each case asserts which path
// it took.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quillmarsh/qmsh.h"
#include "search/run_search.h"
#include "search/search.h"
#include "search_reference.h"
#include "search_streams.h"
#include "token_streams.h"

namespace qmshgrep {
namespace {

// 16 MiB, the size of one piece in these tests. Texts longer than this reach into a second piece,
// which is what lets the search in runs be taken at all; the last test shows a 1 MiB text being
// turned down.
constexpr std::size_t kUnit = std::size_t{1} << 24;
// More threads than pieces: the large texts here fill one piece and part of a second.
constexpr unsigned kThreads = 4;

// A first piece of one block of lines repeated (so that its compression is quick, under the
// sanitizers too), ended inside a line.
const std::string& first_piece() {
    // Built on first use and shared by the tests, so a test that needs a changed text has to work
    // on a copy.
    static const std::string text = [] {
        std::string block = lines_text(std::size_t{256} << 10, 41, "needle");
        // The generator finishes its last line and so overshoots. Cutting to exactly 256 KiB makes
        // 64 copies add up to 16 MiB precisely, so the text appended later starts at the piece
        // boundary. It also lines each copy up with the 256 KiB parts that compressed() caches, so
        // the block is compressed once instead of 64 times.
        block.resize(std::size_t{256} << 10);
        std::string made;
        while (made.size() < kUnit) made += block;
        return made;
    }();
    return text;
}

// Two pieces, the second of 3 MiB: a line of 2 MiB across the boundary with the word 1 MiB past
// it, and a last line with the word and no line feed.
const std::string& pieces_text() {
    static const std::string text = first_piece() + std::string(std::size_t{1} << 20, 'y') + " needle " +
                                    std::string(std::size_t{1} << 20, 'z') + "\n" +
                                    lines_text(std::size_t{1} << 20, 43, "needle") + "the last line has a needle";
    return text;
}

const std::string& pieces_stream() {
    static const std::string stream = compressed(pieces_text());
    return stream;
}

// Only a view: the string must outlive every use of the pointer.
const std::uint8_t* bytes_of(const std::string& text) { return reinterpret_cast<const std::uint8_t*>(text.data()); }

struct Variant {
    const char* name;
    SearchOptions options;
};

// The matcher is left for the test to set, since it lives in the test's own frame.
std::vector<Variant> variants() {
    std::vector<Variant> all;
    SearchOptions lines;
    lines.spans = true;
    lines.binary_rule = false;
    all.push_back({"lines", lines});
    SearchOptions context = lines;
    // Unequal counts, so that mixing up before and after would show in the events.
    context.before = 3;
    context.after = 2;
    all.push_back({"context", context});
    SearchOptions far = lines;
    far.before = 40;
    far.after = 40;
    all.push_back({"far context", far});
    SearchOptions most = context;
    // Context still follows the fifth selected line. The reference marks a further matching line
    // within those two as context, not as selected, and still lists its spans.
    most.max_count = 5;
    all.push_back({"max count with context", most});
    SearchOptions inverted = context;
    // Lines without the word are now the selected ones and carry no spans; lines with it can
    // appear only as context, and those keep their spans.
    inverted.invert = true;
    inverted.max_count = 3000;
    all.push_back({"inverted", inverted});
    SearchOptions unnumbered = context;
    unnumbered.line_numbers = false;
    all.push_back({"no line numbers", unnumbered});
    return all;
}

TEST(RunSearch, ReportsWhatTheReferenceDoesOnIndependentPieces) {
    const SubstringMatcher matcher("needle");
    // Taken by value because the matcher pointer is written into the options.
    for (Variant variant : variants()) {
        SCOPED_TRACE(variant.name);
        variant.options.matcher = &matcher;
        std::uint64_t selected = 0;
        std::vector<Reported> want = reference(pieces_text(), "needle", variant.options, selected);
        // The reference numbers lines from 1 whatever the options say, while a search without line
        // numbers is expected to report 0.
        if (!variant.options.line_numbers)
            for (Reported& line : want) line.number = 0;
        Searcher searcher;
        Recorder recorder;
        const SearchResult result = searcher.search_on_threads(bytes_of(pieces_stream()), pieces_stream().size(),
                                                               variant.options, recorder, kThreads);
        // Without this check a fall back to the search in order would pass unnoticed, as its
        // events would be the same.
        EXPECT_TRUE(searcher.last_search_in_runs());
        EXPECT_EQ(result.outcome, SearchResult::Outcome::Completed);
        EXPECT_EQ(result.selected, selected);
        // The sizes must agree before the loop indexes both vectors, hence an assertion that ends
        // the test.
        ASSERT_EQ(recorder.lines.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) ASSERT_EQ(recorder.lines[i], want[i]) << "line event " << i;
    }
}

TEST(RunSearch, CountsAndNamesAsTheSearchInOrder) {
    const SubstringMatcher matcher("needle");
    struct Count {
        const char* name;
        bool invert;
        std::optional<std::uint64_t> max_count;
        bool first_only;
    };
    const Count counts[] = {
        {"count", false, {}, false},       {"inverted count", true, {}, false}, {"count to -m", false, 700, false},
        {"first selected", false, {}, true}, {"first unselected", true, {}, true},
    };
    for (const Count& count : counts) {
        SCOPED_TRACE(count.name);
        SearchOptions options;
        options.matcher = &matcher;
        options.invert = count.invert;
        options.max_count = count.max_count;
        options.first_only = count.first_only;
        options.report_lines = false;
        options.line_numbers = false;
        // The search in order is the yardstick here, not the plain reference, which takes no
        // account of first_only.
        Searcher in_order;
        Recorder ignored;
        const SearchResult want =
            in_order.search(bytes_of(pieces_stream()), pieces_stream().size(), Format::Qmsh, options, ignored);
        Searcher searcher;
        Recorder recorder;
        const SearchResult result =
            searcher.search_on_threads(bytes_of(pieces_stream()), pieces_stream().size(), options, recorder, kThreads);
        EXPECT_TRUE(searcher.last_search_in_runs());
        EXPECT_EQ(result.selected, want.selected);
        EXPECT_TRUE(recorder.lines.empty());
    }
}

// Searched in runs or in order (a zero byte under the binary rule): the events and result of the
// search in order.
void expect_as_in_order(const std::string& stream, const SearchOptions& options, bool in_runs, std::size_t stop = 0) {
    Searcher in_order;
    Recorder want;
    want.stop_after = stop;
    const SearchResult expected = in_order.search(bytes_of(stream), stream.size(), Format::Qmsh, options, want);
    Searcher searcher;
    Recorder got;
    got.stop_after = stop;
    const SearchResult result = searcher.search_on_threads(bytes_of(stream), stream.size(), options, got, kThreads);
    EXPECT_EQ(searcher.last_search_in_runs(), in_runs);
    EXPECT_EQ(result.outcome, expected.outcome);
    EXPECT_EQ(result.selected, expected.selected);
    EXPECT_EQ(result.binary_matched, expected.binary_matched);
    // The position of the cut token is compared only when the search in order reports a truncated
    // stream.
    if (expected.outcome == SearchResult::Outcome::Truncated) {
        EXPECT_EQ(result.cut_token, expected.cut_token);
    }
    // A failed assertion leaves only this helper, so the caller's remaining cases still run.
    ASSERT_EQ(got.lines.size(), want.lines.size());
    for (std::size_t i = 0; i < want.lines.size(); ++i) ASSERT_EQ(got.lines[i], want.lines[i]) << "line event " << i;
}

TEST(RunSearch, ACutStreamAZeroByteAndAStopAsTheSearchInOrder) {
    const SubstringMatcher matcher("needle");
    SearchOptions options;
    options.matcher = &matcher;
    options.before = 1;
    options.after = 1;
    {
        SCOPED_TRACE("cut inside the last token");
        SearchOptions plain = options;
        plain.binary_rule = false;
        const std::string& whole = pieces_stream();
        // Dropping one byte damages only the last of the concatenated streams; the whole first
        // piece still decodes.
        expect_as_in_order(whole.substr(0, whole.size() - 1), plain, true);
    }
    {
        SCOPED_TRACE("a sink that stops");
        SearchOptions plain = options;
        plain.binary_rule = false;
        expect_as_in_order(pieces_stream(), plain, true, 7);
    }
    {
        SCOPED_TRACE("a last line across the boundary, so that the last run holds no line feed");
        SearchOptions plain = options;
        plain.binary_rule = false;
        // Nothing after the 16 MiB point is a line feed, so the last line starts in the first
        // piece and holds the word both right at the boundary and at its very end.
        const std::string text = first_piece() + "needle " + std::string(std::size_t{1} << 20, 'x') + " needle";
        expect_as_in_order(compressed(text), plain, true);
    }
    std::string with_zero = pieces_text();
    // Counted from the end, this falls just behind the long line, among the filler lines a little
    // over 2 MiB into the second piece. A byte is replaced, not inserted, so all offsets stay as
    // they were.
    with_zero[with_zero.size() - (std::size_t{1} << 20)] = '\0';
    const std::string stream = compressed(with_zero);
    {
        SCOPED_TRACE("a zero byte in the last piece, lines reported");
        // The binary rule is left on here, unlike in the cases above; with lines to report, the
        // zero byte sends the search to the path in order.
        expect_as_in_order(stream, options, false);
    }
    {
        SCOPED_TRACE("a zero byte in the last piece, counted");
        SearchOptions counted = options;
        counted.report_lines = false;
        counted.before = counted.after = 0;
        // The same stream and rule, but with nothing to report the search stays in runs.
        expect_as_in_order(stream, counted, true);
    }
}

TEST(RunSearch, TakesTheRunsOnlyWhereTheSecondPieceKeepsToItself) {
    using token_streams::PieceShape;
    const PieceShape alone{false, false};
    const PieceShape reaching{true, false};
    // The two streams differ only in the shape of their second piece, so that alone decides the
    // answer.
    const token_streams::MadeStream independent = token_streams::make_stream({alone, alone}, 5000, 3);
    const token_streams::MadeStream one_stream = token_streams::make_stream({alone, reaching}, 5000, 3);
    EXPECT_TRUE(written_in_independent_pieces(independent.bytes.data(), independent.bytes.size(), kThreads));
    EXPECT_FALSE(written_in_independent_pieces(one_stream.bytes.data(), one_stream.bytes.size(), kThreads));
    // compressed() joins at least four streams here, yet they make up one piece: pieces go by 16
    // MiB of text, not by the number of streams.
    const std::string small = compressed(lines_text(1u << 20, 44, "needle"));
    EXPECT_FALSE(written_in_independent_pieces(bytes_of(small), small.size(), kThreads)) << "one piece";
}

}  // namespace
}  // namespace qmshgrep
