// Running qmshgrep and GNU grep on the same texts: qmshgrep on the files as they are stored (QMSH
// streams, plain files), grep on their decoded copies under the same names in a directory of its
// own, so that the names both print are the same.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "test_support.h"

// How a file is stored for qmshgrep.
enum class Form {
    Packed,  // the text's QMSH stream; grep gets the text
    Plain,   // the text itself, for both
    Raw,     // the QMSH stream for both, for a run that has qmshgrep search it as it stands
    Cut,     // the QMSH stream cut inside its last token; grep gets the text before the cut
    Pieces,  // the text's QMSH stream written in independent pieces (pieces_of); grep gets the text
};

struct Fixture {
    std::string name;                  // a path under the run's directory; ending in '/': a directory
    const Bytes& (*text)() = nullptr;  // nothing for a directory or a symbolic link
    Form form = Form::Packed;
    std::string link_target = {};      // for a symbolic link: the path it holds
};

inline Fixture packed(std::string name, const Bytes& (*text)()) { return {std::move(name), text, Form::Packed}; }
inline Fixture plain(std::string name, const Bytes& (*text)()) { return {std::move(name), text, Form::Plain}; }
inline Fixture raw(std::string name, const Bytes& (*text)()) { return {std::move(name), text, Form::Raw}; }
inline Fixture cut(std::string name, const Bytes& (*text)()) { return {std::move(name), text, Form::Cut}; }
inline Fixture in_pieces(std::string name, const Bytes& (*text)()) { return {std::move(name), text, Form::Pieces}; }
inline Fixture folder(std::string name) { return {std::move(name) + "/"}; }
inline Fixture symbolic_link(std::string name, std::string target) {
    return {std::move(name), nullptr, Form::Plain, std::move(target)};
}

// The bytes of the fixture as stored for qmshgrep, and as grep gets them.
Bytes stored_bytes(const Fixture& fixture);
Bytes decoded_bytes(const Fixture& fixture);
// Where a cut fixture's last, cut token begins in its stream.
std::size_t cut_offset(const Fixture& fixture);

// A pair of directories, one for each program, holding the fixtures.
class SearchedFiles {
public:
    explicit SearchedFiles(const std::vector<Fixture>& files);
    const std::filesystem::path& for_qmshgrep() const { return qmshgrep_; }
    const std::filesystem::path& for_grep() const { return grep_; }

private:
    TempDir dir_;
    std::filesystem::path qmshgrep_;
    std::filesystem::path grep_;
};

// LC_ALL and GREP_COLORS (nullptr: unset) for the programs started meanwhile, in this process's
// environment so that they reach a program started through a runner too; GREP_COLOR is unset.
class SearchEnvironment {
public:
    SearchEnvironment(const char* locale, const char* colors);
    ~SearchEnvironment();
    SearchEnvironment(const SearchEnvironment&) = delete;
    SearchEnvironment& operator=(const SearchEnvironment&) = delete;
};

// qmshgrep as the tests run it: QMSHGREP_PROGRAM, when set, replaces the one the build made, and
// QUILLMARSH_RUNNER runs it as it runs the other programs.
std::string qmshgrep_path();
ProgramResult run_qmshgrep(const std::filesystem::path& directory, const std::vector<std::string>& args,
                           const std::string& stdin_bytes = "");
ProgramResult run_grep(const std::filesystem::path& directory, const std::vector<std::string>& args,
                       const std::string& stdin_bytes = "");

// grep's standard error as qmshgrep prints it: its messages and usage lines with qmshgrep's name.
std::string as_qmshgrep_messages(const std::string& grep_err);

// What qmshgrep printed is compared with grep's output as it is, under a runner too: the Windows
// console streams write each line feed as CR LF, and run_program takes the one CR before each line
// feed away again, so that a CR LF line of the text (written as CR CR LF) comes back whole.

// Empty when equal; otherwise the sizes and the first place where the two differ, shown with
// some bytes around it (outputs of many megabytes are not printed whole).
std::string difference(const std::string& found, const std::string& expected);

// The lines of `text` in sorted order, for outputs whose order the file system decides.
std::string sorted_lines(const std::string& text);
