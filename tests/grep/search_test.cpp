// The search engine against a plain reference: the whole text decoded at once, split into lines,
// each line looked at on its own. The texts put lines across the decoder's pieces and its 16 MiB
// history, longer than the history, and before-context further back than the pieces it keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quillmarsh/qmsh.h"
#include "search/search.h"
#include "search/text_scan.h"
#include "search_reference.h"
#include "search_streams.h"

namespace qmshgrep {
namespace {

struct Case {
    const char* name;
    std::string text;
    std::string literal;
};

// The texts, built once: each several pieces long.
const std::vector<Case>& cases() {
    static const std::vector<Case> all = [] {
        std::vector<Case> made;
        made.push_back({"short lines over many pieces", lines_text(5u << 20, 1, "spinlock"), "spinlock"});
        made.push_back({"long lines that cross pieces", lines_text(6u << 20, 2, "needle", 400000), "needle"});
        // One line longer than the decoder's history, with a match near each end.
        std::string longer = "before\nneedle at the start" + std::string(17u << 20, 'x') + "needle at the end\nafter\n";
        made.push_back({"a line longer than the history", longer, "needle"});
        // A match whose bytes straddle the 16 MiB point, where the history wraps.
        std::string across = lines_text((16u << 20) - 3, 3, "zz");
        across.resize((16u << 20) - 3);
        across += "boundarymatch\n" + lines_text(1u << 20, 4, "zz");
        made.push_back({"a match across the 16 MiB boundary", across, "boundarymatch"});
        made.push_back({"no final line feed", lines_text(3u << 20, 5, "word") + "last word", "word"});
        return made;
    }();
    return all;
}

struct Variant {
    const char* name;
    SearchOptions options;
};

std::vector<Variant> variants() {
    std::vector<Variant> all;
    SearchOptions plain;
    plain.spans = true;
    all.push_back({"lines", plain});
    SearchOptions context = plain;
    context.before = 3;
    context.after = 2;
    all.push_back({"context", context});
    // Before-context reaching back over more pieces than the decoder keeps.
    SearchOptions far = plain;
    far.before = 40;
    all.push_back({"far before-context", far});
    SearchOptions most = context;
    most.max_count = 5;
    all.push_back({"max count with context", most});
    SearchOptions inverted = context;
    inverted.invert = true;
    inverted.max_count = 2000;
    all.push_back({"inverted", inverted});
    return all;
}

void expect_same(const std::vector<Reported>& got, const std::vector<Reported>& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want[i]) << what << ", line event " << i;
}

TEST(Search, MatchesTheReferenceOnEveryTextAndOptionSet) {
    for (const Case& text_case : cases()) {
        const std::string stream = compressed(text_case.text);
        const SubstringMatcher matcher(text_case.literal);
        for (Variant variant : variants()) {
            variant.options.matcher = &matcher;
            variant.options.binary_rule = false;
            std::uint64_t selected = 0;
            const std::vector<Reported> want = reference(text_case.text, text_case.literal, variant.options, selected);
            for (const bool pipelined : {false, true}) {
                for (const Format format : {Format::Qmsh, Format::Plain}) {
                    const std::string& bytes = format == Format::Qmsh ? stream : text_case.text;
                    Searcher searcher(pipelined);
                    Recorder recorder;
                    const SearchResult result =
                        searcher.search(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), format,
                                        variant.options, recorder);
                    const std::string what = std::string(text_case.name) + ", " + variant.name +
                                             (pipelined ? ", pipelined" : "") +
                                             (format == Format::Qmsh ? ", decoded" : ", plain");
                    EXPECT_EQ(result.outcome, SearchResult::Outcome::Completed) << what;
                    EXPECT_EQ(result.selected, selected) << what;
                    expect_same(recorder.lines, want, what);
                    if (format == Format::Qmsh) {
                        EXPECT_EQ(searcher.last_search_pipelined(), pipelined) << what;
                    }
                }
            }
        }
    }
}

// The counts alone, without a line reported: the fast path of -c and -c -v.
TEST(Search, CountsAsTheReference) {
    const Case& text_case = cases()[1];
    const std::string stream = compressed(text_case.text);
    const SubstringMatcher matcher(text_case.literal);
    for (const bool invert : {false, true}) {
        SearchOptions options;
        options.matcher = &matcher;
        options.invert = invert;
        options.report_lines = false;
        options.line_numbers = false;
        std::uint64_t want = 0;
        reference(text_case.text, text_case.literal, options, want);
        Searcher searcher;
        Recorder recorder;
        const SearchResult result = searcher.search(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size(),
                                                    Format::Qmsh, options, recorder);
        EXPECT_EQ(result.selected, want);
        EXPECT_TRUE(recorder.lines.empty());
    }
}

// Through an Input that hands over a few bytes a read, the same searcher reused from text to text.
TEST(Search, ReadsThroughAFunctionAndIsReused) {
    const SubstringMatcher matcher("spinlock");
    SearchOptions options;
    options.matcher = &matcher;
    options.binary_rule = false;
    Searcher searcher(true);
    for (std::uint32_t seed = 10; seed < 13; ++seed) {
        const std::string text = lines_text(1500000, seed, "spinlock");
        const std::string stream = compressed(text);
        std::size_t at = 0;
        FunctionInput input([&](std::uint8_t* buffer, std::size_t size) {
            const std::size_t taken = std::min<std::size_t>({size, 777, stream.size() - at});
            std::memcpy(buffer, stream.data() + at, taken);
            at += taken;
            return static_cast<std::ptrdiff_t>(taken);
        });
        Recorder recorder;
        const SearchResult result = searcher.search(input, Format::Qmsh, options, recorder);
        std::uint64_t selected = 0;
        expect_same(recorder.lines, reference(text, "spinlock", options, selected), "seed " + std::to_string(seed));
        EXPECT_EQ(result.selected, selected);
        EXPECT_EQ(result.bytes_searched, text.size());
    }
}

