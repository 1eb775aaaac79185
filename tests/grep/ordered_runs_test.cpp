// Several texts searched on several threads: the threads really run at once, and the output
// comes in the order of the texts, the same bytes for one thread and for many.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "search/ordered_runs.h"
#include "search_streams.h"

namespace qmshgrep {
namespace {

class WordMatcher : public Matcher {
public:
    std::optional<Span> find(const std::uint8_t* text, std::size_t size, std::size_t from) const override {
        const std::string_view view(reinterpret_cast<const char*>(text), size);
        const std::size_t at = view.find("word", from);
        if (at == std::string_view::npos) return std::nullopt;
        return Span{at, at + 4};
    }
    MatcherPath path() const override { return MatcherPath::Literal; }
};

class Collect : public LineSink {
public:
    Collect(OrderedOutput& out, std::size_t job) : out_(out), job_(job) {}
    bool line(const Line& line) override {
        const std::string text(reinterpret_cast<const char*>(line.bytes), line.size);
        return out_.put(job_, 0, std::to_string(job_) + ":" + text + "\n");
    }

private:
    OrderedOutput& out_;
    std::size_t job_;
};

// The output of searching `streams` on `threads` threads, and the threads that ran a search.
std::string search_all(const std::vector<std::string>& streams, unsigned threads, std::set<std::thread::id>& ids,
                       bool meet) {
    std::string printed;
    OrderedOutput out(streams.size(), [&](int stream, std::string_view bytes) {
        if (stream == 0) printed += bytes;
        return true;
    });
    WordMatcher matcher;
    SearchOptions options;
    options.matcher = &matcher;
    std::mutex mutex;
    std::condition_variable met;
    std::size_t arrived = 0;
    run_in_order(streams.size(), threads, false, [&](std::size_t index, Searcher& searcher) {
        {
            std::unique_lock lock(mutex);
            ids.insert(std::this_thread::get_id());
            // The first two searches wait for each other: they can only both go on if they run at once.
            if (meet && index < 2) {
                ++arrived;
                met.notify_all();
                met.wait_for(lock, std::chrono::seconds(20), [&] { return arrived == 2; });
            }
        }
        Collect sink(out, index);
        searcher.search(reinterpret_cast<const std::uint8_t*>(streams[index].data()), streams[index].size(),
                        Format::Qmsh, options, sink);
        out.finish(index);
        return true;
    });
    EXPECT_TRUE(!meet || arrived == 2);
    return printed;
}

TEST(OrderedRuns, SearchesOnSeveralThreadsWithTheOutputInOrder) {
    std::vector<std::string> streams;
    std::string expected;
    for (std::size_t i = 0; i < 12; ++i) {
        std::string text;
        // Later files are shorter, so that they finish first; some print more than waits in memory.
        const std::size_t lines = (12 - i) * (i % 3 == 0 ? 60000 : 500);
        for (std::size_t line = 0; line < lines; ++line)
            text += line % 3 == 0 ? "a word " + std::to_string(line) + "\n" : "none\n";
        for (std::size_t line = 0; line < lines; line += 3)
            expected += std::to_string(i) + ":a word " + std::to_string(line) + "\n";
        streams.push_back(compressed(text));
    }
    std::set<std::thread::id> one;
    EXPECT_EQ(search_all(streams, 1, one, false), expected);
    EXPECT_EQ(one.size(), 1u);
    std::set<std::thread::id> many;
    EXPECT_EQ(search_all(streams, 4, many, true), expected);
    EXPECT_GE(many.size(), 2u);
}

}  // namespace
}  // namespace qmshgrep
