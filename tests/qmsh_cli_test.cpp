// qmsh's command line, end to end: the built program run in a fresh directory as a user runs it.
// One table of cases; each names the files there before, the arguments, standard input, and what
// must come back: the status, every file there afterwards (nothing else may be left, a temporary
// file included), standard output, and a pattern that standard error holds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "generated_inputs.h"
#include "quillmarsh/qmsh.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// Makes the expected bytes by calling the library directly, so the table holds the program to the
// very stream the library gives for the same input and the same near_distance. The buffer starts
// at the library's bound for the input size and is then shrunk to the size reported back. The
// constants below call this while the test binary is still starting, so a throw here ends the
// whole binary before any test runs, rather than failing one case.
Bytes compressed(const Bytes& input, bool near_distance = false) {
    qmsh_compress_options options;
    qmsh_compress_options_init(&options);
    options.near_distance = near_distance;
    Bytes out(qmsh_compress_bound(input.size()));
    size_t size = 0;
    if (qmsh_compress(input.data(), input.size(), out.data(), out.size(), &size, &options) != QMSH_OK)
        throw std::runtime_error("the library could not compress the sample");
    // Without the shrink, the unused tail of the bound would count as part of the stream in every
    // comparison and in the offset worked out for the cut stream.
    out.resize(size);
    return out;
}

// The fixed seed gives the same text on every run. The -v patterns in the table expect "150 KB"
// for it, so a change to 150000 has to be carried over to them.
Bytes sample_text() {
    std::mt19937_64 random(16);
    return words_text(random, 150000);
}

