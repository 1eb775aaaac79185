/*
 * Lays the same fixtures out twice, as stored bytes for qmshgrep and as decoded bytes for grep,
 * runs either program on its own copy and prepares what they print for a byte-by-byte comparison.
 * A SearchEnvironment has to outlive the runs it is meant for, because its settings sit in this
 * process's environment. After the runs, as_qmshgrep_messages and sorted_lines level out the
 * program's name and the order of lines, and difference reports what still differs.
 */
#include "grep_runs.h"

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "grep_fixtures.h"

namespace fs = std::filesystem;

namespace {

// The first two bytes of a match token: the stream then ends inside that token, and no byte of
// it has been decoded.
const Bytes kCutTail = {0x80, 0x00};

std::string shown(const std::string& text, std::size_t at) {
    // The offsets are unsigned, so at - 40 would wrap round for a difference near the start; with
    // at = 10 the window is bytes 0 to 49.
    const std::size_t from = at < 40 ? 0 : at - 40;
    std::string out;
    for (std::size_t i = from; i < std::min(text.size(), at + 40); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\\') out += "\\\\";
        else if (byte >= 0x20 && byte < 0x7F) out += static_cast<char>(byte);
        else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        }
        // The bar stands just before the byte at `at`; when `at` is 0 no bar is written, since i +
        // 1 is never 0.
        if (i + 1 == at) out += "|";
    }
    return out;
}

}  // namespace

Bytes stored_bytes(const Fixture& fixture) {
    switch (fixture.form) {
    case Form::Packed:
    case Form::Raw:
        return packed_of(fixture.text());
    case Form::Plain:
        return fixture.text();
    case Form::Pieces:
        return pieces_of(fixture.text());
    case Form::Cut: {
        Bytes stream = packed_of(fixture.text());
        stream.insert(stream.end(), kCutTail.begin(), kCutTail.end());
        return stream;
    }
    }
    throw std::logic_error("no such form");
}

Bytes decoded_bytes(const Fixture& fixture) {
    return fixture.form == Form::Raw ? packed_of(fixture.text()) : fixture.text();
}

// stored_bytes appends kCutTail straight after the packed stream, so the size of that stream is
// the offset of the cut token.
std::size_t cut_offset(const Fixture& fixture) { return packed_of(fixture.text()).size(); }

SearchedFiles::SearchedFiles(const std::vector<Fixture>& files)
    : qmshgrep_(dir_ / "qmshgrep"), grep_(dir_ / "grep") {
    for (const fs::path& root : {qmshgrep_, grep_}) {
        fs::create_directory(root);
        for (const Fixture& file : files) {
            const fs::path path = root / file.name;
            // Links are tested for first: their text is null as well, and the next test would make
            // a directory of them.
            if (!file.link_target.empty()) {
                fs::create_symlink(file.link_target, path);
                continue;
            }
            if (file.text == nullptr) {
                fs::create_directories(path);
                continue;
            }
            fs::create_directories(path.parent_path());
            write_file(path, root == qmshgrep_ ? stored_bytes(file) : decoded_bytes(file));
        }
    }
}

SearchEnvironment::SearchEnvironment(const char* locale, const char* colors) {
    setenv("LC_ALL", locale, 1);
    if (colors != nullptr) setenv("GREP_COLORS", colors, 1);
    else unsetenv("GREP_COLORS");
    unsetenv("GREP_COLOR");
}

SearchEnvironment::~SearchEnvironment() {
    unsetenv("LC_ALL");
    unsetenv("GREP_COLORS");
}

std::string qmshgrep_path() {
    const char* program = std::getenv("QMSHGREP_PROGRAM");
    return program != nullptr ? fs::absolute(program).string() : QMSHGREP_BINARY;
}

ProgramResult run_qmshgrep(const fs::path& directory, const std::vector<std::string>& args,
                           const std::string& stdin_bytes) {
    return run_program_in(directory, qmshgrep_path(), args, stdin_bytes);
}

ProgramResult run_grep(const fs::path& directory, const std::vector<std::string>& args,
                       const std::string& stdin_bytes) {
    return run_local_program_in(directory, "/usr/bin/grep", args, stdin_bytes);
}

std::string as_qmshgrep_messages(const std::string& grep_err) {
    // The group takes the line feed before the name, and $1 puts it back; the name elsewhere in a
    // line is left alone.
    static const std::regex kName("(^|\n)/usr/bin/grep: ");
    static const std::regex kUsage("(^|\n)Usage: grep ");
    static const std::regex kHelp("(^|\n)Try 'grep --help'");
    std::string err = std::regex_replace(grep_err, kName, "$1qmshgrep: ");
    err = std::regex_replace(err, kUsage, "$1Usage: qmshgrep ");
    return std::regex_replace(err, kHelp, "$1Try 'qmshgrep --help'");
}

std::string difference(const std::string& found, const std::string& expected) {
    if (found == expected) return "";
    // With all four iterators the search stops at the end of the shorter text: "ab" against "abc"
    // gives offset 2.
    const auto first = std::mismatch(found.begin(), found.end(), expected.begin(), expected.end());
    const auto at = static_cast<std::size_t>(first.first - found.begin());
    std::ostringstream out;
    out << found.size() << " bytes where " << expected.size() << " were expected; the first difference at offset "
        << at << "\n  found:    " << shown(found, at) << "\n  expected: " << shown(expected, at);
    return out.str();
}

std::string sorted_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops the line feeds and the last loop adds one to each line, so "b\na" and "b\na\n"
    // both become "a\nb\n".
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}
