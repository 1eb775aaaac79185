// The search of one text, compressed or plain, for the lines a Matcher selects: the engine that
// qmshgrep's text and JSON outputs and the Python module share.
//
// A QMSH stream is decoded by the library's streaming decompressor, and the lines are taken from
// its own history pieces: nothing else holds a copy of the text. Only a line that crosses a piece
// boundary, and a before-context line that would outlive the pieces the decompressor keeps, is
// copied. Memory is therefore bounded by the decompressor's history, the handover queue and the
// longest line the search has to hold, however long the text.
//
// The engine reports events, in text order, to a LineSink:
//   - each selected line (a line with a match, or with `invert` one without), with the spans of
//     its matches when asked for;
//   - each context line (-A, -B, -C) once, however many selected lines it is context of;
// and returns a SearchResult at the end. The caller writes what it wants around these (a file's
// begin and end, grep's `--` between non-adjacent groups, which it can tell from the offsets:
// a line is adjacent to the one before when it starts where that one's line feed ends).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "pattern/matcher.h"

namespace qmshgrep {

struct SearchOptions {
    // The patterns; must outlive the search. Required.
    const Matcher* matcher = nullptr;
    bool invert = false;                      // -v: select the lines without a match
    std::size_t before = 0;                   // -B: context lines before each selected line
    std::size_t after = 0;                    // -A: context lines after each selected line
    std::optional<std::uint64_t> max_count;   // -m: stop after this many selected lines (and their
                                              // after-context, in which selected lines count as context)
    bool line_numbers = true;   // count lines, so that Line::number is set (else it is 0); skipped
                                // text is then counted at memory speed, not line by line
    bool spans = false;         // report the matches within each reported line (-o, colours, JSON,
                                // Python); a selected line under `invert` has none
    bool report_lines = true;   // false for -c, -l, -L, -q: no line events, only the counts
    bool first_only = false;    // -l, -L, -q: the first selected line decides, the search stops there
    // grep's rule for binary text (off with -a): once a piece of the text holds a zero byte, no
    // line is reported any more; the search stops at the next selected line and the result says
    // `binary_matched`. With `utf8`, a line to be reported that is not valid UTF-8 is left out
    // (a selected or a context line; for -o, where grep checks only the match itself, the caller
    // turns `utf8` off and checks with valid_utf8 of text_scan.h) and also sets `binary_matched`.
    bool binary_rule = true;
    bool utf8 = false;
};

enum class LineKind { Selected, Context };

// A reported line. The bytes are valid only during the LineSink call.
struct Line {
    LineKind kind = LineKind::Selected;
    std::uint64_t number = 0;  // from 1, when SearchOptions::line_numbers
    std::uint64_t offset = 0;  // of the line's first byte in the (decoded) text, as grep's -b
    const std::uint8_t* bytes = nullptr;
    std::size_t size = 0;        // without the line feed
    bool has_newline = true;     // false for a last line that ends without one
    const Span* spans = nullptr; // the matches, as offsets into `bytes`, leftmost first, when
    std::size_t span_count = 0;  // SearchOptions::spans (also on context lines, for -v's colours)
};

class LineSink {
public:
    virtual ~LineSink() = default;
    // Returns false to end the search at once (the reader has gone away): the result then says
    // Stopped.
    virtual bool line(const Line& line) = 0;
};

struct SearchResult {
    enum class Outcome {
        Completed,   // the whole text was searched (or the search stopped where the options say)
        Truncated,   // the QMSH stream ends inside a token: every line before the cut was
                     // searched and reported first, the partial last line included
        ReadFailed,  // reading the input failed: `error` holds errno; the lines before were reported
        NoMemory,    // the decompressor or a line buffer could not be allocated
        Stopped,     // the sink asked to stop
    };
    Outcome outcome = Outcome::Completed;
    std::uint64_t selected = 0;        // selected lines found (what -c prints; at most -m)
    std::uint64_t bytes_searched = 0;  // of text, decoded
    std::uint64_t cut_token = 0;       // Truncated: offset in the stream where the cut token began
    int error = 0;                     // ReadFailed: errno
    bool binary_matched = false;       // grep's "binary file matches"
};

// Whether the bytes are a QMSH stream to decode or the text itself.
enum class Format { Qmsh, Plain };

// Where a search's bytes come from: a file, a pipe, a caller's read function.
class Input {
public:
    virtual ~Input() = default;
    // Reads up to `size` bytes into `buffer` and returns how many; fewer only at the end of the
    // input or on a failure, which sets `failed` (and errno).
    virtual std::size_t read(std::uint8_t* buffer, std::size_t size, bool& failed) = 0;
};

// An Input over a C stream (a file opened in binary mode, or standard input).
class FileInput : public Input {
public:
    explicit FileInput(std::FILE* file) : file_(file) {}
    std::size_t read(std::uint8_t* buffer, std::size_t size, bool& failed) override;

private:
    std::FILE* file_;
};

// An Input over a read function (for instance a Python file object's readinto): it returns the
// bytes read into the buffer, 0 at the end, or a negative number on failure.
class FunctionInput : public Input {
public:
    using Read = std::function<std::ptrdiff_t(std::uint8_t* buffer, std::size_t size)>;
    explicit FunctionInput(Read read) : read_(std::move(read)) {}
    std::size_t read(std::uint8_t* buffer, std::size_t size, bool& failed) override;

private:
    Read read_;
};

// Searches texts one after another, keeping its decompressor and buffers from one to the next.
// Use one per thread; a Searcher is not to be used from two threads at once.
class Searcher {
public:
    // `pipelined`: decode a QMSH stream on the calling thread while the lines are matched and
    // reported on a thread of the searcher's own (one large text on two cores); the sink is then
    // called on that thread, one call at a time, and the last calls (the text's last line) on the
    // calling thread again. Without it, everything runs on the calling thread. The Input is always
    // read on the calling thread.
    explicit Searcher(bool pipelined = false);
    ~Searcher();
    Searcher(const Searcher&) = delete;
    Searcher& operator=(const Searcher&) = delete;

    SearchResult search(Input& input, Format format, const SearchOptions& options, LineSink& sink);
    // The text (or stream) in memory; a plain text is searched where it lies, without a copy.
    SearchResult search(const std::uint8_t* bytes, std::size_t size, Format format, const SearchOptions& options,
                        LineSink& sink);

    // A QMSH stream in memory on `threads` threads, with the events and result of search(): a
    // stream written in independent pieces is searched in runs on all of them (run_search.h),
    // any other one as search() does, with the pipeline of this searcher when it has one.
    SearchResult search_on_threads(const std::uint8_t* bytes, std::size_t size, const SearchOptions& options,
                                   LineSink& sink, unsigned threads);
    // The same, the search in order reading the stream from `input` (a file that is also mapped at
    // `bytes`), so that it holds no more of the mapping than the probe touched.
    SearchResult search_on_threads(const std::uint8_t* bytes, std::size_t size, Input& input,
                                   const SearchOptions& options, LineSink& sink, unsigned threads);

    // True when the last QMSH search decoded on a thread of its own (for tests).
    bool last_search_pipelined() const;
    // True when the last search was searched in runs on several threads (for tests).
    bool last_search_in_runs() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace qmshgrep
