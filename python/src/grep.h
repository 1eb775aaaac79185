// quillmarsh.grep's search: the search engine of qmshgrep over a QMSH stream from a path, a
// bytes-like object or a binary file object, as an iterator of quillmarsh.Match objects.
//
// The engine runs on a thread of the search's own, with no GIL, from the first next() on; its
// selected lines are assembled into matches with their context and handed over in batches, a few
// at most ahead of the reader, so that memory stays bounded however many lines match. next()
// waits for a batch with the GIL released. A search ended early (close(), or the iterator
// dropped) stops the engine at its next line.
#pragma once

#include <pybind11/pybind11.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "arguments.h"
#include "match_assembler.h"
#include "search/search.h"

namespace quillmarsh_python {

class Search {
public:
    enum class SourceKind { Path, Data, File };

    // The options are those of quillmarsh.grep, checked here. `source` is the path encoded for
    // the system (bytes), the bytes-like object or the file object; `path` is what the matches
    // report as theirs. A `plain` source holds the text itself rather than a QMSH stream: a part
    // of a longer text whose first line is line `first_line` of it, at byte `first_offset`.
    Search(py::object source, SourceKind kind, py::object path, py::handle patterns, py::handle fixed_strings,
           py::handle ignore_case, py::handle word, py::handle invert, py::handle before, py::handle after,
           py::handle max_count, py::handle plain, py::handle first_line, py::handle first_offset);
    ~Search();
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;

    py::object next();
    // Stops the engine and waits for its thread.
    void close();
    // Which path the patterns take: "literal" or "regex" (for tests).
    const char* matcher_path() const;
    // The line feeds in the bytes of a plain file object read so far.
    std::uint64_t newlines_read() const { return newlines_read_; }

private:
    class Sink;
    void run();
    void join_engine();
    std::ptrdiff_t read_file(std::uint8_t* buffer, std::size_t size);
    void count_newlines_read(const std::uint8_t* bytes, std::size_t size);
    [[noreturn]] void raise_outcome();

    // The source, held for the search's lifetime.
    py::object source_;
    py::object path_;
    std::unique_ptr<ByteView> data_;
    std::FILE* file_ = nullptr;
    py::object match_type_;
    std::unique_ptr<qmshgrep::Matcher> matcher_;
    qmshgrep::SearchOptions options_;
    std::size_t before_ = 0;
    std::size_t after_ = 0;
    qmshgrep::Format format_ = qmshgrep::Format::Qmsh;
    std::uint64_t first_line_ = 1;
    std::uint64_t first_offset_ = 0;
    std::uint64_t newlines_read_ = 0;  // by the engine's thread with the GIL held, as next() reads it

    // Between the engine's thread and next(), under lock_.
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::vector<FoundMatch>> batches_;
    bool stopping_ = false;
    bool engine_done_ = false;
    qmshgrep::SearchResult result_;
    std::optional<py::error_already_set> read_error_;  // raised by the file object's read
    std::optional<std::string> engine_failure_;        // an exception the engine's thread caught

    std::thread engine_;
    bool started_ = false;
    bool ended_ = false;    // next() has reported the end (or its error) once, or close() ran
    bool reading_ = false;  // a next() is running
    std::vector<FoundMatch> batch_;  // being read by next()
    std::size_t taken_ = 0;
};

}  // namespace quillmarsh_python
