// quillmarsh._quillmarsh: the C library's one-shot and streaming calls for Python. The package
// quillmarsh (quillmarsh/__init__.py) re-exports them with the file object and the errors.
#include <pybind11/pybind11.h>
#include <quillmarsh/qmsh.h>

#include "arguments.h"
#include "grep.h"
#include "one_shot.h"
#include "pieces.h"
#include "streaming.h"

namespace py = pybind11;
using namespace py::literals;
using quillmarsh_python::Compressor;
using quillmarsh_python::Decompressor;
using quillmarsh_python::Search;

// Runs once, when Python imports the extension; the name given here must match the extension's
// file name, because the import looks for an init function built from it. An exception that leaves
// this body makes the import fail.
PYBIND11_MODULE(_quillmarsh, module) {
    module.doc() = "The QMSH codec of libquillmarsh; use the package quillmarsh, which re-exports it.";
    // The arguments are checked by the module itself, so the signatures are written out in the
    // docstrings with their Python types rather than derived from the C++ parameters.
    py::options options;
    // The setting is read as each function is defined, so it has to come before the first def. It
    // lasts as long as the local `options` object, whose destructor puts the previous setting back
    // at the end of this body.
    options.disable_function_signatures();

    // The names are tied to the C++ parameters by position alone. Nearly all of them are plain
    // py::handle, so swapping two names would still compile and would pass the values crosswise.
    // The options are checked before `data` is looked at, so a call with both wrong reports the
    // option. The result is allocated at the library's upper bound and cut down to the bytes
    // produced.
    module.def("compress", &quillmarsh_python::compress, "data"_a, py::kw_only(), "near_distance"_a = false,
               "threads"_a = 0, "independent"_a = py::none(),
               R"(compress(data, *, near_distance=False, threads=0, independent=None) -> bytes

Compress a bytes-like object into a QMSH stream.

The bytes are those that the program's mode c writes (mode C with near_distance=True), for any
thread count: threads=0 runs one thread per processor the process may use. The GIL is released
while the library works. The call holds the compressor's 1 GiB match table (filled lazily by the
system) and its 32 MiB block buffer for its duration.

independent=SIZE compresses each SIZE bytes of data (a multiple of 16 MiB; True: 64 MiB) on its
own: the stream is, byte for byte, the concatenation of the pieces' own streams, which
decompress(threads=0) decodes side by side.)");
    // Calls the same check as compress(), so the two cannot come to accept different options.
    // There is no kw_only here: the three options may also be given by position, in this order.
    module.def(
        "check_compress_options",
        [](py::handle near_distance, py::handle threads, py::handle independent) {
            // The options it returns are dropped; what counts is whether the call throws, which
            // pybind11 passes on as the Python exception. No input is read and no output buffer is
            // made.
            quillmarsh_python::compress_options(near_distance, threads, independent);
        },
        "near_distance"_a = false, "threads"_a = 0, "independent"_a = py::none(),
        R"(check_compress_options(near_distance=False, threads=0, independent=None) -> None

Raises the error that compress() and Compressor() raise for these options, if any: for a file
opened to be read, whose options are not used.)");
    // The thread count selects the route. With 1, the stream is decoded in a single pass into a
    // buffer that starts at four times the input plus 4096 bytes, or at the library's maximum
    // expansion if that is less, and doubles when it fills: 1,000,000 bytes of input start at
    // 4,004,096 and grow to 8,008,192. Any other value, 0 included, scans for the size first and
    // then decodes into a buffer of exactly that size.
    module.def("decompress", &quillmarsh_python::decompress, "data"_a, py::kw_only(), "threads"_a = 1,
               R"(decompress(data, *, threads=1) -> bytes

Decompress a whole QMSH stream (a bytes-like object) into bytes.

The stream's size is found by a scan of its token headers, and the bytes are decoded straight into
the result. A stream that ends inside a token raises TruncatedError, whose data holds its complete
part. The GIL is released while the library works.

threads=N (0: one per processor) decodes the stream's pieces side by side: a stream written with
independent pieces decodes on all N threads, any other in about the time of one; the bytes are
the same.)");
    // Allocates no output, so it costs a scan and no memory for the text. The truncated status is
    // tested ahead of the general failure, since only that branch carries the size found so far to
    // the exception.
    module.def("decompressed_size", &quillmarsh_python::decompressed_size, "data"_a,
               R"(decompressed_size(data) -> int

The number of bytes a QMSH stream decompresses to, from a scan of its token headers.

A stream that ends inside a token raises TruncatedError, whose size is that of its complete part
(and whose data is None).)");

    // The default here is 0, one thread per processor, as in compress(), whereas decompress()
    // defaults to 1. If 40 MiB of output has a token starting at 16 MiB but none exactly at 32
    // MiB, the list has two entries, with output_begin at 0 and at 16 MiB.
    module.def("map_pieces", &quillmarsh_python::map_pieces, "data"_a, py::kw_only(), "threads"_a = 0,
               R"(map_pieces(data, *, threads=0) -> list

The places where a QMSH stream (a bytes-like object) can be entered, as a list of
(input_begin, input_end, output_begin, output_end) tuples, one per piece, in order.

A piece starts at each multiple of 16 MiB of output where a token starts, and at 0; input_begin is
the offset of its first token in the stream, output_begin where its bytes start in the output. A
scan of the token headers finds them, on `threads` threads (0: one per processor), with the GIL
released. Decompressor(entered=True) decodes the stream from a piece's input_begin: each piece of
a stream written with independent pieces decodes so, while a piece that a match reaches out of
raises EntryRefusedError. A stream that ends inside a token is mapped all the same.)");

    // Binds the library's own C struct, with no wrapper class between. No constructor is bound, so
    // calling Counters() from Python raises TypeError, and the fields can be read but not
    // assigned.
    py::class_<qmsh_compress_counters>(module, "Counters",
                                       "The counters of a compression, as the program's report prints them.")
        .def_readonly("input_size", &qmsh_compress_counters::input_size, "Bytes compressed.")
        .def_readonly("output_size", &qmsh_compress_counters::output_size, "Bytes of QMSH written.")
        .def_readonly("distance1", &qmsh_compress_counters::distance1, "Short matches (distance below 2,048).")
        .def_readonly("distance2", &qmsh_compress_counters::distance2, "Matches with a two-byte distance.")
        .def_readonly("distance3", &qmsh_compress_counters::distance3, "Matches with a three-byte distance.")
        .def_readonly("cut_offs", &qmsh_compress_counters::cut_offs,
                      "Bucket scans ended by a match of 48 bytes or more.")
        .def_property_readonly(
            "hash_breaks",
            [](const qmsh_compress_counters& counters) {
                // The field is a C array, which def_readonly cannot turn into a Python value, so a
                // getter builds a new tuple on each access. Index 0 is the order-11 hash and index
                // 1 the order-4 one.
                return py::make_tuple(counters.hash_breaks[0], counters.hash_breaks[1]);
            },
            "Searches ended in the order-11 and in the order-4 hash, as a pair.")
        .def("__repr__", [](const qmsh_compress_counters& counters) {
            // Python's own str.format fills the braces in order. A field added to the text needs
            // its argument at the same place below: one argument too few raises IndexError when
            // repr() runs, while one too many is silently ignored.
            return py::str("Counters(input_size={}, output_size={}, distance1={}, distance2={}, distance3={}, "
                           "cut_offs={}, hash_breaks=({}, {}))")
                .format(counters.input_size, counters.output_size, counters.distance1, counters.distance2,
                        counters.distance3, counters.cut_offs, counters.hash_breaks[0], counters.hash_breaks[1]);
        });

    // The options have the names and defaults of compress() but may also be given by position. The
    // caller has to keep the returned pieces in order, with that of flush() last: for 40 MiB of
    // input, the compress() calls return the bytes of two full blocks and flush() those of the
    // remaining 8 MiB.
    py::class_<Compressor>(module, "Compressor",
                           R"(A streaming compressor: the input in pieces of any size, one QMSH stream out.

compress() returns the stream's bytes of every 16 MiB block that its input completes (often
nothing), flush() the rest, once; their concatenation equals compress() of the whole input. The
object holds the library's compressor: its 1 GiB match table, which the system fills lazily, and
its 32 MiB block buffer, given back at flush(). One call runs at a time; a call from a second
Python thread waits for the first, with the GIL released.)")
        .def(py::init<py::handle, py::handle, py::handle>(), "near_distance"_a = false, "threads"_a = 0,
             "independent"_a = py::none(),
             "__init__(self, near_distance=False, threads=0, independent=None)\n\nA compressor in mode c (mode C with near_distance=True) on `threads` threads (0: one per processor); `independent` as in compress().")
        .def("compress", &Compressor::compress, "data"_a,
             "compress(self, data) -> bytes\n\nHand over the next piece of input (a bytes-like object); returns the stream's bytes completed by it.")
        .def("flush", &Compressor::flush, "flush(self) -> bytes\n\nEnd the stream: returns its last bytes. The compressor is finished after.")
        .def_property_readonly("counters", &Compressor::counters,
                               "The compression's counters so far (a Counters); complete after flush().")
        .def_property_readonly("threads", &Compressor::threads,
                               "The threads the compressor runs on: those asked for, or fewer if the system "
                               "could not start them all.")
        .def_property_readonly("finished", &Compressor::finished, "True once flush() has been called.");

    // `entered` can only be given by keyword, so Decompressor(True) raises TypeError. Reading
    // inside_token before flush() tells whether flush() would raise TruncatedError.
    py::class_<Decompressor>(module, "Decompressor",
                             R"(A streaming decompressor: a QMSH stream in pieces split anywhere, even inside a token.

decompress() returns the bytes decoded so far that the library has handed on (it hands them on in
pieces of up to 1 MiB, so a small piece of input may give nothing yet), flush() the rest; flush()
raises TruncatedError, carrying that rest, when the stream ended inside a token. The object holds
the decoder's 16 MiB history, given back at flush(). One call runs at a time; a call from a second
Python thread waits for the first, with the GIL released.)")
        .def(py::init<py::handle>(), py::kw_only(), "entered"_a = false,
             "__init__(self, *, entered=False)\n\nA decompressor at the start of a stream; entered=True: at the start of one of its pieces (see map_pieces()), where a match that reaches before the piece raises EntryRefusedError from decompress() instead of reading zero bytes.")
        .def("decompress", &Decompressor::decompress, "data"_a,
             "decompress(self, data) -> bytes\n\nHand over the next piece of the stream (a bytes-like object); returns the bytes decoded.")
        .def("flush", &Decompressor::flush,
             "flush(self) -> bytes\n\nEnd the stream: returns the bytes not yet returned. Raises TruncatedError, whose data holds "
             "them, when the stream ended inside a token. The decompressor is finished after.")
        .def_property_readonly("inside_token", &Decompressor::inside_token,
                               "True when the stream handed over so far ends inside a token.")
        .def_property_readonly("output_size", &Decompressor::output_size, "Bytes decoded so far.")
        .def_property_readonly("finished", &Decompressor::finished, "True once flush() has been called.");

    // `__iter__` returns the object itself, so a Search is read through once: a second loop over
    // it goes on where the first stopped. The class is absent from the renaming loop at the end
    // and keeps this module's name.
    py::class_<Search>(module, "Search",
                       R"(The iterator of quillmarsh.grep(), which makes it: the matches of one search, in text order.

close() ends the search early; so does dropping the iterator.)")
        .def(py::init([](py::object source, const std::string& kind, py::object path, py::handle patterns,
                         py::handle fixed_strings, py::handle ignore_case, py::handle word, py::handle invert,
                         py::handle before, py::handle after, py::handle max_count, py::handle plain,
                         py::handle first_line, py::handle first_offset) {
                 // The enum is not bound for Python, so the kind arrives as a string and is
                 // translated here. Only the exact words "path" and "data" are compared; whatever
                 // else is given selects the file object.
                 const Search::SourceKind source_kind = kind == "path"   ? Search::SourceKind::Path
                                                        : kind == "data" ? Search::SourceKind::Data
                                                                         : Search::SourceKind::File;
                 // `source` and `path` are owned references and are moved in, because the search
                 // outlives this call. The other arguments are borrowed handles, valid only while
                 // the call runs, so the constructor has to take what it needs from them before it
                 // returns. If it throws, no Python object comes into being.
                 return std::make_unique<Search>(std::move(source), source_kind, std::move(path), patterns,
                                                 fixed_strings, ignore_case, word, invert, before, after, max_count,
                                                 plain, first_line, first_offset);
             }),
             "source"_a, "kind"_a, "path"_a, "patterns"_a, "fixed_strings"_a, "ignore_case"_a, "word"_a, "invert"_a,
             "before"_a, "after"_a, "max_count"_a, py::kw_only(), "plain"_a = false, "first_line"_a = 1,
             "first_offset"_a = 0)
        .def("__iter__", [](py::object self) { return self; })
        .def("__next__", &Search::next)
        .def("close", &Search::close, "close(self) -> None\n\nEnds the search; the iterator yields nothing more.")
        .def_property_readonly("matcher_path", &Search::matcher_path,
                               "The path the patterns take: \"literal\" or \"regex\".")
        .def_property_readonly("newlines_read", &Search::newlines_read,
                               "The line feeds in the text read so far from a plain file object.");

    // The package re-exports the classes: help() and repr() name them where users find them.
    for (const char* name : {"Counters", "Compressor", "Decompressor"}) module.attr(name).attr("__module__") = "quillmarsh";

    // Both values are asked of the library once, at import, and stored as ordinary module
    // attributes; reading them later makes no call into the library.
    module.attr("library_version") = qmsh_version_string();
    module.attr("library_version_number") = qmsh_version_number();
}
