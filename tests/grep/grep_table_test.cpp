// qmshgrep against GNU grep, end to end: for each case of a table, qmshgrep searches the files as
// they are stored and grep their decoded copies (grep_runs.h); standard output, the exit status
// and standard error (grep's name replaced by qmshgrep's) must be the same byte for byte, on one
// thread and on eight. The fixed-string table runs on every build; the other needs regular
// expressions, a UTF-8 locale or symbolic links, which the Windows build does not have.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "grep_fixtures.h"
#include "grep_runs.h"

namespace {

// One row of a table: what lies on disk, what both programs are told, and what qmshgrep alone is
// told. The rows are filled by position, so a row that sets a late member has to write out the
// ones before it: the "--threads=" row gives std::nullopt, "C", nullptr and false just to reach
// own_args. A new member therefore goes at the end with a default value; put anywhere else, it
// would shift the values of the rows that are already there.
struct GrepCase {
    // Shown when a case fails and, through test_name, part of the test's own name. GoogleTest
    // wants those names unique within a table, so two rows must still differ after test_name has
    // changed them.
    const char* name;
    // Written into both directories before either program starts. A row may name a file in args
    // that is not listed here, as the ones with missing.QMSH do, to compare how the two programs
    // report it.
    std::vector<Fixture> files;
    // Given to both programs unchanged. The file names in it are relative, since each program runs
    // inside its own directory, and so the names they print can be compared as they are.
    std::vector<std::string> args;
    // The two programs read different bytes from it: for kVerses, qmshgrep gets the QMSH stream
    // and grep the text. A plain fixture, as in the "--decode=never on standard input" row, gives
    // both the same bytes. Without a value both get an empty input.
    std::optional<Fixture> in = std::nullopt;  // standard input (its name unused)
    // Becomes LC_ALL for both programs, so a row that relies on letters beyond ASCII has to ask
    // for "C.UTF-8"; under "C" a dot matches a single byte of such a letter.
    const char* locale = "C";
    // A null pointer leaves the variable unset, so that a value from the shell that started the
    // tests cannot change the expected colours.
    const char* colors = nullptr;  // GREP_COLORS
    // Only the comparison with grep is relaxed by this, and only for standard output: standard
    // error is still compared in its order, and qmshgrep's own two runs must agree with each other
    // unsorted.
    bool any_order = false;        // -r: grep walks a folder in the file system's order
    // Options that grep does not know, such as --decode=never, belong here and not in args: grep
    // would refuse them, and its usage error would become the expected result.
    std::vector<std::string> own_args = {};  // options of qmshgrep's own, before the others
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// GrepCase. Without it a failing case would be printed as a dump of the struct's bytes.
void PrintTo(const GrepCase& c, std::ostream* os) { *os << c.name; }

// The fixtures hold the function that makes the text, not the text, so defining them at start-up
// builds nothing, not even the large ones; a text is made when a case first writes it. They have
// to be defined above the tables, which copy them while they are initialised, in the order of this
// file.
const Fixture kVerses = packed("v.QMSH", verses);
const Fixture kSentences = packed("s.QMSH", sentences_text);
const Fixture kEmpty = packed("empty.QMSH", empty_text);
const Fixture kNoMatch = packed("none.QMSH", no_match);
// The zero byte makes grep treat the file as binary and report that it matches in place of
// printing the lines; -a and --text turn that off, and -c still counts.
const Fixture kBinary = packed("bin.QMSH", with_zero_byte);
// A case with this file writes all 21 MiB of text to grep's directory. Rows that print many of its
// lines give large outputs, which is why the test compares through difference, which shows a few
// bytes around the first mismatch.
const Fixture kAcross = packed("across.QMSH", across_boundaries);
// By the time the end of the 17 MiB line is decoded, its first MiB has left the 16 MiB of history.
// The "short line" row with -B 1 still expects the whole line as context, so its start has to be
// kept somewhere other than in the history.
const Fixture kLongLine = packed("long.QMSH", longer_than_history);
// Compressed and plain files at three depths, with suffixes in both cases for the --include and
// --exclude rows. The compressed ones have a .QMSH or .qmsh name, so the rows need no --decode
// option. tree/sub and tree/sub/deeper are not listed, because SearchedFiles makes the parent
// directories of each file.
const Fixture kTree[] = {folder("tree"),
                         packed("tree/a.QMSH", verses),
                         plain("tree/b.txt", verses),
                         packed("tree/sub/c.qmsh", sentences_text),
                         packed("tree/sub/d.QMSH", no_match),
                         plain("tree/sub/deeper/e.txt", unterminated)};
// The same list as a vector, the type of GrepCase::files, so that a row can name the whole tree
// where others write a list in braces.
const std::vector<Fixture> kTreeFiles(std::begin(kTree), std::end(kTree));
// The links stand last because SearchedFiles works in list order and makes no parent directory for
// a link: tree has to exist by then. Their targets are relative to the folder the link lies in, so
// ../elsewhere leads from tree to the copy in the same root, compressed for qmshgrep and decoded
// for grep. For -c alpha tree, grep -r prints one count, that of tree/own.QMSH, while -R prints
// three, adding tree/f.QMSH and tree/d/e.QMSH.
const std::vector<Fixture> kLinkedTree{folder("tree"),
                                       folder("elsewhere"),
                                       packed("elsewhere/e.QMSH", verses),
                                       packed("tree/own.QMSH", verses),
                                       symbolic_link("tree/f.QMSH", "../elsewhere/e.QMSH"),
                                       symbolic_link("tree/d", "../elsewhere")};

// A pattern here either has no special characters or comes with -F, as a.b and a*b do, so that no
// row needs a regular expression; one that does belongs in kNativeCases. Some rows are command
// lines that grep refuses: for -A x it ends with status 2, and qmshgrep has to give the same
// status and the same message. With -q and a match, grep ends with 0 even though a file named
// before it is missing, so that row expects status 0 along with the message about missing.QMSH.
const GrepCase kFixedCases[] = {
    // Patterns.
    {"a word", {kVerses}, {"alpha", "v.QMSH"}},
    {"-e twice", {kVerses}, {"-e", "gamma", "-e", "five", "v.QMSH"}},
    {"-e attached and --regexp=", {kVerses}, {"-egamma", "--regexp=six", "v.QMSH"}},
    {"-f", {kVerses, plain("patterns", pattern_lines)}, {"-f", "patterns", "v.QMSH"}},
    {"--file= with -e", {kVerses, plain("patterns", pattern_lines)}, {"--file=patterns", "-e", "six", "v.QMSH"}},
    {"an empty -f file selects nothing", {kVerses, plain("patterns", empty_text)}, {"-f", "patterns", "v.QMSH"}},
    {"a line feed separates patterns", {kVerses}, {"gamma\nsix", "v.QMSH"}},
    {"the empty pattern selects every line", {kVerses}, {"-e", "", "v.QMSH"}},
    {"-F keeps the dot", {kVerses}, {"-F", "a.b", "v.QMSH"}},
    {"--fixed-strings keeps the star", {kVerses}, {"--fixed-strings", "a*b", "v.QMSH"}},
    {"-i", {kVerses}, {"-i", "alpha", "v.QMSH"}},
    {"--ignore-case, then --no-ignore-case", {kVerses}, {"--ignore-case", "--no-ignore-case", "alpha", "v.QMSH"}},
    {"-w", {kVerses}, {"-w", "alpha", "v.QMSH"}},
    {"--word-regexp -i", {kVerses}, {"--word-regexp", "-i", "beta", "v.QMSH"}},
    {"-x", {kVerses}, {"-x", "alpha", "v.QMSH"}},
    {"--line-regexp -F -i", {kVerses}, {"--line-regexp", "-F", "-i", "alpha", "v.QMSH"}},
    {"-v", {kVerses}, {"-v", "alpha", "v.QMSH"}},
    {"--invert-match -w", {kVerses}, {"--invert-match", "-w", "alpha", "v.QMSH"}},
    {"-x and -v", {kVerses}, {"-xv", "alpha", "v.QMSH"}},
    {"-- ends the options", {kVerses}, {"--", "-x", "v.QMSH"}},
    {"-e takes a pattern that begins with -", {kVerses}, {"-e", "-x", "v.QMSH"}},
    {"short options combine", {kVerses, kNoMatch}, {"-inH", "beta", "v.QMSH", "none.QMSH"}},
    {"several literals", {kSentences}, {"-c", "-e", "careful", "-e", "stale", "-e", "window", "s.QMSH"}},
    {"several literals -i -o", {kSentences}, {"-i", "-o", "-b", "-e", "PARSER", "-e", "Thread", "s.QMSH"}},
    {"twelve literals from -f", {kSentences, kVerses, plain("patterns", many_patterns)},
     {"-n", "-f", "patterns", "s.QMSH", "v.QMSH"}},
    {"twelve literals -i -c", {kSentences, kVerses, plain("patterns", many_patterns)},
     {"-i", "-c", "-f", "patterns", "s.QMSH", "v.QMSH"}},
    {"twelve literals -w -o", {kSentences, plain("patterns", many_patterns)},
     {"-w", "-o", "-f", "patterns", "s.QMSH"}},
    {"-x with the empty pattern selects the empty lines", {kVerses}, {"-n", "-x", "-e", "", "v.QMSH"}},
    {"-w with the empty pattern", {kVerses}, {"-c", "-w", "-e", "", "v.QMSH"}},
    {"-e and an empty -f file", {kVerses, plain("patterns", empty_text)}, {"-e", "six", "-f", "patterns", "v.QMSH"}},
    {"--color=always -w", {kVerses}, {"--color=always", "-w", "alpha", "v.QMSH"}},

    // Output.
    {"-n", {kVerses}, {"-n", "gamma", "v.QMSH"}},
    {"-b", {kVerses}, {"-b", "gamma", "v.QMSH"}},
    {"-n -b", {kSentences}, {"-n", "-b", "careful writer", "s.QMSH"}},
    {"--line-number --byte-offset --only-matching", {kVerses},
     {"--line-number", "--byte-offset", "--only-matching", "alpha", "v.QMSH"}},
    {"-H", {kVerses}, {"-H", "gamma", "v.QMSH"}},
    {"two files print their names", {kVerses, kSentences}, {"gamma", "v.QMSH", "s.QMSH"}},
    {"-h", {kVerses, kSentences}, {"-h", "e", "v.QMSH", "s.QMSH"}},
    {"--with-filename, then --no-filename", {kVerses}, {"--with-filename", "--no-filename", "beta", "v.QMSH"}},
    {"-o", {kVerses}, {"-o", "alpha", "v.QMSH"}},
    {"-o -i", {kVerses}, {"-o", "-i", "alpha", "v.QMSH"}},
    {"-o with overlapping literals", {kVerses}, {"-o", "-e", "alph", "-e", "lpha b", "v.QMSH"}},
    {"-o -v prints nothing", {kVerses}, {"-o", "-v", "alpha", "v.QMSH"}},
    {"-c", {kSentences}, {"-c", "window", "s.QMSH"}},
    {"-c -v", {kSentences}, {"-c", "-v", "window", "s.QMSH"}},
    {"--count over files with and without matches", {kVerses, kNoMatch, kEmpty},
     {"--count", "alpha", "v.QMSH", "none.QMSH", "empty.QMSH"}},
    {"-l over several files", {kVerses, kNoMatch, kSentences, kEmpty},
     {"-l", "e", "v.QMSH", "none.QMSH", "s.QMSH", "empty.QMSH"}},
    {"-L", {kVerses, kNoMatch, kSentences, kEmpty}, {"-L", "alpha", "v.QMSH", "none.QMSH", "s.QMSH", "empty.QMSH"}},
    {"--files-without-match when every file matches", {kVerses}, {"--files-without-match", "alpha", "v.QMSH"}},
    {"-l -v", {kVerses, kNoMatch}, {"-l", "-v", "alpha", "v.QMSH", "none.QMSH"}},
    {"-q with a match", {kVerses}, {"-q", "alpha", "v.QMSH"}},
    {"--quiet without one", {kVerses}, {"--quiet", "omega", "v.QMSH"}},
    {"--silent with a match and a missing file", {kVerses}, {"--silent", "alpha", "missing.QMSH", "v.QMSH"}},
    {"a missing file", {kVerses}, {"alpha", "v.QMSH", "missing.QMSH"}},
    {"-s keeps the status of a missing file", {kVerses}, {"-s", "alpha", "missing.QMSH", "v.QMSH"}},
    {"--no-messages and no match", {kVerses}, {"--no-messages", "omega", "missing.QMSH", "v.QMSH"}},
    {"-m", {kVerses}, {"-m", "2", "alpha", "v.QMSH"}},
    {"-m attached with -c", {kVerses}, {"-m1", "-c", "alpha", "v.QMSH"}},
    {"--max-count=0", {kVerses}, {"--max-count=0", "alpha", "v.QMSH"}},
    {"-m over several files", {kVerses, kSentences}, {"-m", "3", "-n", "e", "v.QMSH", "s.QMSH"}},
    {"-m -v", {kVerses}, {"-m", "4", "-v", "alpha", "v.QMSH"}},
    {"-A", {kVerses}, {"-A", "1", "gamma", "v.QMSH"}},
    {"-B", {kVerses}, {"-B", "2", "-n", "beta", "v.QMSH"}},
    {"-C with a separator between groups", {kVerses}, {"-C", "1", "alpha", "v.QMSH"}},
    {"--context= with -n -b", {kVerses}, {"--context=1", "-n", "-b", "beta", "v.QMSH"}},
    {"--after-context= and --before-context=", {kVerses}, {"--after-context=2", "--before-context=1", "six", "v.QMSH"}},
    {"context that joins groups", {kVerses}, {"-C", "3", "-n", "gamma", "v.QMSH"}},
    {"context beyond the text's ends", {kVerses}, {"-C", "50", "five", "v.QMSH"}},
    {"context with -m stops at the last match's after-context", {kVerses}, {"-A", "3", "-m", "1", "beta", "v.QMSH"}},
    {"-C with -m", {kVerses}, {"-C1", "-m", "2", "-n", "alpha", "v.QMSH"}},
    {"context over several files", {kVerses, kSentences}, {"-C", "1", "-m", "2", "gamma", "v.QMSH", "s.QMSH"}},
    {"context with -v", {kVerses}, {"-v", "-A", "1", "e", "v.QMSH"}},
    {"-NUM is context", {kVerses}, {"-2", "-n", "six", "v.QMSH"}},
    {"--group-separator=", {kVerses}, {"-C1", "--group-separator=~~", "alpha", "v.QMSH"}},
    {"an empty --group-separator=", {kVerses}, {"-A0", "--group-separator=", "alpha", "v.QMSH"}},
    {"--no-group-separator", {kVerses}, {"-B1", "--no-group-separator", "alpha", "v.QMSH"}},
    {"context with -o", {kVerses}, {"-o", "-C", "1", "gamma", "v.QMSH"}},
    {"context with -c", {kVerses}, {"-c", "-C", "1", "gamma", "v.QMSH"}},
    {"--color=always", {kVerses}, {"--color=always", "alpha", "v.QMSH"}},
    {"--colour=always with names, numbers and context", {kVerses, kNoMatch},
     {"--colour=always", "-n", "-b", "-C", "1", "gamma", "v.QMSH", "none.QMSH"}},
    {"--color=always -o", {kVerses}, {"--color=always", "-o", "-n", "alpha", "v.QMSH"}},
    {"--color=always -i several matches a line", {kVerses}, {"--color=always", "-i", "alpha", "v.QMSH"}},
    {"--color=always -v", {kVerses}, {"--color=always", "-v", "-n", "alpha", "v.QMSH"}},
    {"--color=always -c", {kVerses, kNoMatch}, {"--color=always", "-c", "alpha", "v.QMSH", "none.QMSH"}},
    {"--color=always -l", {kVerses, kNoMatch}, {"--color=always", "-l", "alpha", "v.QMSH", "none.QMSH"}},
    {"GREP_COLORS", {kVerses}, {"--color=always", "-H", "-n", "-A1", "gamma", "v.QMSH"}, std::nullopt, "C",
     "mt=01;32:fn=34:ln=33:bn=36:se=35"},
    {"GREP_COLORS for selected and context lines", {kVerses}, {"--color=always", "-C1", "gamma", "v.QMSH"},
     std::nullopt, "C", "sl=1:cx=2:ms=4"},
    {"--color=never", {kVerses}, {"--color=never", "alpha", "v.QMSH"}},
    {"--color=auto to no terminal", {kVerses}, {"--color=auto", "alpha", "v.QMSH"}},
    {"-Z with -l", {kVerses, kSentences}, {"-Z", "-l", "e", "v.QMSH", "s.QMSH"}},
    {"--null before lines", {kVerses, kSentences}, {"--null", "-n", "gamma", "v.QMSH", "s.QMSH"}},
    {"-Z with -c", {kVerses, kSentences}, {"-Z", "-c", "gamma", "v.QMSH", "s.QMSH"}},
    {"-Z with -L", {kVerses, kNoMatch}, {"-Z", "-L", "alpha", "v.QMSH", "none.QMSH"}},
    {"--line-buffered", {kSentences}, {"--line-buffered", "stale hint", "s.QMSH"}},

    // Binary files, empty files, the last line and CR LF.
    {"a zero byte makes a binary file", {kBinary}, {"alpha", "bin.QMSH"}},
    {"a binary file with no match", {kBinary}, {"omega", "bin.QMSH"}},
    {"-a", {kBinary}, {"-a", "t", "bin.QMSH"}},
    {"--text -o", {kBinary}, {"--text", "-o", "two", "bin.QMSH"}},
    {"-c on a binary file", {kBinary}, {"-c", "alpha", "bin.QMSH"}},
    {"-l on a binary file", {kBinary, kVerses}, {"-l", "alpha", "bin.QMSH", "v.QMSH"}},
    {"-q on a binary file", {kBinary}, {"-q", "alpha", "bin.QMSH"}},
    {"-v on a binary file", {kBinary}, {"-v", "alpha", "bin.QMSH"}},
    {"-o on a binary file, beside a text", {kBinary, kVerses}, {"-o", "alpha", "bin.QMSH", "v.QMSH"}},
    {"an empty file", {kEmpty}, {"alpha", "empty.QMSH"}},
    {"-c and -v on an empty file", {kEmpty}, {"-c", "-v", "alpha", "empty.QMSH"}},
    {"the empty pattern on an empty file", {kEmpty}, {"-e", "", "empty.QMSH"}},
    {"the last line without its line feed", {packed("u.QMSH", unterminated)}, {"alpha", "u.QMSH"}},
    {"-o on a last line without its line feed", {packed("u.QMSH", unterminated)}, {"-o", "-b", "feed", "u.QMSH"}},
    {"-v -n on a last line without its line feed", {packed("u.QMSH", unterminated)}, {"-v", "-n", "second", "u.QMSH"}},
    {"context before a last line without its line feed", {packed("u.QMSH", unterminated)},
     {"-B1", "-n", "without", "u.QMSH"}},
    {"CR LF lines", {packed("crlf.QMSH", crlf_text)}, {"-n", "stale hint", "crlf.QMSH"}},
    {"-o and -c on CR LF lines", {packed("crlf.QMSH", crlf_text)}, {"-o", "-b", "window half", "crlf.QMSH"}},
    {"-w before CR", {packed("crlf.QMSH", crlf_text)}, {"-c", "-w", "again", "crlf.QMSH"}},

    // Texts of many MiB: lines across the decoder's pieces and its history, a line longer than it.
    {"-c across boundaries", {kAcross}, {"-c", kMarker, "across.QMSH"}},
    {"-o -b across boundaries", {kAcross}, {"-o", "-b", kMarker, "across.QMSH"}},
    {"lines across boundaries", {kAcross}, {"-n", kMarker, "across.QMSH"}},
    {"context across boundaries", {kAcross}, {"-C", "2", "-b", kMarker, "across.QMSH"}},
    {"-v -c of many lines", {kAcross}, {"-v", "-c", "heron", "across.QMSH"}},
    {"a common word over many MiB", {kAcross}, {"-b", "-w", "sluice peat willow eel", "across.QMSH"}},
    {"-m in a large text", {kAcross}, {"-m", "5", "-n", "-A", "1", "heron heron", "across.QMSH"}},
    {"a line longer than the history", {kLongLine}, {kMarker, "long.QMSH"}},
    {"-c on a line longer than the history", {kLongLine}, {"-c", kMarker, "long.QMSH"}},
    {"-o -b in a line longer than the history", {kLongLine}, {"-o", "-b", kMarker, "long.QMSH"}},
    {"context of a line longer than the history", {kLongLine}, {"-n", "-B", "1", "short line", "long.QMSH"}},
    {"-c -v on a line longer than the history", {kLongLine}, {"-c", "-v", "short line", "long.QMSH"}},

    // Inputs.
    {"standard input", {}, {"alpha"}, kVerses},
    {"- among the files", {kSentences}, {"-c", "alpha", "s.QMSH", "-"}, kVerses},
    {"standard input with -H", {}, {"-H", "-n", "beta"}, kVerses},
    {"--label= names standard input", {kVerses}, {"--label=notes", "-H", "gamma", "-", "v.QMSH"}, kVerses},
    {"--label= with -c and -l", {}, {"--label=notes", "-c", "-H", "gamma"}, kVerses},
    {"--label= with -L", {}, {"--label=notes", "-L", "omega"}, kVerses},
    {"a plain file", {plain("v.txt", verses)}, {"-n", "alpha", "v.txt"}},
    {"plain and compressed files together", {plain("v.txt", verses), kVerses, plain("s.txt", sentences_text)},
     {"-c", "beta", "v.txt", "v.QMSH", "s.txt"}},
    {"the suffix in any case", {packed("a.qmsh", verses), packed("b.Qmsh", verses)}, {"gamma", "a.qmsh", "b.Qmsh"}},
    {"--decode=always on another name", {packed("v.data", verses)}, {"-n", "gamma", "v.data"}, std::nullopt, "C",
     nullptr, false, {"--decode=always"}},
    {"--decode=never on a .QMSH name", {raw("v.QMSH", verses)}, {"-c", "gamma", "v.QMSH"}, std::nullopt, "C", nullptr,
     false, {"--decode=never"}},
    {"--decode=auto", {packed("v.QMSH", verses), plain("v.txt", verses)}, {"ten", "v.QMSH", "v.txt"}, std::nullopt,
     "C", nullptr, false, {"--decode=auto"}},
    {"--decode=never on standard input", {}, {"-n", "five"}, plain("", verses), "C", nullptr, false,
     {"--decode=never"}},
    {"--decode=always on standard input", {}, {"-n", "five"}, kVerses, "C", nullptr, false, {"--decode", "always"}},
    {"--threads=", {kVerses, kSentences}, {"-c", "e", "v.QMSH", "s.QMSH"}, std::nullopt, "C", nullptr, false,
     {"--threads=3"}},
    // A wrong command line.
    {"an unknown option", {kVerses}, {"-Y", "alpha", "v.QMSH"}},
    {"an unknown long option", {kVerses}, {"--fast", "alpha", "v.QMSH"}},
    {"no pattern", {}, {}},
    {"a context length that is no number", {kVerses}, {"-A", "x", "alpha", "v.QMSH"}},
    {"a max count that is no number", {kVerses}, {"-m", "many", "alpha", "v.QMSH"}},
    {"a missing pattern file", {kVerses}, {"-f", "missing", "v.QMSH"}},
    {"--threads=0 is every processor", {kVerses, kSentences}, {"-c", "e", "v.QMSH", "s.QMSH"}, std::nullopt, "C",
     nullptr, false, {"--threads=0"}},
    {"a folder without -r", {kVerses, folder("sub")}, {"alpha", "sub", "v.QMSH"}},
    {"-r", kTreeFiles, {"-r", "alpha", "tree"}, std::nullopt, "C", nullptr, true},
    {"--recursive -c", kTreeFiles, {"--recursive", "-c", "e", "tree"}, std::nullopt, "C", nullptr, true},
    {"-r -l -h", kTreeFiles, {"-r", "-l", "-h", "alpha", "tree"}, std::nullopt, "C", nullptr, true},
    {"-r --include=", kTreeFiles, {"-r", "--include=*.QMSH", "-n", "e", "tree"}, std::nullopt, "C", nullptr, true},
    {"-r --exclude=", kTreeFiles, {"-r", "--exclude=*.txt", "-c", "e", "tree"}, std::nullopt, "C", nullptr, true},
    {"-r with both globs", kTreeFiles, {"-r", "--include=*.txt", "--include=*.qmsh", "--exclude=b*", "-c", "e", "tree"},
     std::nullopt, "C", nullptr, true},
    {"-R", kTreeFiles, {"-R", "-n", "alpha", "tree"}, std::nullopt, "C", nullptr, true},
    {"-r with no file searches the working folder", kTreeFiles, {"-r", "-c", "alpha"}, std::nullopt, "C", nullptr,
     true},
    {"-r with files and folders", kTreeFiles, {"-r", "-c", "alpha", "tree/sub", "tree/a.QMSH"}, std::nullopt, "C",
     nullptr, true},
    {"-c over twelve files", {packed("f01.QMSH", verses), packed("f02.QMSH", sentences_text),
                              packed("f03.QMSH", empty_text), packed("f04.QMSH", crlf_text),
                              packed("f05.QMSH", unterminated), packed("f06.QMSH", no_match),
                              packed("f07.QMSH", verses), packed("f08.QMSH", sentences_text),
                              plain("f09.txt", verses), packed("f10.QMSH", with_zero_byte),
                              packed("f11.QMSH", crlf_text), packed("f12.QMSH", verses)},
     {"-c", "e", "f01.QMSH", "f02.QMSH", "f03.QMSH", "f04.QMSH", "f05.QMSH", "f06.QMSH", "f07.QMSH", "f08.QMSH",
      "f09.txt", "f10.QMSH", "f11.QMSH", "f12.QMSH"}},
    {"lines of several files in their order", {packed("f1.QMSH", sentences_text), packed("f2.QMSH", crlf_text),
                                               packed("f3.QMSH", verses), packed("f4.QMSH", sentences_text),
                                               kAcross},
     {"-n", "-e", "careful", "-e", "alpha", "-e", "line 99999", "f1.QMSH", "f2.QMSH", "f3.QMSH", "across.QMSH",
      "f4.QMSH"}},
};

// Malformed expressions are compared like the rest, so qmshgrep's messages for them have to follow
// the wording of the installed grep. The letters beyond ASCII are written as UTF-8 bytes. A \x
// escape takes every hexadecimal digit that follows it, which is why "\xC3\xA9""cole" is split in
// two: unsplit, the c would be read as part of the escape. "\xC3\xA4rger" can stay whole, since r
// is no such digit. Several patterns are run in both locales, for example B.ro, where the dot has
// to cover a two-byte letter in one and a single byte in the other.
const GrepCase kNativeCases[] = {
    // Basic expressions.
    {"-G anchors and a star", {kVerses}, {"-G", "^al.*a$", "v.QMSH"}},
    {"the default is -G: an escaped dot", {kVerses}, {"a\\.b", "v.QMSH"}},
    {"a basic group and a back-reference", {kVerses}, {"\\(alpha\\) \\1", "v.QMSH"}},
    {"basic alternation and +", {kVerses}, {"-n", "gam\\+a\\|fi", "v.QMSH"}},
    {"a basic interval", {kVerses}, {"-o", "l\\{1,2\\}", "v.QMSH"}},
    {"a star at the start of a basic expression", {kVerses}, {"*b", "v.QMSH"}},
    {"literal + ? | { in a basic expression", {kVerses}, {"e+?|{", "v.QMSH"}},
    {"--basic-regexp with a bracket", {kVerses}, {"--basic-regexp", "[st][ie]", "v.QMSH"}},
    {"classes", {kVerses}, {"-c", "[[:upper:]][[:lower:]]", "v.QMSH"}},
    {"-i with a class", {kVerses}, {"-c", "-i", "^[[:upper:]]", "v.QMSH"}},

    // Extended expressions.
    {"-E alternation", {kVerses}, {"-E", "be(ta|ss)", "v.QMSH"}},
    {"-E repeat", {kVerses}, {"-E", "-o", "alpha( alpha)+", "v.QMSH"}},
    {"-E empty lines", {kVerses}, {"-E", "-n", "^$", "v.QMSH"}},
    {"-E -o with a word boundary", {kVerses}, {"-E", "-o", "[a-z]+a\\b", "v.QMSH"}},
    {"-E -i -w", {kVerses}, {"-E", "-i", "-w", "alph.", "v.QMSH"}},
    {"-E -x", {kVerses}, {"-E", "-x", "alpha|beta|delta", "v.QMSH"}},
    {"-E -v", {kVerses}, {"-E", "-v", "^[a-z]", "v.QMSH"}},
    {"--extended-regexp -c", {kSentences}, {"--extended-regexp", "-c", "copies (the|a|every) ", "s.QMSH"}},
    {"an expression that matches the empty string", {kVerses}, {"-E", "-c", "x*", "v.QMSH"}},
    {"-o skips empty matches", {kVerses}, {"-E", "-o", "-n", "p*", "v.QMSH"}},
    {"-E -l over several files", {kVerses, kNoMatch, kSentences}, {"-E", "-l", "(gamma|finder)", "v.QMSH",
                                                                      "none.QMSH", "s.QMSH"}},
    {"fixed and regular patterns together", {kVerses}, {"-n", "-e", "gam", "-e", "s.x", "v.QMSH"}},
    {"an unmatched basic group", {kVerses}, {"\\(", "v.QMSH"}},
    {"an unmatched extended group", {kVerses}, {"-E", "a(", "v.QMSH"}},
    {"an unmatched bracket", {kVerses}, {"[a", "v.QMSH"}},
    {"an unknown class", {kVerses}, {"[[:alfa:]]", "v.QMSH"}},
    {"-P with an unmatched group", {kVerses}, {"-P", "a(", "v.QMSH"}},
    {"-E context and colour", {kVerses}, {"-E", "--color=always", "-C1", "be(ta)?", "v.QMSH"}},
    {"-E -m and -c", {kSentences}, {"-E", "-m", "7", "-c", "[0-9]+ times", "s.QMSH"}},

    // PCRE2's own syntax.
    {"-P", {kVerses}, {"-P", "-o", "\\bbe\\w+", "v.QMSH"}},
    {"--perl-regexp with a look-ahead", {kVerses}, {"--perl-regexp", "alpha(?= alpha)", "v.QMSH"}},
    {"-P -i -c", {kSentences}, {"-P", "-i", "-c", "the\\s+parser", "s.QMSH"}},

    // Regular expressions over many MiB.
    {"-E across boundaries", {kAcross}, {"-E", "-o", "-b", "NEEDLE-[0-9]+-[a-z]+", "across.QMSH"}},
    {"-E lines across boundaries", {kAcross}, {"-E", "-c", "^line [0-9]*7 (marsh|eel)$", "across.QMSH"}},
    {"-E in a line longer than the history", {kLongLine}, {"-E", "-o", "-b", "N[A-Z]+-[0-9]+", "long.QMSH"}},

    // A UTF-8 locale: letters beyond ASCII fold and are word characters; bad sequences are binary.
    {"-i folds letters beyond ASCII", {packed("n.QMSH", non_ascii)}, {"-i", "\xC3\xA4rger", "n.QMSH"}, std::nullopt,
     "C.UTF-8"},
    {"-i folds an upper-case accent", {packed("n.QMSH", non_ascii)}, {"-i", "\xC3\xA9""cole", "n.QMSH"}, std::nullopt,
     "C.UTF-8"},
    {"-i folds Greek", {packed("n.QMSH", non_ascii)}, {"-i", "-o", "\xCF\x80", "n.QMSH"}, std::nullopt, "C.UTF-8"},
    {"-i -o marks the text's own letters", {packed("n.QMSH", non_ascii)}, {"-i", "-o", "\xC3\x84RGER", "n.QMSH"},
     std::nullopt, "C.UTF-8"},
    {"-i does not fold sharp s into two letters", {packed("n.QMSH", non_ascii)}, {"-i", "STRASSE", "n.QMSH"},
     std::nullopt, "C.UTF-8"},
    {"-w after a letter beyond ASCII", {packed("n.QMSH", non_ascii)}, {"-w", "-n", "lung", "n.QMSH"}, std::nullopt,
     "C.UTF-8"},
    {"-w in the C locale", {packed("n.QMSH", non_ascii)}, {"-w", "-n", "lung", "n.QMSH"}},
    {"-w -i after a letter beyond ASCII", {packed("n.QMSH", non_ascii)}, {"-w", "-i", "VE", "n.QMSH"}, std::nullopt,
     "C.UTF-8"},
    {"-x -i beyond ASCII", {packed("n.QMSH", non_ascii)}, {"-x", "-i", "\xC3\xB6l und LUNG", "n.QMSH"}, std::nullopt,
     "C.UTF-8"},
    {"a dot is one character", {packed("n.QMSH", non_ascii)}, {"-o", "B.ro", "n.QMSH"}, std::nullopt, "C.UTF-8"},
    {"a dot is one byte in the C locale", {packed("n.QMSH", non_ascii)}, {"-c", "B.ro", "n.QMSH"}},
    {"-E -i beyond ASCII", {packed("n.QMSH", non_ascii)}, {"-E", "-i", "-o", "(\xC3\xA4|\xC3\xB6)[a-z]+",
                                                             "n.QMSH"}, std::nullopt, "C.UTF-8"},
    {"an invalid sequence makes a binary file", {packed("x.QMSH", invalid_utf8)}, {"alpha", "x.QMSH"}, std::nullopt,
     "C.UTF-8"},
    {"an invalid sequence with -a", {packed("x.QMSH", invalid_utf8)}, {"-a", "-n", "two", "x.QMSH"}, std::nullopt,
     "C.UTF-8"},
    {"an invalid sequence with -c", {packed("x.QMSH", invalid_utf8)}, {"-c", "alpha", "x.QMSH"}, std::nullopt,
     "C.UTF-8"},
    {"an invalid sequence in the C locale", {packed("x.QMSH", invalid_utf8)}, {"two", "x.QMSH"}},

    // Symbolic links: -r follows those given, -R those met in the walk as well.
    {"-r skips the links met in the walk", kLinkedTree, {"-r", "-c", "alpha", "tree"}, std::nullopt, "C", nullptr,
     true},
    {"-R follows them", kLinkedTree, {"-R", "-c", "alpha", "tree"}, std::nullopt, "C", nullptr, true},
    {"-r follows the links given", kLinkedTree, {"-r", "-c", "alpha", "tree/f.QMSH", "tree/d"}, std::nullopt, "C",
     nullptr, true},
};

// Holds nothing of its own; it gives the two tables one test body to share, so a change to that
// body applies to the fixed-string and the native rows alike.
class GrepTable : public testing::TestWithParam<GrepCase> {};

// grep runs once and sets what is expected; qmshgrep then runs on one thread and on eight, and
// each run is held against grep and the second against the first as well. The checks in the loop
// are EXPECTs, so one failing case still reports its status, both outputs and the other thread
// count.
TEST_P(GrepTable, SameOutputAndStatusAsGrepOnAnyThreadCount) {
    const GrepCase& c = GetParam();
    // Each case writes its own pair of directories, so it finds no file that an earlier case left
    // behind; only the texts and their streams are shared between cases.
    const SearchedFiles files(c.files);
    // Needs a name that lives to the end of the test: a temporary would be destroyed at the end of
    // this statement, and its destructor unsets LC_ALL and GREP_COLORS before any program has
    // started.
    const SearchEnvironment environment(c.locale, c.colors);
    const Bytes no_input;
    // Neither -j nor own_args is passed here, so this single result serves both thread counts.
    const ProgramResult grep =
        run_grep(files.for_grep(), c.args, text_of(c.in ? decoded_bytes(*c.in) : no_input));
    // grep ends with 0 when it selected a line, 1 when it selected none and 2 after an error, and
    // the rows with wrong command lines expect the 2. Above that there is no result of a search to
    // compare with, so the case stops here.
    ASSERT_LE(grep.status, 2) << "grep failed: " << grep.err;
    // Sorting loses nothing in the -r rows, whose lines each stand alone as a match, a count or a
    // name. A row with context does not fit any_order: its lines and separators mean something
    // only in their places.
    const std::string expected_out = c.any_order ? sorted_lines(grep.out) : grep.out;
    // grep is started by its full path and begins its messages with it: "/usr/bin/grep:
    // missing.QMSH: ..." becomes "qmshgrep: missing.QMSH: ..." before the comparison.
    const std::string expected_err = as_qmshgrep_messages(grep.err);
    // Optional because an empty output is a valid first result, for example with -q, and must not
    // be mistaken for no run yet.
    std::optional<std::string> first_out;
    for (const char* threads : {"1", "8"}) {
        // Both passes run the same checks, so without this a failure would not say which thread
        // count it came from.
        SCOPED_TRACE(std::string("-j ") + threads);
        std::vector<std::string> args{"-j", threads};
        // qmshgrep's own options have to come before the row's arguments, which may end the
        // options: in the "--" row whatever follows counts as a pattern or a file. The
        // "--decode=never on a .QMSH name" row becomes -j 1 --decode=never -c gamma v.QMSH.
        args.insert(args.end(), c.own_args.begin(), c.own_args.end());
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramResult run =
            run_qmshgrep(files.for_qmshgrep(), args, text_of(c.in ? stored_bytes(*c.in) : no_input));
        EXPECT_EQ(run.status, grep.status) << run.err;
        // Both sides are sorted or neither is. An empty string from difference means equal, so a
        // failure prints the two sizes and the place of the first mismatch.
        EXPECT_EQ(difference(c.any_order ? sorted_lines(run.out) : run.out, expected_out), "");
        EXPECT_EQ(run.err, expected_err);
        // For most rows this follows from the comparison with grep, but in an any_order row that
        // comparison is blind to order. If eight threads listed tree/b.txt before tree/a.QMSH and
        // one thread the other way round, the sorted texts would still be equal, and only this
        // check would fail.
        if (!first_out) first_out = run.out;
        else EXPECT_EQ(difference(run.out, *first_out), "") << "the thread count changed the output";
    }
}

INSTANTIATE_TEST_SUITE_P(Fixed, GrepTable, testing::ValuesIn(kFixedCases),
                         [](const auto& info) { return test_name(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Native, GrepTable, testing::ValuesIn(kNativeCases),
                         [](const auto& info) { return test_name(info.param.name); });

}  // namespace
