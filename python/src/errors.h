// Library statuses as Python exceptions: quillmarsh.Error, quillmarsh.TruncatedError and
// quillmarsh.EntryRefusedError (defined in
// Python, in quillmarsh/_errors.py), MemoryError and ValueError.
#pragma once

#include <pybind11/pybind11.h>
#include <quillmarsh/qmsh.h>

#include <cstdint>

namespace quillmarsh_python {

namespace py = pybind11;

// Raises the exception of a failed status; `call` names the Python call in the message.
[[noreturn]] void raise_status(qmsh_status status, const char* call);

// Raises quillmarsh.TruncatedError carrying `data`, the complete part of the stream decoded (None
// where only its size is known), and `size`, that part's length.
[[noreturn]] void raise_truncated(py::object data, std::uint64_t size);

// Raises quillmarsh.EntryRefusedError for a stream entered at a piece that a match reaches out
// of, carrying `data`, the bytes the failing call decoded before that match.
[[noreturn]] void raise_entry_refused(py::object data);

}  // namespace quillmarsh_python
