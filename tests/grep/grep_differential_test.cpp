// The matcher against GNU grep: for a table of patterns and options, the lines that a scan of a
// file's buffer with find() selects are the lines /usr/bin/grep selects in the same file, in the
// C locale and in C.UTF-8, each case through the path it is meant to take, with grep's warnings;
// and an invalid pattern gets grep's message.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "pattern/matcher.h"
#include "pattern/regex_matcher.h"

namespace {

using qmshgrep::MatcherPath;
using qmshgrep::PatternOptions;
using qmshgrep::Syntax;

// Lines for every rule the table tries: case, words and their edges, brackets, repetition,
// back-references, letters beyond ASCII, invalid UTF-8, a carriage return, no final line feed.
const char kCorpus[] =
    "the quick brown fox jumps over the lazy dog\n"
    "The Quick Brown Fox\n"
    "spin_lock(&lock); spin_unlock(&lock);\n"
    "SPIN_LOCK( x ) Spin_Unlock(y)\n"
    "\n"
    "abab xyzxyz abcabc\n"
    "a*a{1 +a ab {1}a\n"
    "foo_bar foo-bar foobar barfoo\n"
    "tab\there  two  spaces\n"
    "digits 0123456789 and x1y2\n"
    "[brackets] ]close ^caret $dollar \\backslash\n"
    "caf\xc3\xa9 CAF\xc3\x89 na\xc3\xafve stra\xc3\x9f" "e STRASSE\n"
    "\xc5\xbfpinlock and \xc4\xb1t and \xe2\x84\xaa" "elvin kelvin\n"
    "\xce\xb1\xce\xb2\xce\xb3 \xce\x91\xce\x92\xce\x93 \xcf\x83\xcf\x82\n"
    "invalid \xff\xfe bytes a\xc3" "b and \xe2\x82 cut\n"
    "word\xc3\xa9 \xc3\xa9word \xc3\xa9t\xc3\xa9\n"
    "crlf line\r\n"
    "x\n"
    "   leading spaces\n"
    "trailing spaces   \n"
    "under_score _x x_ __\n"
    "Mixed.Dots.And,Commas;semi:colon\n"
    "aaa\n"
    "(paren) |pipe| ?question +plus\n"
    "no final newline foo";

struct Case {
    std::vector<std::string> patterns;
    const char* options;  // letters of grep's options: G E P F i w x
    const char* paths;    // the path in the C locale, then in C.UTF-8: L literal, R regex, - refused
};

const Case kCases[] = {
    // Literals, whatever the syntax, and what -i, -w and -x make of them.
    {{"fox"}, "G", "LL"},
    {{"fox"}, "Gi", "LL"},
    {{"lock"}, "Ei", "LL"},
    {{"spin"}, "Gi", "LR"},  // in UTF-8, s also matches U+017F and i U+0131
    {{"kelvin"}, "Fi", "LR"},
    {{"quick", "lazy", "Fox"}, "F", "LL"},
    {{"foo", "foobar"}, "Fw", "LL"},
    {{"foo"}, "Gw", "LL"},
    {{"word"}, "Fw", "LL"},  // beside é: a word character in UTF-8 alone
    {{"caf"}, "Gw", "LL"},
    {{"x"}, "Gx", "LL"},
    {{"x"}, "Gw", "LL"},
    {{"x"}, "Gwx", "LL"},
    {{"t"}, "Fw", "LL"},
    {{"\xc3\xa9"}, "G", "LL"},
    {{"CAF\xc3\x89"}, "Gi", "LR"},
    {{"\xff"}, "F", "LL"},
    {{"a*a{1", "[brackets]", "^caret"}, "F", "LL"},
    {{"(paren)", "|pipe|"}, "Fiw", "LR"},
    {{""}, "G", "LL"},
    {{""}, "Gx", "LL"},
    {{""}, "Gw", "LL"},
    {{}, "G", "LL"},
    {{"", "zzz"}, "F", "LL"},
    // Basic expressions.
    {{"spin_\\(un\\)\\?lock("}, "G", "RR"},
    {{"spin_\\(un\\)\\?lock("}, "Gi", "RR"},
    {{"\\(ab\\)\\1"}, "G", "RR"},
    {{"\\(xyz\\)\\1 \\(a\\)b"}, "G", "RR"},
    {{"\\(a\\)\\1", "\\(b\\)\\(c\\)\\2"}, "G", "RR"},
    {{"\\(a*\\)*b\\1"}, "G", "RR"},
    {{"*a"}, "G", "RR"},
    {{"a**"}, "Gx", "RR"},
    {{"\\(*a\\)"}, "G", "RR"},
    {{"x\\|*a"}, "G", "RR"},
    {{"^*"}, "G", "RR"},
    {{"a\\{3\\}"}, "G", "RR"},
    {{"a\\{,2\\}b"}, "G", "RR"},
    {{"\\{1"}, "G", "RR"},
    {{"a\\+b\\?"}, "G", "RR"},
    {{"\\+a"}, "G", "RR"},
    {{"a^", "a$b", "$dollar"}, "G", "RR"},
    {{"^The", "foo$"}, "G", "RR"},
    {{"^$"}, "G", "RR"},
    {{"^"}, "G", "RR"},
    {{"\\`x", "x\\'"}, "G", "RR"},
    {{"\\<foo", "bar\\>"}, "G", "RR"},
    {{"\\B*", "\\<\\{1"}, "G", "RR"},  // repetitions after word assertions
    {{"x\\>*"}, "G", "RR"},
    {{"x\\>*", "\\<?a"}, "E", "RR"},
    {{"\\bfoo\\b"}, "G", "RR"},
    {{"\\Bfoo"}, "G", "RR"},
    {{"\\w\\W\\w"}, "G", "RR"},
    {{"\\s\\s"}, "G", "RR"},
    {{"\\S\\+$"}, "G", "RR"},
    {{"a.b"}, "G", "RR"},  // `.` never matches a byte of an invalid sequence in UTF-8
    {{"invalid ..."}, "G", "RR"},
    {{"t.t"}, "G", "RR"},
    {{"line.$"}, "G", "RR"},
    {{"[]a]x"}, "G", "RR"},
    {{"[^]a-z ]"}, "G", "RR"},
    {{"^[^[:space:]]*$"}, "G", "RR"},
    {{"[[:space:]]\\{2\\}"}, "G", "RR"},
    {{"[[:upper:]][[:upper:]]"}, "G", "RR"},
    {{"[[:upper:]][[:upper:]]"}, "Gi", "RR"},
    {{"[[:digit:]]\\{3\\}"}, "G", "RR"},
    {{"[[:punct:]]\\{2\\}"}, "G", "RR"},
    {{"^[[:alpha:] ]*$"}, "G", "RR"},
    {{"[[:alnum:]_]\\{7\\}"}, "Gw", "RR"},
    {{"[\xc3\xa9\xce\xb1]"}, "G", "RR"},
    {{"[[.-.][=a=]]b"}, "G", "RR"},
    {{"[\\]"}, "G", "RR"},
    {{"[a-]x"}, "G", "RR"},
    {{"caf."}, "Gw", "RR"},
    {{"[a-z]*"}, "Gw", "RR"},  // grep retries shorter and later matches
    {{"[[:punct:]]*"}, "Ew", "RR"},  // in UTF-8 never shortening one to nothing
    {{"\\(+\\)*\\1*"}, "Gw", "RR"},  // nor for back-references in the C locale
    {{"o*"}, "Gw", "RR"},
    {{"x*"}, "Gx", "RR"},
    {{".*foo"}, "Gx", "RR"},
    {{"^x$", "fox"}, "G", "RR"},
    {{"", "z.z"}, "G", "RR"},
    {{"\xc3\xa9t."}, "Gi", "RR"},
    {{"\xce\xb1\xce\xb2."}, "Gi", "RR"},
    {{"\xcf\x83\xcf\x83"}, "Gi", "LR"},  // bytes have no case in the C locale
    {{"str.sse"}, "Gi", "RR"},
    {{"\\(ab\\)\\1"}, "Gi", "RR"},
    {{"\\(o\\)\\1"}, "Gw", "RR"},
    {{"x\\|aaa"}, "Gx", "RR"},
    {{"[[:cntrl:]]"}, "G", "RR"},  // a tab, a carriage return, never the line feed
    {{"[^[:alnum:] ]\\{2\\}"}, "G", "RR"},
    {{"\\W\\W"}, "G", "RR"},
    // Extended expressions.
    {{"spin_(un)?lock\\("}, "E", "RR"},
    {{"spin_(un)?lock\\("}, "Ei", "RR"},
    {{"(abc)\\1"}, "E", "RR"},
    {{"((a)|b)\\2"}, "E", "RR"},
    {{"*a"}, "E", "RR"},
    {{"+a", "{1}a"}, "E", "RR"},
    {{"a{1"}, "E", "RR"},
    {{"a{1,x}", "a{ 1}"}, "E", "RR"},
    {{"a{,2}b"}, "E", "RR"},
    {{"a{1}{2}"}, "E", "RR"},
    {{"a+?b"}, "E", "RR"},
    {{"a|*b", "(?c)"}, "E", "RR"},
    {{"^*a", "x{,2}"}, "E", "RR"},
    {{"a*+"}, "Ex", "RR"},
    {{".***[[:alpha:]]|"}, "Ex", "RR"},  // stacked repetitions that PCRE2 would backtrack through
    {{"{}a", "x|{2,1}a"}, "E", "RR"},   // an invalid interval with nothing to repeat is literal
    {{"(|a)x"}, "E", "RR"},
    {{"x|"}, "E", "RR"},
    {{"()"}, "E", "RR"},
    {{"a)"}, "E", "RR"},
    {{"^*x"}, "E", "RR"},
    {{"fo+|ba?r$"}, "Ew", "RR"},
    {{"(foo|bar)+"}, "Ew", "RR"},
    {{"[[:alpha:]]+\\.[[:alpha:]]+"}, "E", "RR"},
    {{"(x|y)[0-9]{1}"}, "Ex", "RR"},
    {{"\\d", "\\Q"}, "E", "RR"},
    // Perl expressions.
    {{"spin_(un)?lock\\("}, "P", "RR"},
    {{"\\d+"}, "Px", "RR"},
    {{"(?i)fox"}, "P", "RR"},
    {{"\\s$"}, "P", "RR"},
    {{"foo\\z"}, "P", "RR"},
    {{"^[^a]*$"}, "P", "RR"},
    {{"\\bfoo"}, "Pw", "RR"},
    {{"\xc3\xa9"}, "Pi", "LR"},
    {{"kelvin"}, "Pi", "LR"},  // -P folds as Unicode does: k also matches U+212A
    {{"ilk"}, "Gi", "LR"},     // the others as grep does: i also matches U+0131
    {{"a.b"}, "P", "RR"},
    // Fixed strings that PCRE2 runs: -i in UTF-8 with letters that fold beyond ASCII.
    {{"\xc3\x89t\xc3\x89", "STRASSE"}, "Fi", "LR"},
    {{"spinlock"}, "Fiw", "LR"},
    // Invalid patterns, refused with grep's message.
    {{"[a"}, "G", "--"},
    {{"[[:alpha:]"}, "E", "--"},
    {{"a\\("}, "G", "--"},
    {{"(a"}, "E", "--"},
    {{"a\\)"}, "G", "--"},
    {{"a\\{1"}, "G", "--"},
    {{"a\\{1x"}, "G", "--"},
    {{"a\\{x\\}"}, "G", "--"},
    {{"a\\{2,1\\}"}, "G", "--"},
    {{"a{2,1}"}, "E", "--"},
    {{"a{1,2,3}"}, "E", "--"},
    {{"["}, "G", "--"},
    {{"a[^"}, "E", "--"},
    {{"a{}"}, "E", "--"},
    {{"a\\{99999\\}"}, "G", "--"},
    {{"a{,32768}"}, "E", "--"},
    {{"[[:foo:]]"}, "G", "--"},
    {{"[:space:]"}, "G", "--"},
    {{"a\\"}, "G", "--"},
    {{"\\(a\\)\\2"}, "G", "--"},
    {{"\\(a\\1\\)"}, "G", "--"},
    {{"(a)|\\1"}, "E", "--"},
    {{"[z-a]"}, "G", "--"},
    {{"[a-z-9]"}, "G", "--"},
    {{"[[:alpha:]-z]"}, "E", "--"},
    {{"[[.space.]]"}, "G", "--"},
    {{"ok", "[b"}, "G", "--"},
    {{"("}, "P", "--"},
    {{"a{2,1}"}, "P", "--"},
    {{"a", "b"}, "P", "--"},
};

struct GrepResult {
    int status = 0;
    std::set<std::size_t> lines;  // numbered from 1
    std::string message;          // the first line of standard error that is not a warning, unprefixed
    std::vector<std::string> warnings;
};

std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class GrepDifferential : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        directory_ = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                               ("qmshgrep_pattern_test_" + std::to_string(getpid())));
        std::filesystem::create_directories(*directory_);
        std::ofstream(*directory_ / "corpus.txt", std::ios::binary) << kCorpus;
    }
    static void TearDownTestSuite() {
        std::filesystem::remove_all(*directory_);
        delete directory_;
    }

    static GrepResult run_grep(const Case& test, bool utf8, const char* file = "corpus.txt") {
        // Each pattern its own -e, quoted for the shell; none at all is an empty pattern file.
        std::string patterns = test.patterns.empty() ? " -f /dev/null" : "";
        for (const std::string& pattern : test.patterns) {
            std::string quoted;
            for (char c : pattern) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
            patterns += " -e '" + quoted + "'";
        }
        std::string flags = "-a -n";
        for (const char* option = test.options; *option != '\0'; ++option) flags += std::string(" -") + *option;
        const std::string command = std::string("LC_ALL=") + (utf8 ? "C.UTF-8" : "C") + " /usr/bin/grep " + flags + patterns + " " +
                                    (*directory_ / file).string() + " > " + (*directory_ / "out").string() +
                                    " 2> " + (*directory_ / "err").string();
        GrepResult result;
        const int status = std::system(command.c_str());
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        const std::string out = slurp(*directory_ / "out");
        for (std::size_t at = 0; at < out.size();) {
            result.lines.insert(std::stoul(out.substr(at)));
            const std::size_t end = out.find('\n', at);
            at = end == std::string::npos ? out.size() : end + 1;
        }
        const std::string err = slurp(*directory_ / "err");
        for (std::size_t at = 0; at < err.size();) {
            const std::size_t end = std::min(err.find('\n', at), err.size());
            std::string line = err.substr(at, end - at);
            const std::string program = "/usr/bin/grep: ";
            if (line.rfind(program, 0) == 0) line.erase(0, program.size());
            if (line.rfind("warning:", 0) == 0) {
                result.warnings.push_back(line);
            } else if (result.message.empty()) {
                result.message = line;
            }
            at = end + 1;
        }
        return result;
    }

    static inline std::filesystem::path* directory_ = nullptr;
};

