/*
 * Searches a path, a buffer or a Python file object and yields the matches to Python one by one.
 * The first next() starts an engine thread in run(); its Sink gathers matches into batches and
 * queues them, and next() unpacks them into Match objects. lock_ and changed_ guard the queue, the
 * flags and the stored failures; the reader's own state, such as batch_, relies on the GIL. A
 * thread releases the GIL before it waits for the engine, because the engine needs it to read a
 * file object. raise_outcome() raises the engine's failures after the last batch.
 */
#include "grep.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

#include "errors.h"
#include "search/text_scan.h"

namespace quillmarsh_python {

namespace {

// A batch is handed over at this many matches or bytes, and the engine runs at most this many
// batches ahead of the reader.
constexpr std::size_t kBatchMatches = 256;
constexpr std::size_t kBatchBytes = std::size_t{1} << 20;
// With batches of 256 that is about 1024 matches in the queue, besides the batch being read and
// the one being filled.
constexpr std::size_t kBatchesAhead = 4;

// The weight of a match towards kBatchBytes: a 100-byte line with two 50-byte context lines counts
// 264. The flat 64 makes matches on empty lines count too.
std::size_t match_bytes(const FoundMatch& match) {
    std::size_t size = match.line.size() + 64;
    for (const std::string& line : match.before) size += line.size();
    for (const std::string& line : match.after) size += line.size();
    return size;
}

// A pattern's bytes: a str in UTF-8, or bytes.
std::string pattern_bytes(py::handle pattern) {
    if (PyUnicode_Check(pattern.ptr())) return py::reinterpret_borrow<py::str>(pattern).cast<std::string>();
    if (PyBytes_Check(pattern.ptr())) return py::reinterpret_borrow<py::bytes>(pattern).cast<std::string>();
    throw py::type_error("patterns must be a str or bytes, or a list of them, not '" +
                         std::string(Py_TYPE(pattern.ptr())->tp_name) + "'");
}

// One pattern or a list of them; as in grep, a line feed inside one separates two.
std::vector<std::string> pattern_list(py::handle patterns) {
    std::vector<std::string> given;
    if (PyUnicode_Check(patterns.ptr()) || PyBytes_Check(patterns.ptr())) {
        given.push_back(pattern_bytes(patterns));
    } else if (py::isinstance<py::list>(patterns) || py::isinstance<py::tuple>(patterns)) {
        for (py::handle pattern : patterns) given.push_back(pattern_bytes(pattern));
    } else {
        pattern_bytes(patterns);  // raises
    }
    std::vector<std::string> split;
    for (const std::string& pattern : given) {
        // "a\nb" gives "a" and "b", and "a\n" gives "a" and an empty pattern; an empty pattern is
        // kept, not skipped.
        for (std::size_t start = 0;;) {
            const std::size_t end = pattern.find('\n', start);
            // Without a further line feed end is npos, and substr cuts the huge count down to what
            // is left.
            split.push_back(pattern.substr(start, end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    return split;
}

py::tuple lines_tuple(const std::vector<std::string>& lines) {
    py::tuple tuple(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) tuple[i] = py::bytes(lines[i]);
    return tuple;
}

}  // namespace

// The engine's sink: assembles matches and hands them over in batches. Called on the engine's
// threads, one call at a time.
class Search::Sink : public qmshgrep::LineSink {
public:
    Sink(Search& search) : search_(search), assembler_(search.before_, search.after_) {}

    bool line(const qmshgrep::Line& line) override {
        // A line may finish any number of matches, so those past the old count are weighed, each
        // once.
        const std::size_t before = finished_.size();
        assembler_.line(line, finished_);
        for (std::size_t i = before; i < finished_.size(); ++i) bytes_ += match_bytes(finished_[i]);
        if (finished_.size() < kBatchMatches && bytes_ < kBatchBytes) return true;
        return hand_over();
    }

    // Run after the search has returned: takes out what the assembler still holds and hands over
    // the last, part-filled batch. It also runs when the search ended in a failed read or a
    // truncated stream, so the matches before that point still reach the reader.
    void finish() {
        assembler_.finish(finished_);
        if (!finished_.empty()) hand_over();
    }

private:
    // Blocks the engine while the queue is full, which bounds the memory a slow reader costs.
    // False means that close() was called, and line() passes it on to the engine.
    bool hand_over() {
        std::unique_lock<std::mutex> held(search_.lock_);
        search_.changed_.wait(held, [&] { return search_.stopping_ || search_.batches_.size() < kBatchesAhead; });
        if (search_.stopping_) return false;
        search_.batches_.push_back(std::move(finished_));
        // A moved-from vector has no promised contents; clearing it makes the next batch start
        // empty.
        finished_.clear();
        bytes_ = 0;
        search_.changed_.notify_all();
        return true;
    }

    Search& search_;
    MatchAssembler assembler_;
    std::vector<FoundMatch> finished_;
    std::size_t bytes_ = 0;
};

Search::Search(py::object source, SourceKind kind, py::object path, py::handle patterns, py::handle fixed_strings,
               py::handle ignore_case, py::handle word, py::handle invert, py::handle before, py::handle after,
               py::handle max_count, py::handle plain, py::handle first_line, py::handle first_offset)
    : source_(std::move(source)), path_(std::move(path)) {
    if (flag_argument(plain, "plain")) format_ = qmshgrep::Format::Plain;
    first_line_ = count_argument(first_line, "first_line");
    // next() adds first_line_ - 1 to the engine's line numbers, so 0 would shift them all down by
    // one.
    if (first_line_ == 0) throw py::value_error("first_line must count from 1");
    first_offset_ = count_argument(first_offset, "first_offset");
    before_ = count_argument(before, "before");
    after_ = count_argument(after, "after");
    if (!max_count.is_none()) options_.max_count = count_argument(max_count, "max_count");

    qmshgrep::PatternOptions pattern_options;
    pattern_options.syntax =
        flag_argument(fixed_strings, "fixed_strings") ? qmshgrep::Syntax::Fixed : qmshgrep::Syntax::Extended;
    pattern_options.ignore_case = flag_argument(ignore_case, "ignore_case");
    pattern_options.word = flag_argument(word, "word");
    // Python's texts are UTF-8 by default: ignore_case and word see its letters, as grep does in
    // a UTF-8 locale.
    pattern_options.utf8 = true;
    std::string error;
    matcher_ = qmshgrep::compile_patterns(pattern_list(patterns), pattern_options, error);
    if (!matcher_) throw py::value_error("patterns: " + error);

    // A plain pointer: matcher_ owns the matcher and must stay until the engine is joined, which
    // the destructor sees to.
    options_.matcher = matcher_.get();
    options_.invert = flag_argument(invert, "invert");
    options_.before = before_;
    options_.after = after_;
    options_.spans = true;
    // Every line is the caller's, binary or not: grep's console rule is not the library's.
    options_.binary_rule = false;

    match_type_ = py::module_::import("quillmarsh._grep").attr("Match");
    // The source is opened after all the checks: a constructor that throws runs no destructor, so
    // a file opened earlier would stay open when a later check failed.
    switch (kind) {
        case SourceKind::Path: {
            const std::string name = source_.cast<std::string>();  // the path, encoded for the system
            // fopen stops at the first null byte and would open another file: "a" for "a\0b".
            if (name.find('\0') != std::string::npos) throw py::value_error("source: embedded null byte in the path");
            file_ = std::fopen(name.c_str(), "rb");
            if (file_ == nullptr) {
                PyErr_SetFromErrnoWithFilenameObject(PyExc_OSError, path_.ptr());
                throw py::error_already_set();
            }
            break;
        }
        case SourceKind::Data:
            // Holds the buffer as long as the Search lives, since the engine reads it without the
            // GIL.
            data_ = std::make_unique<ByteView>(source_, "source");
            break;
        case SourceKind::File:
            // Only the presence of a method is checked here; what it returns is checked at each
            // read in read_file().
            if (!py::hasattr(source_, "readinto") && !py::hasattr(source_, "read"))
                throw py::type_error("source must be a path, a bytes-like object or a binary file object");
            break;
    }
}

Search::~Search() {
    // The engine may still be reading file_, so it is joined before the file is closed.
    close();
    if (file_ != nullptr) std::fclose(file_);
}

void Search::close() {
    batch_.clear();
    taken_ = 0;
    // Set before the join gives up the GIL, so that a next() waiting in another thread finds the
    // search ended when it wakes.
    ended_ = true;
    if (!started_) return;
    {
        std::lock_guard<std::mutex> held(lock_);
        // Set under lock_, so that hand_over() cannot test it, miss the change and then sleep
        // through the notification.
        stopping_ = true;
    }
    changed_.notify_all();
    join_engine();
}

// Under the GIL, so that of two Python threads ending the search only one joins the engine.
void Search::join_engine() {
    std::thread engine = std::move(engine_);
    // The first caller has moved the thread out; a later one finds nothing to join and returns at
    // once.
    if (!engine.joinable()) return;
    // The engine may be waiting for the GIL to read the file object.
    py::gil_scoped_release unlocked;
    engine.join();
}

const char* Search::matcher_path() const {
    return matcher_->path() == qmshgrep::MatcherPath::Literal ? "literal" : "regex";
}

void Search::count_newlines_read(const std::uint8_t* bytes, std::size_t size) {
    // Only in plain input are the bytes read the text itself, so that their line feeds count its
    // lines.
    if (format_ == qmshgrep::Format::Plain) newlines_read_ += qmshgrep::count_newlines(bytes, size);
}

// Called by the engine on its own thread, with the GIL taken for the whole call. Returns the
// number of bytes put into buffer, or -1 after storing the Python exception in read_error_ for
// raise_outcome(); the engine itself learns only that the read failed.
std::ptrdiff_t Search::read_file(std::uint8_t* buffer, std::size_t size) {
    py::gil_scoped_acquire locked;
    try {
        if (py::hasattr(source_, "readinto")) {
            // The view lets readinto() write straight into the engine's buffer without a copy.
            py::object view = py::reinterpret_steal<py::object>(
                PyMemoryView_FromMemory(reinterpret_cast<char*>(buffer), static_cast<Py_ssize_t>(size), PyBUF_WRITE));
            if (!view) throw py::error_already_set();
            py::object got = source_.attr("readinto")(view);
            // Ends the view, so that a file object which kept it cannot write into the buffer
            // after this call.
            view.attr("release")();
            const std::ptrdiff_t count = got.is_none() ? 0 : got.cast<std::ptrdiff_t>();
            if (count < 0 || static_cast<std::size_t>(count) > size)
                throw py::value_error("source.readinto() returned " + py::repr(got).cast<std::string>());
            count_newlines_read(buffer, static_cast<std::size_t>(count));
            return count;
        }
        py::object got = source_.attr("read")(size);
        // A file opened in text mode returns str, which offers no buffer, and gets a TypeError
        // here.
        const ByteView bytes(got, "source.read()");
        // Must come before the copy, which would otherwise run past the end of buffer.
        if (bytes.size() > size) throw py::value_error("source.read() returned more bytes than asked for");
        std::memcpy(buffer, bytes.data(), bytes.size());
        count_newlines_read(buffer, bytes.size());
        return static_cast<std::ptrdiff_t>(bytes.size());
    } catch (py::error_already_set& error) {
        // lock_ is taken while the GIL is held, so no thread may wait for the GIL while it holds
        // lock_.
        std::lock_guard<std::mutex> held(lock_);
        read_error_.emplace(std::move(error));
    } catch (const py::builtin_exception& error) {
        error.set_error();
        std::lock_guard<std::mutex> held(lock_);
        read_error_.emplace();  // takes the Python error just set
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
        std::lock_guard<std::mutex> held(lock_);
        read_error_.emplace();
    }
    return -1;
}

void Search::run() {
    Sink sink(*this);
    qmshgrep::SearchResult result;
    try {
        // The engine decodes on this thread and matches on one of its own: one large text on two
        // cores.
        qmshgrep::Searcher searcher(true);
        // The constructor filled data_, file_ or neither, which selects the input; only the last
        // kind comes back to Python, through read_file().
        if (data_) {
            result = searcher.search(static_cast<const std::uint8_t*>(data_->data()), data_->size(),
                                     format_, options_, sink);
        } else if (file_ != nullptr) {
            qmshgrep::FileInput input(file_);
            result = searcher.search(input, format_, options_, sink);
        } else {
            qmshgrep::FunctionInput input([this](std::uint8_t* buffer, std::size_t size) { return read_file(buffer, size); });
            result = searcher.search(input, format_, options_, sink);
        }
        sink.finish();
    } catch (const std::bad_alloc&) {
        result.outcome = qmshgrep::SearchResult::Outcome::NoMemory;
    } catch (const std::exception& error) {
        // Nothing may leave the thread; next() raises it as RuntimeError.
        std::lock_guard<std::mutex> held(lock_);
        engine_failure_ = error.what();
    }
    std::lock_guard<std::mutex> held(lock_);
    // The result is stored with engine_done_ under one lock, and after sink.finish(): a reader
    // that sees the flag finds the result and every batch in place.
    result_ = result;
    engine_done_ = true;
    changed_.notify_all();
}

py::object Search::next() {
    // Like a generator's, one next() at a time: the others raise rather than take batches apart.
    if (reading_) throw py::value_error("the search is being read by another thread's next()");
    reading_ = true;
    // Clears reading_ on every way out, the exceptions that end the iteration included.
    struct Done {
        bool& reading;
        ~Done() { reading = false; }
    } done{reading_};
    // Passes only when the current batch is used up; otherwise the next match comes without
    // touching lock_.
    while (taken_ == batch_.size()) {
        if (ended_) throw py::stop_iteration();
        if (!started_) {
            started_ = true;
            engine_ = std::thread(&Search::run, this);
        }
        std::vector<FoundMatch> batch;
        bool have_batch = false;
        {
            py::gil_scoped_release unlocked;
            // Declared after the GIL's release and so destroyed before it: lock_ is given up
            // before the GIL is taken back. In the other order this thread and read_file() could
            // wait for each other.
            std::unique_lock<std::mutex> held(lock_);
            changed_.wait(held, [&] { return !batches_.empty() || engine_done_; });
            // The queue is looked at before the end of the engine counts, so batches queued before
            // a failure are delivered first.
            if (!batches_.empty()) {
                batch = std::move(batches_.front());
                batches_.pop_front();
                have_batch = true;
                // Wakes the sink, which may be waiting for room in the queue.
                changed_.notify_all();
            }
        }
        if (ended_) throw py::stop_iteration();  // closed by another thread meanwhile
        if (!have_batch) {
            // Joined before raise_outcome(), which reads the engine's results without lock_. As
            // ended_ is set before the raise, a further next() just stops.
            join_engine();
            ended_ = true;
            raise_outcome();
        }
        batch_ = std::move(batch);
        taken_ = 0;
    }
    const FoundMatch& match = batch_[taken_++];
    py::tuple spans(match.spans.size());
    for (std::size_t i = 0; i < match.spans.size(); ++i) spans[i] = py::make_tuple(match.spans[i].first, match.spans[i].second);
    return match_type_(path_, match.number + first_line_ - 1, match.offset + first_offset_, py::bytes(match.line), spans,
                       lines_tuple(match.before),
                       lines_tuple(match.after));
}

void Search::raise_outcome() {
    using Outcome = qmshgrep::SearchResult::Outcome;
    // The exception from the file object goes first, as it says more than the failed read the
    // engine saw.
    if (read_error_) {
        py::error_already_set error = std::move(*read_error_);
        // Emptied before the throw, so the exception is raised once and not kept with the search.
        read_error_.reset();
        throw error;
    }
    if (engine_failure_) throw std::runtime_error("quillmarsh.grep: " + *engine_failure_);
    switch (result_.outcome) {
        case Outcome::Completed:
        case Outcome::Stopped:
            throw py::stop_iteration();
        case Outcome::Truncated:
            raise_truncated(py::none(), result_.bytes_searched);
        case Outcome::NoMemory:
            throw std::bad_alloc();
        case Outcome::ReadFailed:
            // errno belongs to each thread, so the engine's error number is put into this thread's
            // errno, from which Python builds the OSError.
            errno = result_.error;
            PyErr_SetFromErrnoWithFilenameObject(PyExc_OSError, path_.is_none() ? nullptr : path_.ptr());
            throw py::error_already_set();
    }
    throw py::stop_iteration();
}

}  // namespace quillmarsh_python