// The first argument is taken by value and extended, so a constant passed here, such as kPacked,
// stays as it was.
Bytes concatenated(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Objects at namespace scope in one file are initialised in the order they are written, and these
// build on each other: text, then stream, then cut stream, then the table that copies them all. A
// constant moved below its first use would be read before it is constructed.
const Bytes kText = sample_text();
const Bytes kPacked = compressed(kText);
const Bytes kNearPacked = compressed(kText, true);
const Bytes kOther = bytes_of("a second file, a second file, a second file\n");
const Bytes kOtherPacked = compressed(kOther);
// The sample's stream, then a literal run announced as 10 bytes of which 3 came.
const Bytes kCutLiteral = concatenated(kPacked, {0x09, 'a', 'b', 'c'});
// The bad token starts right where the whole stream ends, so its offset in the message is the
// length of that stream. The offset counts from the start of the file to the first byte of the
// token, not to the place where the data runs out. The match case in the table counts the same
// way: 0x00 and 'q' are a complete literal run of one byte, so the cut token begins at offset 2.
const std::string kCutLiteralOffset = std::to_string(kPacked.size());
// Differs from what a run would write, so finding it afterwards shows that a refused output was
// left alone, and finding something else shows that -f replaced it.
const Bytes kOld = bytes_of("an earlier file\n");

struct FileAfter {
    std::string name;
    Bytes bytes;
};

// Rows fill these fields by position, and most stop after the pattern and take the defaults for
// the rest. A new field belongs at the end with a default, since one put earlier shifts the values
// of every row. To reach a late field a row must spell out the ones before it, as the
// QUILLMARSH_THREADS rows do with Bytes{}, {}, "qmsh".
struct QmshCase {
    const char* name;
    // Created in the order given, so a directory must stand before the files in it: "sub/" comes
    // first, then "sub/notes.Qmsh".
    std::vector<std::pair<std::string, Bytes>> before;  // a name ending in '/' is a directory
    std::vector<std::string> args;
    int status;
    // An input that is kept has to be listed again here, and one that --rm removes has to be left
    // out, because the comparison covers the whole directory.
    std::vector<FileAfter> after;  // every file there afterwards, directories aside
    // A regular expression, so a dot, bracket or parenthesis meant literally needs a backslash.
    // Patterns that end in "\n$" also require that nothing follows the message, such as a second
    // error for a later file.
    std::string stderr_pattern;    // searched for; empty: nothing of the program's own
    // Three cases: left out, standard output must be empty; given bytes, it must equal them;
    // std::nullopt, it is not looked at, as for help and list output, which have tests of their
    // own below.
    std::optional<Bytes> out = Bytes{};  // the whole of standard output; nothing: not compared
    Bytes in = {};
    // The same options and files can mean another action under another name: unqmsh decompresses
    // without -d, and qmshcat also writes to standard output.
    const char* program = "qmsh";
    const char* threads_variable = nullptr;  // QUILLMARSH_THREADS
};

// Appended to patterns, hence the escaped dots. It is a std::string so that a literal + kTry joins
// them, and it must stay above the table that uses it.
const std::string kTry = "Try 'qmsh --help' for more information\\.\n";

// Each row runs in a directory of its own, so rows are independent and may reuse file names. All
// the thread-count rows that succeed expect kPacked, because the number of threads must not change
// the stream. In the row where -T overrides the variable, the variable is "many", which is an
// error when it is read, so success shows that it was not used. For the piece sizes, 33554432 is 2
// x 16,777,216 and passes, while 24M is one and a half units and is refused.
const QmshCase kCases[] = {
    // Compression and its default name.
    {"compress by default", {{"notes.txt", kText}}, {"notes.txt"}, 0,
     {{"notes.txt", kText}, {"notes.txt.QMSH", kPacked}}, ""},
    {"compress with -z and --compress", {{"a", kText}, {"b", kOther}}, {"-z", "a", "--compress", "b"}, 0,
     {{"a", kText}, {"a.QMSH", kPacked}, {"b", kOther}, {"b.QMSH", kOtherPacked}}, ""},
    {"compress an empty file", {{"empty", {}}}, {"empty"}, 0, {{"empty", {}}, {"empty.QMSH", {}}}, ""},
    {"near-distance priority", {{"notes", kText}}, {"--near", "notes"}, 0,
     {{"notes", kText}, {"notes.QMSH", kNearPacked}}, ""},
    {"one thread", {{"notes", kText}}, {"-T", "1", "notes"}, 0, {{"notes", kText}, {"notes.QMSH", kPacked}}, ""},
    {"three threads, attached", {{"notes", kText}}, {"-T3", "notes"}, 0,
     {{"notes", kText}, {"notes.QMSH", kPacked}}, ""},
    {"threads in the long form, 0 for every processor", {{"notes", kText}}, {"--threads=0", "notes"}, 0,
     {{"notes", kText}, {"notes.QMSH", kPacked}}, ""},
    {"-T over QUILLMARSH_THREADS", {{"notes", kText}}, {"-T", "2", "notes"}, 0,
     {{"notes", kText}, {"notes.QMSH", kPacked}}, "", Bytes{}, {}, "qmsh", "many"},
    {"QUILLMARSH_THREADS without -T", {{"notes", kText}}, {"notes"}, 0,
     {{"notes", kText}, {"notes.QMSH", kPacked}}, "", Bytes{}, {}, "qmsh", "2"},
    {"a wrong QUILLMARSH_THREADS", {{"notes", kText}}, {"notes"}, 1, {{"notes", kText}},
     "^qmsh: QUILLMARSH_THREADS must be a whole number from 1 up, not \"many\"\\.\n", Bytes{}, {}, "qmsh",
     "many"},
    {"a wrong thread count", {{"notes", kText}}, {"-T", "x", "notes"}, 1, {{"notes", kText}},
     "^qmsh: the thread count must be a whole number from 0 up, not 'x'\n" + kTry},
    // An input of less than one piece is one piece: the plain stream.
    {"independent pieces of the default size", {{"notes", kText}}, {"-i", "notes"}, 0,
     {{"notes", kText}, {"notes.QMSH", kPacked}}, ""},
    {"independent pieces of a size in each unit", {{"a", kText}, {"b", kText}, {"c", kText}},
     {"--independent=16M", "a", "--independent=1G", "b", "--independent=33554432", "c"}, 0,
     {{"a", kText}, {"a.QMSH", kPacked}, {"b", kText}, {"b.QMSH", kPacked}, {"c", kText}, {"c.QMSH", kPacked}}, ""},
    {"a piece size off the unit", {{"notes", kText}}, {"--independent=24M", "notes"}, 1, {{"notes", kText}},
     "^qmsh: the piece size must be a multiple of 16M \\(16,777,216 bytes\\), such as 64M or 1G, not '24M'\n" + kTry},
    {"a piece size that is no size", {{"notes", kText}}, {"--independent=64X", "notes"}, 1, {{"notes", kText}},
     "^qmsh: the piece size must be a multiple of 16M \\(16,777,216 bytes\\), such as 64M or 1G, not '64X'\n" + kTry},
    {"a piece size of nothing", {{"notes", kText}}, {"--independent=", "notes"}, 1, {{"notes", kText}},
     "^qmsh: the piece size must be a multiple of 16M \\(16,777,216 bytes\\), such as 64M or 1G, not ''\n" + kTry},
    {"a name that already has the suffix", {{"notes.QMSH", kPacked}}, {"notes.QMSH"}, 1,
     {{"notes.QMSH", kPacked}}, "^qmsh: notes.QMSH already has the \\.QMSH suffix; name the output with -o, or use -c\n"},

    // Decompression and its default name.
    {"decompress", {{"notes.QMSH", kPacked}}, {"-d", "notes.QMSH"}, 0,
     {{"notes.QMSH", kPacked}, {"notes", kText}}, ""},
    {"decompress in the long form, lower-case suffix", {{"notes.qmsh", kPacked}}, {"--decompress", "notes.qmsh"}, 0,
     {{"notes.qmsh", kPacked}, {"notes", kText}}, ""},
    {"suffix in mixed case, in a folder", {{"sub/", {}}, {"sub/notes.Qmsh", kPacked}}, {"-d", "sub/notes.Qmsh"}, 0,
     {{"sub/notes.Qmsh", kPacked}, {"sub/notes", kText}}, ""},
    {"unqmsh decompresses", {{"notes.QMSH", kPacked}}, {"notes.QMSH"}, 0,
     {{"notes.QMSH", kPacked}, {"notes", kText}}, "", Bytes{}, {}, "unqmsh"},
    {"qmshcat decompresses to standard output", {{"notes.QMSH", kPacked}}, {"notes.QMSH"}, 0,
     {{"notes.QMSH", kPacked}}, "", kText, {}, "qmshcat"},
    {"another name is refused", {{"notes.bin", kPacked}, {"b.QMSH", kOtherPacked}}, {"-d", "notes.bin", "b.QMSH"},
     1, {{"notes.bin", kPacked}, {"b.QMSH", kOtherPacked}, {"b", kOther}},
     "^qmsh: notes.bin: not a \\.QMSH name; name the output with -o, or use -c\n$"},
    {"the suffix alone is no name", {{".QMSH", kPacked}}, {"-d", ".QMSH"}, 1, {{".QMSH", kPacked}},
     "^qmsh: \\.QMSH: not a \\.QMSH name"},
    {"another name with -c", {{"notes.bin", kPacked}}, {"-dc", "notes.bin"}, 0, {{"notes.bin", kPacked}}, "", kText},
    {"another name with -o", {{"notes.bin", kPacked}}, {"-d", "-o", "notes", "notes.bin"}, 0,
     {{"notes.bin", kPacked}, {"notes", kText}}, ""},
    {"--output= and --stdout", {{"notes.bin", kPacked}, {"b.QMSH", kOtherPacked}},
     {"-d", "--output=notes", "notes.bin", "--stdout"}, 1, {{"notes.bin", kPacked}, {"b.QMSH", kOtherPacked}},
     "^qmsh: -c and -o exclude each other\n" + kTry},

    // Standard streams.
    {"standard input to standard output", {}, {}, 0, {}, "", kPacked, kText},
    {"- is standard input", {}, {"-c", "-"}, 0, {}, "", kPacked, kText},
    {"decompress standard input", {}, {"-d"}, 0, {}, "", kText, kPacked},
    {"standard input to a named output", {}, {"-o", "out.QMSH"}, 0, {{"out.QMSH", kPacked}}, "", Bytes{}, kText},
    {"several files to standard output", {{"a.QMSH", kPacked}, {"b.QMSH", kOtherPacked}},
     {"-dc", "a.QMSH", "b.QMSH"}, 0, {{"a.QMSH", kPacked}, {"b.QMSH", kOtherPacked}}, "",
     concatenated(kText, kOther)},

    // -o.
    {"-o names the output", {{"notes", kText}}, {"-o", "packed", "notes"}, 0, {{"notes", kText}, {"packed", kPacked}},
     ""},
    {"-o with two inputs", {{"a", kText}, {"b", kOther}}, {"-o", "packed", "a", "b"}, 1,
     {{"a", kText}, {"b", kOther}}, "^qmsh: -o names the output of one input, not of 2\n$"},
    {"-o without a value", {{"a", kText}}, {"a", "-o"}, 1, {{"a", kText}}, "^qmsh: option '-o' needs a value\n" + kTry},
    {"-o into a missing folder", {{"a", kText}}, {"-o", "none/a.QMSH", "a"}, 1, {{"a", kText}},
     "^qmsh: none/a\\.QMSH: No such file or directory\n$"},

    // Existing outputs and -f.
    {"an existing output is refused", {{"notes.txt", kText}, {"notes.txt.QMSH", kOld}}, {"notes.txt"}, 1,
     {{"notes.txt", kText}, {"notes.txt.QMSH", kOld}},
     "^qmsh: notes\\.txt\\.QMSH already exists; use -f to overwrite\n$"},
    {"an existing decompressed output is refused", {{"notes.QMSH", kPacked}, {"notes", kOld}}, {"-d", "notes.QMSH"},
     1, {{"notes.QMSH", kPacked}, {"notes", kOld}}, "^qmsh: notes already exists; use -f to overwrite\n$"},
    {"-f overwrites", {{"notes.txt", kText}, {"notes.txt.QMSH", kOld}}, {"-f", "notes.txt"}, 0,
     {{"notes.txt", kText}, {"notes.txt.QMSH", kPacked}}, ""},
    {"--force overwrites", {{"notes.QMSH", kPacked}, {"notes", kOld}}, {"--force", "-d", "notes.QMSH"}, 0,
     {{"notes.QMSH", kPacked}, {"notes", kText}}, ""},
    {"-f does not overwrite the input", {{"notes.QMSH", kPacked}}, {"-df", "-o", "notes.QMSH", "notes.QMSH"}, 1,
     {{"notes.QMSH", kPacked}}, "^qmsh: notes\\.QMSH and notes\\.QMSH are the same file"},

    // Keeping and removing the inputs.
    {"--rm removes the input", {{"notes", kText}}, {"--rm", "notes"}, 0, {{"notes.QMSH", kPacked}}, ""},
    {"--rm after decompression", {{"notes.QMSH", kPacked}}, {"-d", "--rm", "notes.QMSH"}, 0, {{"notes", kText}}, ""},
    {"-k after --rm keeps it", {{"notes", kText}}, {"--rm", "-k", "notes"}, 0,
     {{"notes", kText}, {"notes.QMSH", kPacked}}, ""},
    {"--keep after --rm keeps it", {{"notes", kText}}, {"--rm", "--keep", "notes"}, 0,
     {{"notes", kText}, {"notes.QMSH", kPacked}}, ""},
    {"--rm keeps an input whose output was refused", {{"notes", kText}, {"notes.QMSH", kOld}}, {"--rm", "notes"}, 1,
     {{"notes", kText}, {"notes.QMSH", kOld}}, "already exists"},
    {"--rm keeps an input that failed", {{"cut.QMSH", kCutLiteral}}, {"-d", "--rm", "cut.QMSH"}, 1,
     {{"cut.QMSH", kCutLiteral}}, "ends inside the token"},
    {"--rm keeps inputs written to standard output", {{"notes", kText}}, {"--rm", "-c", "notes"}, 0,
     {{"notes", kText}}, "", kPacked},

    // Strict decoding.
    {"a stream cut inside a literal run", {{"cut.QMSH", kCutLiteral}}, {"-d", "cut.QMSH"}, 1,
     {{"cut.QMSH", kCutLiteral}},
     "^qmsh: cut\\.QMSH: the compressed data ends inside the token that begins at offset " + kCutLiteralOffset +
         "\n$"},
    {"a stream cut inside a match", {{"cut.QMSH", {0x00, 'q', 0x80, 0x00}}}, {"-d", "cut.QMSH"}, 1,
     {{"cut.QMSH", {0x00, 'q', 0x80, 0x00}}}, "^qmsh: cut\\.QMSH: the compressed data ends inside the token that begins at offset 2\n$"},
    {"a cut stream on standard input", {}, {"-d"}, 1, {},
     "^qmsh: \\(stdin\\): the compressed data ends inside the token that begins at offset 0\n$", std::nullopt,
     {0xC0, 0x01}},
    {"test a whole stream", {{"a.QMSH", kPacked}}, {"-t", "a.QMSH"}, 0, {{"a.QMSH", kPacked}}, ""},
    {"test a cut stream", {{"a.QMSH", kPacked}, {"cut.QMSH", kCutLiteral}}, {"--test", "cut.QMSH", "a.QMSH"}, 1,
     {{"a.QMSH", kPacked}, {"cut.QMSH", kCutLiteral}},
     "^qmsh: cut\\.QMSH: the compressed data ends inside the token that begins at offset " + kCutLiteralOffset +
         "\n$"},

    // Several files.
    {"several files, one missing", {{"a", kText}, {"b", kOther}}, {"a", "missing", "b"}, 1,
     {{"a", kText}, {"a.QMSH", kPacked}, {"b", kOther}, {"b.QMSH", kOtherPacked}},
     "^qmsh: missing: No such file or directory\n$"},
    {"a folder is no input", {{"sub/", {}}, {"b", kOther}}, {"sub", "b"}, 1, {{"b", kOther}, {"b.QMSH", kOtherPacked}},
     "^qmsh: sub: Is a directory\n$"},

    // -l.
    {"list one file", {{"a.QMSH", kPacked}}, {"-l", "a.QMSH"}, 0, {{"a.QMSH", kPacked}}, "", std::nullopt},
    {"list a cut stream", {{"cut.QMSH", kCutLiteral}}, {"--list", "cut.QMSH"}, 1, {{"cut.QMSH", kCutLiteral}},
     "^qmsh: cut\\.QMSH: the compressed data ends inside the token that begins at offset", std::nullopt},

    // Messages.
    {"-v adds the summary and the report", {{"notes", kText}}, {"-v", "notes"}, 0,
     {{"notes", kText}, {"notes.QMSH", kPacked}},
     "Some stats:\n(.|\n)*HashBreaks\\[1\\]: [0-9]+\nnotes: [0-9]+\\.[0-9]{2}% \\(150 KB => [0-9.]+ KB, notes\\.QMSH\\)\n"},
    {"--verbose decompression", {{"notes.QMSH", kPacked}}, {"--verbose", "-d", "notes.QMSH"}, 0,
     {{"notes.QMSH", kPacked}, {"notes", kText}},
     "Decompressed stream being delivered at [0-9]+ MB/s\nCompressed stream being decompressed at [0-9]+ MB/s\n"
     "notes\\.QMSH: [0-9]+\\.[0-9]{2}% \\([0-9.]+ KB => 150 KB, notes\\)\n"},
    {"-q keeps the errors", {{"a", kText}}, {"-q", "a", "missing"}, 1, {{"a", kText}, {"a.QMSH", kPacked}},
     "^qmsh: missing: No such file or directory\n$"},
    {"--quiet after -v", {{"a", kText}}, {"-v", "--quiet", "a"}, 0, {{"a", kText}, {"a.QMSH", kPacked}}, ""},

    // The command line itself.
    {"options combine", {{"a.QMSH", kPacked}}, {"-dcfq", "a.QMSH"}, 0, {{"a.QMSH", kPacked}}, "", kText},
    {"-- ends the options", {{"-d", kText}}, {"--", "-d"}, 0, {{"-d", kText}, {"-d.QMSH", kPacked}}, ""},
    {"an unknown short option", {{"a", kText}}, {"-x", "a"}, 1, {{"a", kText}}, "^qmsh: unknown option '-x'\n" + kTry},
    {"an unknown long option", {{"a", kText}}, {"--fast", "a"}, 1, {{"a", kText}},
     "^qmsh: unknown option '--fast'\n" + kTry},
    {"a value for an option without one", {{"a", kText}}, {"--keep=yes", "a"}, 1, {{"a", kText}},
     "^qmsh: option '--keep' takes no value\n" + kTry},
    {"-h", {}, {"-h"}, 0, {}, "", std::nullopt},
    {"--version", {}, {"--version"}, 0, {}, "", bytes_of("qmsh 1.0.0\nlibquillmarsh 1.0.0\n")},
    {"-V", {}, {"-V", "whatever"}, 0, {}, "", bytes_of("qmsh 1.0.0\nlibquillmarsh 1.0.0\n")},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// QmshCase. Without it a failing case would be shown as a dump of the object's raw bytes instead
// of its name.
void PrintTo(const QmshCase& c, std::ostream* os) { *os << c.name; }


// Every regular file under `root`, by its path from there with '/' between the parts.
std::map<std::string, Bytes> files_under(const fs::path& root) {
    std::map<std::string, Bytes> files;
    // Goes into subdirectories but records regular files only, which is why the rows never list
    // "sub/" among the files afterwards. generic_string keeps '/' on every platform, so the key
    // "sub/notes.Qmsh" matches the table on Windows too.
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) files[fs::relative(entry.path(), root).generic_string()] = read_file(entry.path());
    return files;
}

// Holds no state; it only ties the test body to the table, whose current row GetParam returns.
class Qmsh : public testing::TestWithParam<QmshCase> {};

// Sets up the files, runs the program once and then compares status, files, standard output and
// standard error. The checks are EXPECT rather than ASSERT, so one run reports every difference; a
// wrong status is easier to explain with the files and the message beside it.
TEST_P(Qmsh, StatusFilesAndMessages) {
    const QmshCase& c = GetParam();
    TempDir dir;
    for (const auto& [name, bytes] : c.before) {
        // The last character tells a directory from a file, so a name must not be empty.
        // create_directory makes a single level, so a nested directory needs a row entry for each
        // of its parents.
        if (name.back() == '/') fs::create_directory(dir / name);
        else write_file(dir / name, bytes);
    }
    // A named object, so that it lives through the run below; an unnamed temporary would be
    // destroyed at the end of its own statement, before the program starts.
    const ThreadsVariable variable(c.threads_variable);
    const ProgramResult result = run_program_in(dir.path(), qmsh_path(c.program), c.args, text_of(c.in));

    EXPECT_EQ(result.status, c.status) << result.err;
    std::map<std::string, Bytes> expected;
    // Keyed by name, so a name listed twice in a row would count once, with the later bytes.
    for (const FileAfter& file : c.after) expected[file.name] = file.bytes;
    const std::map<std::string, Bytes> found = files_under(dir.path());
    // Gives the two counts at a glance; the loops below say which files are missing, different or
    // left over.
    EXPECT_EQ(found.size(), expected.size());
    for (const auto& [name, bytes] : expected) {
        const auto it = found.find(name);
        // The bytes are compared inside EXPECT_TRUE, because EXPECT_EQ would print both buffers,
        // 150,000 bytes or so each, on a mismatch.
        if (it == found.end()) ADD_FAILURE() << name << " is missing";
        else EXPECT_TRUE(it->second == bytes) << name << " differs (" << it->second.size() << " bytes)";
    }
    // The other direction: a file the row does not list, for example a temporary one left after an
    // error, fails here by name.
    for (const auto& [name, bytes] : found)
        EXPECT_TRUE(expected.count(name) == 1) << name << " should not be there";
    // The expected bytes go through as_printed so that both sides have been through the same
    // treatment of line ends; file contents are compared without it. The failure message shows
    // only the first 200 characters, since the output can be the whole sample.
    if (c.out) {
        EXPECT_TRUE(result.out == as_printed(text_of(*c.out))) << "standard output: " << result.out.substr(0, 200);
    }
    // With no pattern, other text on standard error is let through as long as it does not hold
    // "qmsh", the word that starts the program's errors. The search is case-sensitive: a mention
    // of notes.QMSH passes, while one of notes.qmsh would fail.
    if (c.stderr_pattern.empty())
        EXPECT_EQ(result.err.find("qmsh"), std::string::npos) << "standard error: " << result.err;
    else
        EXPECT_TRUE(std::regex_search(result.err, std::regex(c.stderr_pattern))) << "standard error: " << result.err;
}

// GoogleTest accepts only letters, digits and underscores in a generated name, and no duplicates.
// The row names have spaces and dashes, so they pass through test_name, and two rows must not end
// up with the same result.
INSTANTIATE_TEST_SUITE_P(Table, Qmsh, testing::ValuesIn(kCases),
                         [](const auto& info) { return test_name(info.param.name); });

// Writes a number with a comma between groups of three digits, as the list output shows sizes.
std::string grouped(std::uint64_t value) {
    const std::string digits = std::to_string(value);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the count of digits still to write is a multiple of
        // three. For 150000 that holds at i = 3, giving "150,000"; it also holds at i = 0, where
        // the first test prevents a leading comma. For 1234567 it holds at i = 1 and i = 4, giving
        // "1,234,567".
        if (i != 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

// States the column layout once for the header, the file rows and the total: sizes right-aligned
// in 15 characters, the ratio in 8, then two spaces and the name. A change to the program's
// columns has to be matched here.
std::string list_row(const std::string& packed, const std::string& text, const std::string& ratio,
                     const std::string& name) {
    // The columns, the newline and the terminating zero take 44 characters, which leaves 156 for
    // the name; snprintf would cut a longer one, and the newline with it.
    char row[200];
    std::snprintf(row, sizeof row, "%15s %15s %8s  %s\n", packed.c_str(), text.c_str(), ratio.c_str(), name.c_str());
    return row;
}

// The text size must not be zero: 0 / 0 in floating point is not a number, and the program prints
// "---" there. The row for empty input is therefore built with list_row directly.
std::string sizes_row(std::uint64_t packed, std::uint64_t text, const std::string& name) {
    char ratio[32];
    // The ratio is compressed over decompressed, so smaller is better: 1 byte for 4 gives
    // "25.00%". The doubled percent sign prints one.
    std::snprintf(ratio, sizeof ratio, "%.2f%%", 100.0 * static_cast<double>(packed) / static_cast<double>(text));
    return list_row(grouped(packed), grouped(text), ratio, name);
}

TEST(QmshList, ARowPerFileAndATotalRow) {
    TempDir dir;
    write_file(dir / "a.QMSH", kPacked);
    // The lower-case suffix has to be accepted as well and shown as it was typed.
    write_file(dir / "b.qmsh", kOtherPacked);
    const ProgramResult several = run_program_in(dir.path(), qmsh_path(), {"-l", "a.QMSH", "b.qmsh"});
    EXPECT_EQ(several.status, 0) << several.err;
    const std::string header = list_row("Compressed", "Decompressed", "Ratio", "Name");
    // Compared as exact text, so the rows must follow the order of the arguments. The ratio in the
    // total row comes from the summed sizes; averaging the two file ratios would give another
    // number, as the files differ greatly in size.
    EXPECT_EQ(several.out, header + sizes_row(kPacked.size(), kText.size(), "a.QMSH") +
                               sizes_row(kOtherPacked.size(), kOther.size(), "b.qmsh") +
                               sizes_row(kPacked.size() + kOtherPacked.size(), kText.size() + kOther.size(),
                                         "(total)"));
    // With no file named, the stream comes from standard input and is listed as "(stdin)". A
    // single input gets no total row.
    const ProgramResult one = run_program_in(dir.path(), qmsh_path(), {"-l"}, text_of(kPacked));
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.out, header + sizes_row(kPacked.size(), kText.size(), "(stdin)"));
    // No input text is passed, so the stream is empty. That lists as zero bytes on both sides,
    // with dashes in place of a ratio that cannot be computed.
    const ProgramResult empty = run_program_in(dir.path(), qmsh_path(), {"-l"});
    EXPECT_EQ(empty.out, header + list_row("0", "0", "---", "(stdin)"));
}

TEST(QmshHelp, SynopsisOptionsEnvironmentStatusAndExamples) {
    // Help reads and writes no files, so the current directory will do and no temporary one is
    // made.
    const ProgramResult result = run_program_in(fs::current_path(), qmsh_path(), {"--help"});
    EXPECT_EQ(result.status, 0);
    // rfind with position 0 can match only at the very start, so this checks that the output
    // begins with the usage line, not merely that it holds it.
    EXPECT_EQ(result.out.rfind("Usage: qmsh [OPTION]... [FILE]...\n", 0), 0u) << result.out;
    // Checks that each text is present, not its order or the words around it. The list is kept by
    // hand, so a new option is covered only once it is added here.
    for (const char* text : {"-z, --compress", "-d, --decompress", "-t, --test", "-l, --list", "-c, --stdout",
                             "-o, --output=FILE", "-k, --keep", "--rm", "-f, --force", "--near", "-T, --threads=N",
                             "-i, --independent[=SIZE]",
                             "-q, --quiet", "-v, --verbose", "-h, --help", "-V, --version", "QUILLMARSH_THREADS",
                             "Exit status:", "128 + N", "tar -I qmsh", "unqmsh", "qmshcat"})
        EXPECT_NE(result.out.find(text), std::string::npos) << text;
}

}  // namespace
