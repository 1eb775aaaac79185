// Standard streams and the output path, end to end: `-` names a standard stream, the console text
// leaves a standard output that carries data, and a run that fails leaves the output path exactly
// as it was, while one that succeeds replaces the file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "generated_inputs.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

const std::string kBanner =
    "Quillmarsh, revision 3+, written by Vesk, in fact a modified Tarnwick originally written by Orrin Thale.\n";

bool under_runner() { return std::getenv("QUILLMARSH_RUNNER") != nullptr; }

std::string quoted(const std::string& word) {
    std::string text = "'";
    for (char c : word) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

std::string program_command() {
    std::string command;
    if (const char* runner = std::getenv("QUILLMARSH_RUNNER")) command = std::string(runner) + " ";
    return command + quoted(fs::absolute(program_path()).string());
}

// Runs a bash script in which $Q runs the program; the exit status of the script.
int run_script(const TempDir& dir, const std::string& body) {
    write_file(dir / "script.sh", bytes_of("q() { " + program_command() + " \"$@\"; }\nQ=q\ncd " +
                                           quoted(dir.path().string()) + "\n" + body + "\n"));
    const int raw = std::system(("bash " + quoted((dir / "script.sh").string())).c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

Bytes concatenated(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes sample_text() {
    std::mt19937_64 random(5);
    return words_text(random, 200000);
}

// Console text as the tests compare it: a Windows console's CR LF line ends taken as LF.
std::string console_text(const Bytes& bytes) {
    std::string text = text_of(bytes);
    if (under_runner()) text = std::regex_replace(text, std::regex("\r\n"), "\n");
    return text;
}

// Console text with every number, a rate or a time, as #.
std::string without_numbers(const std::string& text) {
    return std::regex_replace(text, std::regex("[0-9][0-9,.]*"), "#");
}

// Mode D's console text of a run to dir/named as a run to `name` prints it: the contexts' label is
// the output's name.
std::string labelled(std::string console, const std::string& name) {
    const std::string from = "/named/\n";
    for (std::size_t at; (at = console.find(from)) != std::string::npos;) {
        const std::size_t label_start = console.rfind("...] /", at) + 6;
        console.replace(label_start, at + from.size() - label_start, name + "/\n");
    }
    return console;
}

// A mode's input, the data it must write, and what its standard input carries after the input.
struct ModeCase {
    const char* mode;
    bool compressed_input;
    const char* typed;
};

const ModeCase kModes[] = {{"c", false, ""}, {"C", false, ""}, {"d", true, ""}, {"D", true, "the\n"}};

class StreamsByMode : public testing::TestWithParam<ModeCase> {
protected:
    void SetUp() override {
        const Bytes text = sample_text();
        write_file(dir_ / "text", text);
        ASSERT_EQ(run_program({"c", (dir_ / "text").string(), (dir_ / "text.QMSH").string()}).status, 0);
        const ModeCase& c = GetParam();
        input_ = dir_ / (c.compressed_input ? "text.QMSH" : "text");
        const ProgramResult named = run_program({c.mode, input_.string(), (dir_ / "named").string()}, c.typed);
        ASSERT_EQ(named.status, 0);
        expected_ = read_file(dir_ / "named");
        console_ = named.out;
    }

    TempDir dir_;
    fs::path input_;
    Bytes expected_;
    std::string console_;  // standard output of the run to a named file
};

// Standard output carries the data alone; the console text, unchanged, goes to standard error.
TEST_P(StreamsByMode, OutputToStandardOutputCarriesTheDataAlone) {
    const ModeCase& c = GetParam();
    const std::string run = "$Q " + std::string(c.mode) + " " + quoted(input_.string());
    const std::string typed = quoted(std::string(c.typed).substr(0, std::string(c.typed).find('\n')));
    std::vector<std::string> names{"-"};
    if (!under_runner()) names.push_back("/dev/stdout");
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(run_script(dir_, run + " " + name + " >data 2>err <<<" + typed), 0);
        EXPECT_TRUE(read_file(dir_ / "data") == expected_);
        const std::string err = console_text(read_file(dir_ / "err"));
        EXPECT_TRUE(err.starts_with(kBanner)) << err.substr(0, 200);
        EXPECT_EQ(without_numbers(err), without_numbers(labelled(console_, name))) << "the console text, moved whole";
    }
    // Through a pipe, as a user sends it on.
    EXPECT_EQ(run_script(dir_, run + " - 2>err <<<" + typed + " | cat > piped"), 0);
    EXPECT_TRUE(read_file(dir_ / "piped") == expected_);
}

// A standard output that already holds bytes keeps them: the data goes after them, also in append
// mode, and the file ends where the data does.
TEST_P(StreamsByMode, StandardOutputAfterOtherBytesKeepsThem) {
    const ModeCase& c = GetParam();
    const std::string run = "$Q " + std::string(c.mode) + " " + quoted(input_.string()) + " - 2>err <<<" +
                            quoted(std::string(c.typed).substr(0, std::string(c.typed).find('\n')));
    EXPECT_EQ(run_script(dir_, "{ printf before; " + run + "; } >data"), 0);
    EXPECT_TRUE(read_file(dir_ / "data") == concatenated(bytes_of("before"), expected_));
    EXPECT_EQ(run_script(dir_, "printf earlier >appended; " + run + " >>appended"), 0);
    EXPECT_TRUE(read_file(dir_ / "appended") == concatenated(bytes_of("earlier"), expected_));
}

TEST_P(StreamsByMode, InputFromAPipe) {
    const ModeCase& c = GetParam();
    // Mode D reads its pattern from the same standard input, which the input has used up.
    EXPECT_EQ(run_script(dir_, "cat " + quoted(input_.string()) + " | $Q " + c.mode + " - out >console 2>&1"), 0);
    EXPECT_TRUE(read_file(dir_ / "out") == expected_);
    EXPECT_NE(console_text(read_file(dir_ / "console")).find(kBanner), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Modes, StreamsByMode, testing::ValuesIn(kModes), [](const auto& info) {
    return std::string("mode_") + (std::isupper(static_cast<unsigned char>(info.param.mode[0])) ? "upper_" : "") +
           info.param.mode;
});

TEST(StreamsSameFile, StandardInputFromTheOutputIsRefused) {
    if (under_runner()) GTEST_SKIP() << "Wine gives redirected standard streams no file identity";
    TempDir dir;
    const Bytes text = sample_text();
    write_file(dir / "text", text);
    EXPECT_EQ(run_script(dir, "$Q c - text < text 2>err >/dev/null"), 1);
    EXPECT_EQ(run_script(dir, "$Q c - - < text 2>>err >>text"), 1);
    EXPECT_TRUE(read_file(dir / "text") == text);
    EXPECT_NE(text_of(read_file(dir / "err")).find("are the same file"), std::string::npos);
}

TEST(StreamsFileNamedDash, IsReachedAsDotSlashDash) {
    TempDir dir;
    write_file(dir / "-", sample_text());
    EXPECT_EQ(run_script(dir, "$Q c ./- ./-.QMSH >/dev/null && $Q d ./-.QMSH out >/dev/null"), 0);
    EXPECT_TRUE(read_file(dir / "out") == sample_text());
}

// An old output with known content and permissions, and runs that fail in different ways.
struct FailureCase {
    const char* name;
    std::vector<std::string> args;  // {in} is a sample input, {dir} the directory, {out} the old output
    std::string limits;
    int status;
    bool needs_posix;  // address-space limits, which a runner such as Wine cannot take
};

const FailureCase kFailures[] = {
    {"directory as input", {"c", "{dir}", "{out}"}, "", 1, false},
    {"missing input", {"d", "{dir}/absent", "{out}"}, "", 1, false},
    {"no room for the match table", {"c", "{in}", "{out}"}, "ulimit -v 400000", 1, true},
    {"mode D denied its text buffer", {"D", "{in}.QMSH", "{out}"}, "ulimit -v 300000", 13, true},
    {"stream to a full disk after the output", {"d", "{in}.QMSH", "{out}"}, "ulimit -f 1; trap '' XFSZ", 1, true},
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FailedRun : public testing::TestWithParam<FailureCase> {};

TEST_P(FailedRun, LeavesTheOldOutputAsItWas) {
    const FailureCase& c = GetParam();
#ifdef QUILLMARSH_SANITIZED
    if (!c.limits.empty()) GTEST_SKIP() << "the sanitizers cannot bear resource limits";
#endif
    if (c.needs_posix && under_runner()) GTEST_SKIP() << "resource limits of a POSIX shell";
    TempDir dir;
    write_file(dir / "in", sample_text());
    ASSERT_EQ(run_program({"c", (dir / "in").string(), (dir / "in.QMSH").string()}).status, 0);
    const Bytes old_output = bytes_of("precious\n");
    write_file(dir / "out", old_output);
    fs::permissions(dir / "out", fs::perms::owner_read | fs::perms::owner_write);
    const std::vector<std::string> before = names_in(dir.path());

    std::vector<std::string> args;
    for (std::string arg : c.args) {
        for (const auto& [placeholder, path] :
             {std::pair<std::string, fs::path>{"{in}", dir / "in"}, {"{out}", dir / "out"}, {"{dir}", dir.path()}})
            if (const auto at = arg.find(placeholder); at != std::string::npos)
                arg.replace(at, placeholder.size(), path.string());
        args.push_back(arg);
    }
    const ProgramResult result = run_program(args, "", c.limits);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_FALSE(result.err.empty());
    EXPECT_EQ(read_file(dir / "out"), old_output);
    if (!under_runner()) {
        EXPECT_EQ(fs::status(dir / "out").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    }
    EXPECT_EQ(names_in(dir.path()), before) << "no temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(Replacement, FailedRun, testing::ValuesIn(kFailures),
                         [](const auto& info) { return test_name(info.param.name); });

TEST(ReplacementSucceeds, NewContentWithTheOldPermissions) {
    TempDir dir;
    write_file(dir / "in", sample_text());
    write_file(dir / "out", bytes_of("precious\n"));
    const auto mode = fs::perms::owner_read | fs::perms::owner_write;
    fs::permissions(dir / "out", mode);
    ASSERT_EQ(run_program({"c", (dir / "in").string(), (dir / "out").string()}).status, 0);
    ASSERT_EQ(run_program({"d", (dir / "out").string(), (dir / "back").string()}).status, 0);
    EXPECT_TRUE(read_file(dir / "back") == sample_text());
    if (!under_runner()) {
        EXPECT_EQ(fs::status(dir / "out").permissions(), mode);
    }
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"back", "in", "out"}));
}

TEST(ReplacementSucceeds, ASymbolicLinkStaysALinkAndItsTargetGetsTheData) {
    if (under_runner()) GTEST_SKIP() << "POSIX symbolic links";
    TempDir dir;
    fs::create_directory(dir / "real");
    write_file(dir / "in", sample_text());
    write_file(dir / "real" / "target", bytes_of("old\n"));
    fs::create_symlink(dir / "real" / "target", dir / "link");
    ASSERT_EQ(run_program({"c", (dir / "in").string(), (dir / "link").string()}).status, 0);
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    ASSERT_EQ(run_program({"d", (dir / "real" / "target").string(), (dir / "back").string()}).status, 0);
    EXPECT_TRUE(read_file(dir / "back") == sample_text());
    EXPECT_EQ(names_in(dir / "real"), std::vector<std::string>{"target"});

    // A link to a file not yet there: the file is made where the link points.
    fs::create_symlink("real/new", dir / "dangling");
    ASSERT_EQ(run_program({"c", (dir / "in").string(), (dir / "dangling").string()}).status, 0);
    EXPECT_TRUE(fs::is_symlink(dir / "dangling"));
    EXPECT_EQ(names_in(dir / "real"), (std::vector<std::string>{"new", "target"}));
}

// Permission checks bind only an ordinary user: the superuser runs the program as nobody.
class ReplacementPermissions : public testing::Test {
protected:
    void SetUp() override {
        if (under_runner()) GTEST_SKIP() << "POSIX permissions";
        if (geteuid() == 0) {
            if (std::system("command -v setpriv >/dev/null") != 0) GTEST_SKIP() << "no setpriv to drop privileges";
            as_user_ = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
        }
        fs::permissions(dir_.path(), fs::perms::all);
        write_file(dir_ / "in", sample_text());
    }

    // Runs the program as an ordinary user; its exit status, with standard error in dir/err.
    int run_as_user(const std::string& arguments) {
        const int raw = std::system((as_user_ + quoted(program_path()) + " " + arguments + " >/dev/null 2>" +
                                     quoted((dir_ / "err").string()))
                                        .c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    // Hands a file to that user.
    void give_to_user(const fs::path& path) {
        if (!as_user_.empty()) {
            ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
        }
    }

    TempDir dir_;
    std::string as_user_;
};

TEST_F(ReplacementPermissions, AReadOnlyOutputIsRefusedAsBefore) {
    write_file(dir_ / "out", bytes_of("keep\n"));
    give_to_user(dir_ / "out");
    fs::permissions(dir_ / "out", fs::perms::owner_read);
    EXPECT_EQ(run_as_user("c " + quoted((dir_ / "in").string()) + " " + quoted((dir_ / "out").string())), 1);
    EXPECT_EQ(text_of(read_file(dir_ / "err")), (dir_ / "out").string() + ": Permission denied\n");
    EXPECT_EQ(read_file(dir_ / "out"), bytes_of("keep\n"));
    EXPECT_EQ(names_in(dir_.path()), (std::vector<std::string>{"err", "in", "out"}));
}

TEST_F(ReplacementPermissions, AnUnwritableDirectoryIsWrittenInPlace) {
    fs::create_directory(dir_ / "locked");
    write_file(dir_ / "locked" / "out", bytes_of("old\n"));
    give_to_user(dir_ / "locked" / "out");
    fs::permissions(dir_ / "locked", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(dir_ / "locked", fs::perms::owner_write, fs::perm_options::remove);
    const std::string in = quoted((dir_ / "in").string());
    const std::string out = quoted((dir_ / "locked" / "out").string());
    EXPECT_EQ(run_as_user("c " + in + " " + out), 0) << text_of(read_file(dir_ / "err"));
    EXPECT_EQ(run_program({"d", (dir_ / "locked" / "out").string(), (dir_ / "back").string()}).status, 0);
    EXPECT_TRUE(read_file(dir_ / "back") == sample_text());
    EXPECT_EQ(names_in(dir_ / "locked"), std::vector<std::string>{"out"});
    fs::permissions(dir_ / "locked", fs::perms::owner_all);
}

struct InfoCase {
    const char* argument;
    bool usage;
};

TEST(CommandLineUsageOnRequest, HelpAndVersionGoToStandardOutputWithStatusZero) {
    for (const InfoCase c : {InfoCase{"-h", true}, {"--help", true}, {"--version", false}, {"-V", false}}) {
        SCOPED_TRACE(c.argument);
        const ProgramResult result = run_program({c.argument});
        EXPECT_EQ(result.status, 0);
        EXPECT_TRUE(result.out.starts_with(kBanner));
        EXPECT_EQ(result.out.find("Usage: Quillmarsh c|C|d|D input output\n") != std::string::npos, c.usage);
        if (!c.usage) {
            EXPECT_EQ(result.out, kBanner + "quillmarsh 1.0.0\n");
        }
        EXPECT_EQ(result.err, "");
    }
    const ProgramResult wrong = run_program({"--helpful"});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_NE(wrong.err.find("Usage: Quillmarsh"), std::string::npos);
}

}  // namespace
