// The pattern matcher's search speed on a plain text in memory: for each pattern, the lines it
// selects counted the way the engine counts them (find, then on from the next line), against
// GNU grep -a -c on the same file and, for the literal scan, against glibc's memchr and memmem.
// Paired rounds, medians; prints one markdown table.
//
//   pattern_search_bench FILE [ROUNDS]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pattern/literal_search.h"
#include "pattern/matcher.h"
#include "pattern/regex_matcher.h"
#include "rounds.h"
#include "table.h"

namespace {

using qmshgrep::PatternOptions;
using qmshgrep::Syntax;

// One row of the search table. The fields above grep_args say how the matcher is compiled, and
// grep_args must describe the same search, because main stops when the two line counts differ.
struct Case {
    const char* label;
    std::vector<std::string> patterns;
    Syntax syntax;
    bool ignore_case;
    bool word;
    // Also chooses the locale that run_grep sets, so that grep reads the text in the same
    // encoding.
    bool utf8;
    bool prefilter;         // false: PCRE2 alone, without the required-literal scan
    const char* grep_args;  // the same search for grep, or null where no peer row is wanted
};

// A row labelled "same" repeats the search of the row above it with the prefilter off and no grep
// peer, so it has to stay directly below that row. The grep arguments carry their own single
// quotes because they pass through a shell, while the patterns reach the matcher without quotes.
const Case kCases[] = {
    {"-F spinlock", {"spinlock"}, Syntax::Fixed, false, false, false, true, "-F spinlock"},
    {"-F -i spinlock", {"spinlock"}, Syntax::Fixed, true, false, false, true, "-F -i spinlock"},
    {"-F -i spinlock, UTF-8", {"spinlock"}, Syntax::Fixed, true, false, true, true, "-F -i spinlock"},
    {"-F -w spinlock", {"spinlock"}, Syntax::Fixed, false, true, false, true, "-F -w spinlock"},
    {"-F -e spinlock -e mutex -e semaphore", {"spinlock", "mutex", "semaphore"}, Syntax::Fixed, false, false, false,
     true, "-F -e spinlock -e mutex -e semaphore"},
    {"-E 'spin_(un)?lock\\('", {"spin_(un)?lock\\("}, Syntax::Extended, false, false, false, true,
     "-E 'spin_(un)?lock\\('"},
    {"  same, PCRE2 alone", {"spin_(un)?lock\\("}, Syntax::Extended, false, false, false, false, nullptr},
    {"-E -i 'spin_(un)?lock\\('", {"spin_(un)?lock\\("}, Syntax::Extended, true, false, false, true,
     "-E -i 'spin_(un)?lock\\('"},
    {"  same, PCRE2 alone", {"spin_(un)?lock\\("}, Syntax::Extended, true, false, false, false, nullptr},
    {"-E 'spin_(un)?lock\\(', UTF-8", {"spin_(un)?lock\\("}, Syntax::Extended, false, false, true, true,
     "-E 'spin_(un)?lock\\('"},
    {"  same, PCRE2 alone", {"spin_(un)?lock\\("}, Syntax::Extended, false, false, true, false, nullptr},
    {"-E -i 'spin_(un)?lock\\(', UTF-8", {"spin_(un)?lock\\("}, Syntax::Extended, true, false, true, true,
     "-E -i 'spin_(un)?lock\\('"},
    {"  same, PCRE2 alone", {"spin_(un)?lock\\("}, Syntax::Extended, true, false, true, false, nullptr},
    {"-G 'struct [a-z_]*_ops'", {"struct [a-z_]*_ops"}, Syntax::Basic, false, false, false, true,
     "-G 'struct [a-z_]*_ops'"},
    {"  same, PCRE2 alone", {"struct [a-z_]*_ops"}, Syntax::Basic, false, false, false, false, nullptr},
    {"-G -i 'struct [a-z_]*_ops', UTF-8", {"struct [a-z_]*_ops"}, Syntax::Basic, true, false, true, true,
     "-G -i 'struct [a-z_]*_ops'"},
    {"  same, PCRE2 alone", {"struct [a-z_]*_ops"}, Syntax::Basic, true, false, true, false, nullptr},
    {"-E '[A-Z]{4,}_[0-9]+'", {"[A-Z]{4,}_[0-9]+"}, Syntax::Extended, false, false, false, true,
     "-E '[A-Z]{4,}_[0-9]+'"},
    {"-P -i 'spin_(un)?lock\\(', UTF-8", {"spin_(un)?lock\\("}, Syntax::Perl, true, false, true, true,
     "-P -i 'spin_(un)?lock\\('"},
    {"  same, PCRE2 alone", {"spin_(un)?lock\\("}, Syntax::Perl, true, false, true, false, nullptr},
    {"-P 'spin_(un)?lock\\('", {"spin_(un)?lock\\("}, Syntax::Perl, false, false, false, true,
     "-P 'spin_(un)?lock\\('"},
};

// Counts a line once however many matches it holds, by jumping past the line feed after each
// match. In "ab ab\nab\n" a search for "ab" matches at 0, finds the feed at 5 and goes on from 6;
// the next feed is at 8, so the search position becomes 9, the size of the text, and the count is
// 2.
std::size_t count_lines(const qmshgrep::Matcher& matcher, const std::vector<std::uint8_t>& text) {
    std::size_t lines = 0;
    std::size_t from = 0;
    while (from < text.size()) {
        // Passes the whole text with a start offset rather than a shortened buffer, so
        // found->begin stays an index from the start of the text, as the memchr call below needs.
        const auto found = matcher.find(text.data(), text.size(), from);
        if (!found) break;
        ++lines;
        const void* feed = std::memchr(text.data() + found->begin, '\n', text.size() - found->begin);
        // The match was on a last line without a line feed. It is already counted and nothing
        // follows it.
        if (feed == nullptr) break;
        from = static_cast<std::size_t>(static_cast<const std::uint8_t*>(feed) - text.data()) + 1;
    }
    return lines;
}

// grep -a -c as a process on the file (-a: zero bytes do not end lines); its count, or -1 when it failed.
long run_grep(const std::string& file, const Case& test) {
    // Needs a case with grep_args set; main makes no grep call for the others. The LC_ALL
    // assignment in front of the command applies to this grep process alone.
    const std::string command = std::string("LC_ALL=") + (test.utf8 ? "C.UTF-8" : "C") + " /usr/bin/grep -a -c " +
                                test.grep_args + " '" + file + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    long count = -1;
    // Goes by the printed number and not by the exit status, since grep exits with 1 when no line
    // matches but still prints a count of 0.
    if (std::fscanf(pipe, "%ld", &count) != 1) count = -1;
    pclose(pipe);
    return count;
}

// A gigabyte is 10^9 bytes here: 2,000,000,000 bytes in 0.5 seconds give 4.
std::string gigabytes_per_second(std::size_t bytes, double seconds) {
    return bench::rounded(static_cast<double>(bytes) / seconds / 1e9);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: pattern_search_bench FILE [ROUNDS]\n");
        return 2;
    }
    const std::string file = argv[1];
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 11;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "pattern_search_bench: cannot read %s\n", file.c_str());
        return 2;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration. The file is read before any timing, so the matcher's times contain no file
    // access, while grep's include reading it.
    const std::vector<std::uint8_t> text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t size = text.size();

    std::printf("%s; %s bytes of %s; %d rounds, medians\n\n", bench::machine_description().c_str(),
                bench::grouped(size).c_str(), file.c_str(), rounds);
    std::printf("| search | lines | ms | GB/s | grep -a -c ms | time / grep's |\n|---|---:|---:|---:|---:|---:|\n");
    for (const Case& test : kCases) {
        PatternOptions options;
        options.syntax = test.syntax;
        options.ignore_case = test.ignore_case;
        options.word = test.word;
        options.utf8 = test.utf8;
        std::string error;
        // compile_patterns may choose a literal search or a prefilter by itself. The rows for
        // PCRE2 alone call compile_regex directly, with false to switch the prefilter off.
        const auto matcher = test.prefilter ? qmshgrep::compile_patterns(test.patterns, options, error)
                                            : qmshgrep::compile_regex(test.patterns, options, error, false);
        if (!matcher) {
            std::fprintf(stderr, "pattern_search_bench: %s: %s\n", test.label, error.c_str());
            return 1;
        }
        std::size_t lines = 0;
        std::vector<bench::TimedCall> calls;
        // This call is always the first, so seconds[0] holds the matcher's times; the grep call,
        // where there is one, fills seconds[1]. The lambdas refer to locals of this iteration,
        // which is sound because paired_rounds runs them before it ends.
        calls.push_back([&](bool) { return bench::seconds_of([&] { lines = count_lines(*matcher, text); }); });
        long grep_lines = 0;
        if (test.grep_args != nullptr) {
            // The time covers starting the shell and grep and reading the count from the pipe, not
            // the search alone.
            calls.push_back([&](bool) { return bench::seconds_of([&] { grep_lines = run_grep(file, test); }); });
        }
        const auto seconds = bench::paired_rounds(rounds, calls);
        const double ours = bench::median(seconds[0]);
        // Shows which route the compiled matcher really takes, asked of the matcher itself and not
        // derived from the case's flags.
        const char* path = matcher->path() == qmshgrep::MatcherPath::Literal ? "literal"
                           : qmshgrep::uses_literal_prefilter(*matcher)          ? "literal scan, PCRE2"
                                                                                 : "PCRE2";
        std::printf("| %s (%s) | %s | %s | %s |", test.label, path, bench::grouped(lines).c_str(),
                    bench::rounded(ours * 1e3).c_str(), gigabytes_per_second(size, ours).c_str());
        if (test.grep_args != nullptr) {
            // Two times are comparable only if both searches select the same lines, so a
            // difference ends the whole run. The -1 of a failed grep is caught here as well, since
            // no line count equals it.
            if (grep_lines != static_cast<long>(lines)) {
                std::fprintf(stderr, "pattern_search_bench: %s: %zu lines, grep counts %ld\n", test.label, lines,
                             grep_lines);
                return 1;
            }
            // The ratio is the matcher's time over grep's, so a value below 1 means that the
            // matcher was faster.
            std::printf(" %s | %s |\n", bench::rounded(bench::median(seconds[1]) * 1e3).c_str(),
                        bench::ratio_text(bench::median_ratio(seconds[0], seconds[1])).c_str());
        } else {
            // Two empty cells keep the row at six columns.
            std::printf(" | |\n");
        }
    }

    // The scan alone against glibc's: memchr for the rarest byte, every occurrence (the memory's
    // speed when the byte is absent), and the literal through memmem, each over the whole buffer,
    // for each of the literal search's loops.
    std::vector<std::size_t> histogram(256);
    for (const std::uint8_t byte : text) ++histogram[byte];
    // min_element returns the first minimum, so among equally rare bytes the lowest value wins. A
    // byte that does not occur has a count of 0, and memchr then crosses the whole buffer in one
    // call.
    const auto rarest = static_cast<int>(std::min_element(histogram.begin(), histogram.end()) - histogram.begin());
    std::printf("\n| scan of the whole buffer for `spinlock` | ms | GB/s |\n|---|---:|---:|\n");
    std::vector<bench::TimedCall> calls;
    std::vector<const char*> labels;
    std::size_t sink = 0;
    calls.push_back([&](bool) {
        return bench::seconds_of([&] {
            // The step past each hit may bring the pointer to the end. The next memchr then gets a
            // length of 0 and returns null, which ends the loop.
            for (const std::uint8_t *at = text.data(), *end = text.data() + size;; ++at) {
                at = static_cast<const std::uint8_t*>(std::memchr(at, rarest, static_cast<std::size_t>(end - at)));
                if (at == nullptr) break;
                ++sink;
            }
            // Counts the pass itself, so the total is above zero even when the byte never occurs.
            ++sink;
        });
    });
    // Lives in a named variable because the label list stores bare pointers: a temporary string
    // would be gone before the table is printed.
    const std::string memchr_label = "memchr, every byte " + std::to_string(rarest) + " (" +
                                     bench::grouped(histogram[static_cast<std::size_t>(rarest)]) + " of them)";
    labels.push_back(memchr_label.c_str());
    calls.push_back([&](bool) {
        return bench::seconds_of([&] {
            for (const std::uint8_t* at = text.data(), *end = text.data() + size;;) {
                const void* hit = memmem(at, static_cast<std::size_t>(end - at), "spinlock", 8);
                if (hit == nullptr) break;
                ++sink;
                // Goes on one byte after the start of the hit, not after its end, as the loop over
                // the literal searches does, so both look for occurrences in the same way.
                at = static_cast<const std::uint8_t*>(hit) + 1;
            }
        });
    });
    labels.push_back("memmem, every occurrence");
    static const std::pair<qmshgrep::LiteralScan, const char*> kScans[] = {
        {qmshgrep::LiteralScan::Avx2, "pair scan, AVX2"},
        {qmshgrep::LiteralScan::Sse2, "pair scan, SSE2"},
        {qmshgrep::LiteralScan::Portable, "pair scan, portable"},
    };
    // All searches are built before any lambda refers to one. Adding an element can move the
    // vector's storage, which would leave earlier references dangling.
    std::vector<qmshgrep::LiteralSearch> searches;
    for (const auto& [scan, label] : kScans) {
        searches.emplace_back("spinlock", false, scan);
        // Labels and calls are matched by index when printed, so the labels must be added in the
        // order in which the calls are: memchr, memmem, then the scans in the order of kScans.
        labels.push_back(label);
    }
    for (const qmshgrep::LiteralSearch& search : searches) {
        calls.push_back([&](bool) {
            return bench::seconds_of([&] {
                for (std::size_t at = 0;;) {
                    // Returns a position counted from the start of the text, or npos when no
                    // occurrence is left.
                    at = search.find(text.data(), size, at, size);
                    if (at == qmshgrep::LiteralSearch::npos) break;
                    ++sink;
                    ++at;
                }
            });
        });
    }
    // All the scans share one set of rounds, so each is measured under the same conditions as the
    // others.
    const auto seconds = bench::paired_rounds(rounds, calls);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const double taken = bench::median(seconds[i]);
        // Each call goes over the whole buffer whatever it finds, so the speed is taken from the
        // full size and not from the number of hits.
        std::printf("| %s | %s | %s |\n", labels[i], bench::rounded(taken * 1e3).c_str(),
                    gigabytes_per_second(size, taken).c_str());
    }
    // Making the exit code depend on the hit counter gives the counted results a visible use, so
    // the compiler cannot drop the timed loops as dead code.
    return sink == 0 ? 1 : 0;
}