PatternOptions options_of(const Case& test, bool utf8) {
    PatternOptions options;
    options.utf8 = utf8;
    for (const char* option = test.options; *option != '\0'; ++option) {
        switch (*option) {
            case 'G': options.syntax = Syntax::Basic; break;
            case 'E': options.syntax = Syntax::Extended; break;
            case 'P': options.syntax = Syntax::Perl; break;
            case 'F': options.syntax = Syntax::Fixed; break;
            case 'i': options.ignore_case = true; break;
            case 'w': options.word = true; break;
            case 'x': options.whole_line = true; break;
        }
    }
    return options;
}

std::string describe(const Case& test, bool utf8) {
    std::string text = std::string(utf8 ? "C.UTF-8" : "C") + " -" + test.options;
    for (const std::string& pattern : test.patterns) text += " '" + pattern + "'";
    return text;
}

// The lines a scan of the whole buffer selects, each match checked to lie inside its line.
std::set<std::size_t> matcher_lines(const qmshgrep::Matcher& matcher, const std::string& text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::set<std::size_t> lines;
    std::size_t line_number = 1;
    std::size_t line_begin = 0;
    std::size_t from = 0;
    while (from < text.size()) {
        const auto found = matcher.find(bytes, text.size(), from);
        if (!found) break;
        EXPECT_GE(found->begin, from);
        EXPECT_LE(found->end, text.size());
        EXPECT_EQ(text.find('\n', found->begin) >= found->end, true) << "a match holds a line feed";
        while (true) {
            const std::size_t feed = text.find('\n', line_begin);
            if (feed == std::string::npos || feed >= found->begin) break;
            line_begin = feed + 1;
            ++line_number;
        }
        lines.insert(line_number);
        const std::size_t feed = text.find('\n', found->begin);
        if (feed == std::string::npos) break;
        from = feed + 1;
    }
    return lines;
}

