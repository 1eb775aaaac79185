// The places where a stream can be entered: the library's piece map of a stream in memory.
#pragma once

#include <pybind11/pybind11.h>

namespace quillmarsh_python {

namespace py = pybind11;

// A list of (input_begin, input_end, output_begin, output_end) tuples, one per piece, in order.
py::list map_pieces(py::handle data, py::handle threads);

}  // namespace quillmarsh_python
