// The fixed-string path against a byte-by-byte search, on random buffers and every alignment.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "pattern/literal_search.h"
#include "pattern/matcher.h"
#include "pattern/multi_literal_search.h"

namespace {

using qmshgrep::MatcherPath;
using qmshgrep::PatternOptions;
using qmshgrep::Span;
using qmshgrep::Syntax;

bool word_byte(std::uint8_t c) { return std::isalnum(c) || c == '_'; }
std::uint8_t lower(std::uint8_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// The plain form: at each start, each literal, the first that passes wins, longest at a tie.
std::optional<Span> naive_find(const std::vector<std::uint8_t>& text, std::size_t from,
                               const std::vector<std::string>& literals, const PatternOptions& options) {
    const std::size_t size = text.size();
    for (std::size_t begin = from; begin <= size; ++begin) {
        std::optional<Span> found;
        for (const std::string& literal : literals) {
            if (literal.size() > size - begin) continue;
            bool equal = true;
            for (std::size_t i = 0; i < literal.size() && equal; ++i) {
                const std::uint8_t a = text[begin + i], b = static_cast<std::uint8_t>(literal[i]);
                equal = options.ignore_case ? lower(a) == lower(b) : a == b;
            }
            if (!equal) continue;
            const std::size_t end = begin + literal.size();
            if (begin == end && begin == size && (size == 0 || text[size - 1] == '\n')) continue;
            const bool at_line_start = begin == 0 || text[begin - 1] == '\n';
            const bool at_line_end = end == size || text[end] == '\n';
            if (options.whole_line && !(at_line_start && at_line_end)) continue;
            if (!options.whole_line && options.word &&
                ((begin > 0 && word_byte(text[begin - 1])) || (end < size && word_byte(text[end])))) {
                continue;
            }
            if (!found || end > found->end) found = Span{begin, end};
        }
        if (found) return found;
    }
    return std::nullopt;
}

// Text of few distinct bytes, so that literals and their near misses occur often.
std::vector<std::uint8_t> random_text(std::mt19937& random, std::size_t size) {
    static const char kAlphabet[] = "abAB_ \n\xc3\xa9";
    std::vector<std::uint8_t> text(size);
    for (auto& byte : text) byte = static_cast<std::uint8_t>(kAlphabet[random() % (sizeof kAlphabet - 1)]);
    return text;
}

std::string random_literal(std::mt19937& random, std::size_t size) {
    static const char kAlphabet[] = "abAB_ \xc3";
    std::string literal(size, ' ');
    for (char& c : literal) c = kAlphabet[random() % (sizeof kAlphabet - 1)];
    return literal;
}

TEST(LiteralSearch, AgreesWithByteByByteSearchOnRandomBuffers) {
    std::mt19937 random(26);
    for (int round = 0; round < 6000; ++round) {
        PatternOptions options;
        options.syntax = round % 2 == 0 ? Syntax::Fixed : Syntax::Basic;
        options.ignore_case = random() % 2 == 0;
        options.word = random() % 3 == 0;
        options.whole_line = random() % 5 == 0;
        std::vector<std::string> literals;
        const std::size_t count = 1 + random() % (round % 7 == 0 ? 5 : 1);
        for (std::size_t i = 0; i < count; ++i) literals.push_back(random_literal(random, random() % 6));
        std::string error;
        const auto matcher = qmshgrep::compile_patterns(literals, options, error);
        ASSERT_NE(matcher, nullptr) << error;
        ASSERT_EQ(matcher->path(), MatcherPath::Literal);

        // A buffer placed at every alignment, so that the vector loops start and end everywhere.
        const std::vector<std::uint8_t> text = random_text(random, random() % 300);
        const std::size_t shift = random() % 64;
        std::vector<std::uint8_t> storage(shift + text.size());  // nothing after: overruns show
        std::copy(text.begin(), text.end(), storage.begin() + shift);
        const std::uint8_t* buffer = storage.data() + shift;
        for (std::size_t from = 0; from <= text.size(); from += 1 + random() % 40) {
            const auto expected = naive_find(text, from, literals, options);
            const auto found = matcher->find(buffer, text.size(), from);
            ASSERT_EQ(found.has_value(), expected.has_value()) << "round " << round << " from " << from;
            if (expected) {
                ASSERT_EQ(found->begin, expected->begin) << "round " << round << " from " << from;
                ASSERT_EQ(found->end, expected->end) << "round " << round << " from " << from;
            }
        }
    }
}

// Long buffers with one hit far in, at each distance from the end, for the wide loops' tails.
TEST(LiteralSearch, FindsTheOneHitAtEveryPositionOfALongBuffer) {
    for (const bool ignore_case : {false, true}) {
        PatternOptions options;
        options.syntax = Syntax::Fixed;
        options.ignore_case = ignore_case;
        std::string error;
        const auto matcher = qmshgrep::compile_patterns({"spinlock"}, options, error);
        ASSERT_EQ(matcher->path(), MatcherPath::Literal);
        const std::string hit = ignore_case ? "SpinLock" : "spinlock";
        for (std::size_t at = 0; at + hit.size() <= 200; ++at) {
            std::string text(200, 'k');
            text.replace(at, hit.size(), hit);
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
            const auto found = matcher->find(bytes, text.size(), 0);
            ASSERT_TRUE(found.has_value()) << at;
            EXPECT_EQ(found->begin, at);
            EXPECT_FALSE(matcher->find(bytes, text.size(), at + 1).has_value()) << at;
            // Cut one byte short of the hit's end, it is gone.
            EXPECT_FALSE(matcher->find(bytes, at + hit.size() - 1, 0).has_value()) << at;
        }
    }
}

// Each of the scan's loops on its own against the plain search, so that the narrower loops are
// tested on a processor that would pick the widest, for one literal and for several at once.
TEST(LiteralSearch, EveryScanLoopAgreesWithTheByteByByteSearch) {
    using qmshgrep::LiteralScan;
    std::mt19937 random(27);
    for (const LiteralScan scan : {LiteralScan::Avx2, LiteralScan::Sse2, LiteralScan::Portable}) {
#if defined(__x86_64__)
        if (scan == LiteralScan::Avx2 && !__builtin_cpu_supports("avx2")) continue;
#else
        if (scan != LiteralScan::Portable) continue;
#endif
        for (int round = 0; round < 4000; ++round) {
            PatternOptions options;
            options.ignore_case = random() % 2 == 0;
            // One literal through its own scan, or two to eight through the pass that tests
            // them together.
            std::vector<std::string> literals;
            const std::size_t count = round % 2 == 0 ? 1 : 2 + random() % 7;
            for (std::size_t i = 0; i < count; ++i) literals.push_back(random_literal(random, 1 + random() % 5));
            std::vector<qmshgrep::LiteralSearch> searches;
            for (const std::string& literal : literals) {
                searches.emplace_back(literal, options.ignore_case, scan);
                ASSERT_EQ(searches.back().scan(), scan);
            }
            const std::vector<std::uint8_t> text = random_text(random, random() % 400);
            const std::size_t from = text.empty() ? 0 : random() % text.size();
            const std::size_t stop = from + random() % (text.size() + 1);
            const auto expected = naive_find(text, from, literals, options);
            const std::size_t found =
                count == 1 ? searches.front().find(text.data(), text.size(), from, stop)
                           : qmshgrep::MultiLiteralSearch(searches).find(text.data(), text.size(), from, stop);
            if (expected && expected->begin < stop) {
                ASSERT_EQ(found, expected->begin) << "round " << round;
            } else {
                ASSERT_EQ(found, qmshgrep::LiteralSearch::npos) << "round " << round;
            }
        }
    }
}

}  // namespace