TEST_F(GrepDifferential, SelectsTheLinesGrepSelects) {
    const std::string corpus = kCorpus;
    for (const Case& test : kCases) {
        for (const bool utf8 : {false, true}) {
            const std::string name = describe(test, utf8);
            const GrepResult grep = run_grep(test, utf8);
            std::string error;
            const auto matcher = qmshgrep::compile_patterns(test.patterns, options_of(test, utf8), error);
            const char path = test.paths[utf8 ? 1 : 0];
            if (path == '-') {
                EXPECT_EQ(grep.status, 2) << name;
                EXPECT_EQ(matcher, nullptr) << name;
                EXPECT_EQ(error, grep.message) << name;
                continue;
            }
            ASSERT_NE(grep.status, 2) << name << ": " << grep.message;
            ASSERT_NE(matcher, nullptr) << name << ": " << error;
            EXPECT_EQ(matcher->path(), path == 'L' ? MatcherPath::Literal : MatcherPath::Regex) << name;
            EXPECT_EQ(qmshgrep::pattern_warnings(test.patterns, options_of(test, utf8)), grep.warnings) << name;
            const std::set<std::size_t> lines = matcher_lines(*matcher, corpus);
            EXPECT_EQ(lines, grep.lines) << name;
        }
    }
}

// The scan for a required literal runs where PCRE2 has no first character of its own to scan for
// (-i in UTF-8, where s also stands for U+017F), and the lines stay grep's.
TEST_F(GrepDifferential, PrefilterRunsWherePcre2HasNoFirstCharacter) {
    const std::string corpus = kCorpus;
    const struct {
        Case test;
        bool utf8;
        bool prefiltered;
    } kPrefilterCases[] = {
        {{{"spin_(un)?lock\\("}, "Ei", ""}, true, true},
        {{{"lock\\(&", "(un)?lock\\(y"}, "Ei", ""}, true, true},
        {{{"spin_(un)?lock\\("}, "Ei", ""}, false, false},
        {{{"spin_(un)?lock\\("}, "E", ""}, true, false},
        {{{"spin_(un)?lock\\("}, "Pi", ""}, true, true},
        {{{"\\w+_LOCK\\( [x]"}, "Pi", ""}, true, true},
        {{{"(?i)spin_lock"}, "P", ""}, true, false},  // options inside a -P pattern: no reading
    };
    for (const auto& [test, utf8, prefiltered] : kPrefilterCases) {
        std::string error;
        const auto matcher = qmshgrep::compile_patterns(test.patterns, options_of(test, utf8), error);
        ASSERT_NE(matcher, nullptr) << error;
        EXPECT_EQ(qmshgrep::uses_literal_prefilter(*matcher), prefiltered) << describe(test, utf8);
        EXPECT_EQ(matcher_lines(*matcher, corpus), run_grep(test, utf8).lines) << describe(test, utf8);
    }
}

