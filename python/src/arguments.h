// The checks of the module's arguments, with messages that name the argument, and the byte view of
// any object that offers the buffer protocol.
#pragma once

#include <pybind11/pybind11.h>
#include <quillmarsh/qmsh.h>

#include <cstddef>
#include <cstdint>

namespace quillmarsh_python {

namespace py = pybind11;

// A read-only view of a contiguous buffer (bytes, bytearray, memoryview, a NumPy array), held for
// the view's lifetime: a bytearray cannot be resized meanwhile, so the bytes stay put while the
// GIL is released. Destroyed with the GIL held, as every pybind11 object is.
class ByteView {
public:
    ByteView(py::handle object, const char* argument);
    ~ByteView() { PyBuffer_Release(&view_); }
    ByteView(const ByteView&) = delete;
    ByteView& operator=(const ByteView&) = delete;

    const void* data() const { return view_.buf; }
    std::size_t size() const { return static_cast<std::size_t>(view_.len); }

private:
    Py_buffer view_{};
};

// An option that is on or off: True or False (or the integers 0 and 1).
bool flag_argument(py::handle value, const char* argument);
// threads: a whole number from 0 (one per processor) up.
unsigned threads_argument(py::handle value);
// A count of lines, such as grep's before, after and max_count: a whole number from 0 up.
std::uint64_t count_argument(py::handle value, const char* argument);

// The compressor's options from the keywords of compress(), Compressor() and open(), each one
// checked: near_distance a flag, threads as above.
qmsh_compress_options compress_options(py::handle near_distance, py::handle threads);

}  // namespace quillmarsh_python
