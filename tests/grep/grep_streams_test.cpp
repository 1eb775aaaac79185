// qmshgrep's inputs beyond what grep compares: a stream cut inside a token (its lines before the
// cut searched as grep searches them, then exit status 2 and a message naming the file and the
// offset of the cut token), the order of a folder walk, and a reader that goes away.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "grep_fixtures.h"
#include "grep_runs.h"

namespace fs = std::filesystem;

namespace {

struct CutCase {
    const char* name;
    std::vector<Fixture> files;
    std::vector<std::string> args;
    std::optional<Fixture> in = std::nullopt;  // standard input
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

const Fixture kCutVerses = cut("c.QMSH", verses);

const CutCase kCutCases[] = {
    {"the lines before the cut", {kCutVerses}, {"-n", "alpha", "c.QMSH"}},
    {"-c", {kCutVerses}, {"-c", "e", "c.QMSH"}},
    {"no match before the cut", {kCutVerses}, {"omega", "c.QMSH"}},
    {"context up to the cut", {kCutVerses}, {"-C", "2", "ten", "c.QMSH"}},
    {"the files after it are searched", {packed("v.QMSH", verses), kCutVerses, packed("s.QMSH", sentences_text)},
     {"-c", "e", "v.QMSH", "c.QMSH", "s.QMSH"}},
    {"standard input", {}, {"-n", "beta"}, cut("", verses)},
    {"a cut stream of many MiB", {cut("c.QMSH", across_boundaries)}, {"-c", kMarker, "c.QMSH"}},
};

class GrepCutStream : public testing::TestWithParam<CutCase> {};

TEST_P(GrepCutStream, SearchedUpToTheCutThenStatusTwo) {
    const CutCase& c = GetParam();
    const SearchedFiles files(c.files);
    const SearchEnvironment environment("C", nullptr);
    const ProgramResult grep = run_grep(files.for_grep(), c.args, c.in ? text_of(decoded_bytes(*c.in)) : "");
    std::string message;
    for (const Fixture& file : c.files)
        if (file.form == Form::Cut)
            message = "qmshgrep: " + file.name + ": the compressed data ends inside the token that begins at offset " +
                      std::to_string(cut_offset(file)) + "\n";
    if (c.in) {
        message = "qmshgrep: (standard input): the compressed data ends inside the token that begins at offset " +
                  std::to_string(cut_offset(*c.in)) + "\n";
    }
    for (const char* threads : {"1", "8"}) {
        SCOPED_TRACE(std::string("-j ") + threads);
        std::vector<std::string> args{"-j", threads};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramResult run =
            run_qmshgrep(files.for_qmshgrep(), args, c.in ? text_of(stored_bytes(*c.in)) : "");
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(difference(run.out, grep.out), "");
        EXPECT_EQ(run.err, as_qmshgrep_messages(grep.err) + message);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, GrepCutStream, testing::ValuesIn(kCutCases),
                         [](const auto& info) { return test_name(info.param.name); });

// The walk's order is the files' names in byte order, whatever order the folder lists them in.
TEST(GrepFolderWalk, NamesInOrderWhateverTheFolderHolds) {
    std::vector<Fixture> files{folder("tree")};
    for (const char* name : {"tree/m.QMSH", "tree/b/z.txt", "tree/Z.qmsh", "tree/a.QMSH", "tree/b.QMSH",
                             "tree/b/a.QMSH", "tree/y/x/w.QMSH", "tree/0.txt"})
        files.push_back(packed(name, verses));
    const SearchedFiles searched(files);
    const SearchEnvironment environment("C", nullptr);
    for (const char* threads : {"1", "8"}) {
        const ProgramResult run = run_qmshgrep(searched.for_qmshgrep(), {"-j", threads, "-r", "-l", "alpha", "tree"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "tree/0.txt\ntree/Z.qmsh\ntree/a.QMSH\ntree/b/a.QMSH\ntree/b/z.txt\ntree/b.QMSH\n"
                           "tree/m.QMSH\ntree/y/x/w.QMSH\n");
    }
}

// The Windows build has no PCRE2: a pattern that needs a regular expression is refused with a
// message, while one without special characters takes the fixed-string path there too.
TEST(GrepRegularExpressions, RefusedByTheWindowsBuildAlone) {
    const SearchedFiles files({packed("v.QMSH", verses)});
    const SearchEnvironment environment("C", nullptr);
    const bool windows = qmshgrep_path().ends_with(".exe");
    const ProgramResult regex = run_qmshgrep(files.for_qmshgrep(), {"-E", "gam+a", "v.QMSH"});
    if (windows) {
        EXPECT_EQ(regex.status, 2);
        EXPECT_EQ(regex.out, "");
        EXPECT_EQ(regex.err,
                  "qmshgrep: regular expressions are not available in this build; use -F for fixed strings\n");
    } else {
        EXPECT_EQ(regex.status, 0) << regex.err;
        EXPECT_EQ(regex.out, "alpha beta gamma\nthe gamma ray\n");
    }
    const ProgramResult fixed = run_qmshgrep(files.for_qmshgrep(), {"-E", "-i", "GAMMA RAY", "v.QMSH"});
    EXPECT_EQ(fixed.status, 0) << fixed.err;
    EXPECT_EQ(fixed.out, "the gamma ray\n");
}

// `| head` ends the run quietly, long before the text is searched through.
TEST(GrepPipe, AReaderThatGoesAwayEndsTheRunQuietly) {
    const SearchedFiles files({packed("across.QMSH", across_boundaries)});
    const fs::path err = files.for_qmshgrep() / "err";
    const char* runner = std::getenv("QUILLMARSH_RUNNER");
    const std::string command = "cd '" + files.for_qmshgrep().string() + "' && " +
                                (runner != nullptr ? std::string(runner) + " '" : "'") + qmshgrep_path() +
                                "' -j 8 line across.QMSH 2>err | head -c 1000 >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(text_of(read_file(err)), "");
}

}  // namespace