// Every match, one after another as -o finds them, is the same with the prefilter as with PCRE2
// alone, on lines far longer than the window in which the prefilter seeks a hit's line end.
TEST(RegexPrefilter, FindsWhatPcre2FindsOnLongLines) {
    std::string text;
    for (int line = 0; line < 6; ++line) {
        for (int word = 0; word < 30000; ++word) {
            text += word % 997 == 0 ? "SPIN_LOCK(" : word % 499 == 0 ? "lock( " : "spun ";
        }
        text += line % 2 == 0 ? "spin_unlock(\n" : "\n";
    }
    PatternOptions options;
    options.syntax = Syntax::Extended;
    options.ignore_case = true;
    options.utf8 = true;
    std::string error;
    const auto prefiltered = qmshgrep::compile_patterns({"spin_(un)?lock\\("}, options, error);
    const auto alone = qmshgrep::compile_regex({"spin_(un)?lock\\("}, options, error, false);
    ASSERT_TRUE(prefiltered && alone) << error;
    ASSERT_TRUE(qmshgrep::uses_literal_prefilter(*prefiltered));
    ASSERT_FALSE(qmshgrep::uses_literal_prefilter(*alone));
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::size_t matches = 0;
    for (std::size_t from = 0; from < text.size(); ++matches) {
        const auto expected = alone->find(bytes, text.size(), from);
        const auto found = prefiltered->find(bytes, text.size(), from);
        ASSERT_EQ(found.has_value(), expected.has_value()) << from;
        if (!expected) break;
        ASSERT_EQ(found->begin, expected->begin);
        ASSERT_EQ(found->end, expected->end);
        from = expected->end;
    }
    EXPECT_GT(matches, 150u);
}

