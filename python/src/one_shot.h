// The one-shot calls: a whole buffer compressed or decompressed into one bytes object.
#pragma once

#include <pybind11/pybind11.h>

namespace quillmarsh_python {

namespace py = pybind11;

py::bytes compress(py::handle data, py::handle near_distance, py::handle threads, py::handle independent);
py::bytes decompress(py::handle data, py::handle threads);
py::int_ decompressed_size(py::handle data);

}  // namespace quillmarsh_python
