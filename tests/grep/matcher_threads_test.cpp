// One compiled matcher used by several threads at once, as the engine uses it: each thread's
// scan selects what a single thread selects (and the ThreadSanitizer build checks the sharing).
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "pattern/matcher.h"

namespace {

using qmshgrep::MatcherPath;
using qmshgrep::PatternOptions;
using qmshgrep::Syntax;

// The offsets of every match a scan finds, one after another.
std::vector<std::size_t> scan(const qmshgrep::Matcher& matcher, const std::string& text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::vector<std::size_t> found;
    for (std::size_t from = 0; from < text.size();) {
        const auto match = matcher.find(bytes, text.size(), from);
        if (!match) break;
        found.push_back(match->begin);
        from = match->end > match->begin ? match->end : match->begin + 1;
    }
    return found;
}

TEST(MatcherThreads, SeveralThreadsShareOneMatcher) {
    std::string text;
    for (int line = 0; line < 4000; ++line) {
        text += "line " + std::to_string(line) + (line % 7 == 0 ? " spin_unlock(x) abab\n" : " spin_lock(y) abba\n");
    }
    struct Shared {
        std::vector<std::string> patterns;
        Syntax syntax;
        MatcherPath path;
    };
    const Shared cases[] = {
        {{"spin_(un)?lock\\(", "(ab)\\1"}, Syntax::Extended, MatcherPath::Regex},
        {{"(?<=spin_)un"}, Syntax::Perl, MatcherPath::Regex},
        {{"unlock", "abba"}, Syntax::Fixed, MatcherPath::Literal},
    };
    for (const Shared& shared : cases) {
        PatternOptions options;
        options.syntax = shared.syntax;
        std::string error;
        const auto matcher = qmshgrep::compile_patterns(shared.patterns, options, error);
        ASSERT_NE(matcher, nullptr) << error;
        ASSERT_EQ(matcher->path(), shared.path);
        const std::vector<std::size_t> expected = scan(*matcher, text);
        ASSERT_GT(expected.size(), 500u);
        std::vector<std::vector<std::size_t>> results(8);
        std::vector<std::thread> threads;
        for (auto& result : results) threads.emplace_back([&] { result = scan(*matcher, text); });
        for (std::thread& thread : threads) thread.join();
        for (const auto& result : results) EXPECT_EQ(result, expected);
    }
}

}  // namespace