// A -P pattern that may see a line feed runs on one line at a time, and a search from inside a
// line sees only as much of it before `from` as the pattern looks behind: every match from there
// on, as -o finds them, is the match found in that line held alone in a buffer.
TEST(PerlLineByLine, SearchesFromInsideALineAsInTheLineAlone) {
    const std::string lines[] = {"aaaaaaaaaaaaaaaaaaaaaaab ab aaab b a b\n", "b aab\n", "xaaab\n", "\n", "aaab"};
    std::string text;
    for (const std::string& line : lines) text += line;
    // The last never matches: no line holds a line feed for it to look back at.
    for (const char* pattern : {"(?<=aaa)b", "^a|\\Ab", "b\\z", "(?<!\\w)b\\s*", "(?<=\\n)b"}) {
        PatternOptions options;
        options.syntax = Syntax::Perl;
        std::string error;
        const auto matcher = qmshgrep::compile_patterns({pattern}, options, error);
        ASSERT_NE(matcher, nullptr) << error;
        std::vector<std::pair<std::size_t, std::size_t>> whole, alone;
        auto scan = [&](const std::string& buffer, std::size_t offset, auto& spans) {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer.data());
            for (std::size_t from = 0; from < buffer.size();) {
                const auto found = matcher->find(bytes, buffer.size(), from);
                if (!found) break;
                spans.emplace_back(found->begin + offset, found->end + offset);
                from = found->end > found->begin ? found->end : found->begin + 1;
            }
        };
        scan(text, 0, whole);
        std::size_t offset = 0;
        for (const std::string& line : lines) {
            scan(line, offset, alone);
            offset += line.size();
        }
        EXPECT_EQ(whole, alone) << pattern;
        EXPECT_EQ(whole.empty(), std::string(pattern) == "(?<=\\n)b") << pattern;
    }
}