// A stream cut inside a token: the lines before the cut (the partial last one too) are reported,
// and the result names where the cut token began.
TEST(Search, ReportsTheLinesBeforeACut) {
    const std::string text = lines_text(2u << 20, 20, "needle");
    const std::string stream = compressed(text);
    const SubstringMatcher matcher("needle");
    SearchOptions options;
    options.matcher = &matcher;
    options.binary_rule = false;
    for (std::size_t cut : {stream.size() / 2, stream.size() - 1}) {
        std::uint64_t whole = 0;
        if (qmsh_decompressed_size(stream.data(), cut, &whole) != QMSH_ERROR_TRUNCATED_INPUT) continue;
        std::string decoded(whole + 64, '\0');
        std::size_t decoded_size = 0;
        qmsh_decompress(stream.data(), cut, decoded.data(), decoded.size(), &decoded_size);
        decoded.resize(decoded_size);
        for (const bool pipelined : {false, true}) {
            Searcher searcher(pipelined);
            Recorder recorder;
            const SearchResult result =
                searcher.search(reinterpret_cast<const std::uint8_t*>(stream.data()), cut, Format::Qmsh, options,
                                recorder);
            EXPECT_EQ(result.outcome, SearchResult::Outcome::Truncated);
            std::uint64_t selected = 0;
            expect_same(recorder.lines, reference(decoded, "needle", options, selected), "cut");
            // The stream up to the cut token is whole tokens; from there on it is not.
            std::uint64_t ignored = 0;
            EXPECT_EQ(qmsh_decompressed_size(stream.data(), result.cut_token, &ignored), QMSH_OK);
            EXPECT_GT(result.cut_token + 65, cut);
        }
    }
}

// grep's binary rule: no line reported after a zero byte, the search stopping at the next
// selected line; with UTF-8, a line that is not UTF-8 left out but the search going on.
TEST(Search, FollowsTheBinaryRule) {
    const SubstringMatcher matcher("foo");
    SearchOptions options;
    options.matcher = &matcher;
    options.utf8 = true;
    struct Expect {
        std::string text;
        std::vector<std::string> lines;
        bool binary;
        std::uint64_t selected;
    };
    const Expect expects[] = {
        {std::string("foo 1\nbar\nfoo\0 2\nfoo 3\n", 18), {}, true, 1},
        {"foo\n\xff\xfe foo\nok foo\n", {"foo", "ok foo"}, true, 3},
        {"foo\nfoo \xc3\xa9\n", {"foo", "foo \xc3\xa9"}, false, 2},
    };
    for (const Expect& expect : expects) {
        Searcher searcher;
        Recorder recorder;
        const SearchResult result = searcher.search(reinterpret_cast<const std::uint8_t*>(expect.text.data()),
                                                    expect.text.size(), Format::Plain, options, recorder);
        std::vector<std::string> lines;
        for (const Reported& line : recorder.lines) lines.push_back(line.text);
        EXPECT_EQ(lines, expect.lines) << expect.text;
        EXPECT_EQ(result.binary_matched, expect.binary) << expect.text;
        EXPECT_EQ(result.selected, expect.selected) << expect.text;
    }
}

TEST(Search, StopsWhenTheSinkSaysSo) {
    const std::string text = lines_text(3u << 20, 30, "foo");
    const std::string stream = compressed(text);
    const SubstringMatcher matcher("foo");
    SearchOptions options;
    options.matcher = &matcher;
    for (const bool pipelined : {false, true}) {
        Searcher searcher(pipelined);
        Recorder recorder;
        recorder.stop_after = 3;
        const SearchResult result = searcher.search(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size(),
                                                    Format::Qmsh, options, recorder);
        EXPECT_EQ(result.outcome, SearchResult::Outcome::Stopped);
        EXPECT_EQ(recorder.lines.size(), 3u);
    }
}

// The vector newline count against a byte loop, at every alignment and length around its steps.
TEST(TextScan, CountsNewlinesAsAByteLoop) {
    std::string text(70000, 'a');
    for (std::size_t i = 0; i < text.size(); i += 1 + i % 13) text[i] = '\n';
    for (std::size_t start = 0; start < 17; ++start)
        for (std::size_t size : {0ul, 1ul, 15ul, 16ul, 17ul, 4079ul, 4080ul, 4081ul, 69000ul}) {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data() + start);
            const auto want = static_cast<std::size_t>(std::count(bytes, bytes + size, '\n'));
            EXPECT_EQ(count_newlines(bytes, size), want) << start << " " << size;
        }
}

TEST(TextScan, TellsValidUtf8) {
    const std::pair<std::string, bool> cases[] = {
        {"plain ascii text", true},    {"caf\xc3\xa9", true},         {"\xe2\x82\xac euro", true},
        {"\xf0\x9f\x98\x80", true},    {"\xc3", false},               {"\xc0\xaf overlong", false},
        {"\xed\xa0\x80 surrogate", false}, {"\xf4\x90\x80\x80 beyond", false}, {"\xff", false},
        {"12345678\x80", false},
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(valid_utf8(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), valid) << text;
}

}  // namespace
}  // namespace qmshgrep