// Under -i in UTF-8 a letter matches the characters of the same upper case, which is not quite
// Unicode's folding (U+212A, the Kelvin sign, folds with k; U+0131 does not fold with i): each
// letter of the ranges where the two differ, as a pattern, against a file of all of them.
TEST_F(GrepDifferential, FoldsLettersBeyondAsciiAsGrepDoes) {
    std::string letters;
    auto add = [&](char32_t c) {
        if (c < 0x800) {
            letters += static_cast<char>(0xC0 | (c >> 6));
        } else {
            letters += static_cast<char>(0xE0 | (c >> 12));
            letters += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        }
        letters += static_cast<char>(0x80 | (c & 0x3F));
        letters += '\n';
    };
    for (char32_t c = 0xC0; c <= 0x17F; ++c) add(c);  // Latin-1 and Latin Extended-A
    for (char32_t c = 0x386; c <= 0x3FF; ++c) add(c);  // Greek
    for (const char32_t c : {0x1E9E, 0x2126, 0x212A, 0x212B}) add(c);
    std::ofstream(*directory_ / "letters.txt", std::ios::binary) << letters;

    std::size_t compared = 0;
    for (std::size_t at = 0; at < letters.size();) {
        const std::size_t end = letters.find('\n', at);
        const std::string letter = letters.substr(at, end - at);
        at = end + 1;
        const Case test{{letter}, "Gix", "-R"};
        const GrepResult grep = run_grep(test, true, "letters.txt");
        std::string error;
        const auto matcher = qmshgrep::compile_patterns(test.patterns, options_of(test, true), error);
        ASSERT_NE(matcher, nullptr) << error;
        ASSERT_EQ(matcher->path(), MatcherPath::Regex);
        EXPECT_EQ(matcher_lines(*matcher, letters), grep.lines) << describe(test, true);
        ++compared;
    }
    EXPECT_GT(compared, 300u);
}

}  // namespace
