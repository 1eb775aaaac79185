#include "one_shot.h"

#include <quillmarsh/qmsh.h>

#include <cstdint>
#include <new>

#include "arguments.h"
#include "errors.h"

namespace quillmarsh_python {

namespace {

// A bytes object of `size` bytes, to be filled before anyone else sees it.
py::object unfilled_bytes(std::uint64_t size) {
    if (size > static_cast<std::uint64_t>(PY_SSIZE_T_MAX)) throw std::bad_alloc();
    PyObject* bytes = PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(size));
    if (bytes == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(bytes);
}

char* bytes_data(const py::object& bytes) { return PyBytes_AS_STRING(bytes.ptr()); }

// Shrinks a bytes object that no one else holds yet to its first `size` bytes; the allocator
// shrinks a large one in place.
py::bytes shrunk(py::object bytes, std::size_t size) {
    PyObject* raw = bytes.release().ptr();
    if (_PyBytes_Resize(&raw, static_cast<Py_ssize_t>(size)) != 0) throw py::error_already_set();
    return py::reinterpret_steal<py::bytes>(raw);
}

}  // namespace

py::bytes compress(py::handle data, py::handle near_distance, py::handle threads) {
    qmsh_compress_options options;
    qmsh_compress_options_init(&options);
    options.near_distance = near_distance_argument(near_distance);
    options.threads = threads_argument(threads);
    const ByteView input(data, "data");
    const std::size_t bound = qmsh_compress_bound(input.size());
    if (bound == 0) throw std::bad_alloc();
    py::object output = unfilled_bytes(bound);
    std::size_t produced = 0;
    qmsh_status status;
    {
        py::gil_scoped_release unlocked;
        status = qmsh_compress(input.data(), input.size(), bytes_data(output), bound, &produced, &options);
    }
    if (status != QMSH_OK) raise_status(status, "compress");
    return shrunk(std::move(output), produced);
}

py::bytes decompress(py::handle data) {
    const ByteView input(data, "data");
    std::uint64_t size = 0;
    {
        py::gil_scoped_release unlocked;
        qmsh_decompressed_size(input.data(), input.size(), &size);
    }
    py::object output = unfilled_bytes(size);
    std::size_t produced = 0;
    qmsh_status status;
    {
        py::gil_scoped_release unlocked;
        status = qmsh_decompress(input.data(), input.size(), bytes_data(output), static_cast<std::size_t>(size),
                                 &produced);
    }
    if (status == QMSH_ERROR_TRUNCATED_INPUT) raise_truncated(shrunk(std::move(output), produced), produced);
    if (status != QMSH_OK) raise_status(status, "decompress");
    return shrunk(std::move(output), produced);
}

py::int_ decompressed_size(py::handle data) {
    const ByteView input(data, "data");
    std::uint64_t size = 0;
    qmsh_status status;
    {
        py::gil_scoped_release unlocked;
        status = qmsh_decompressed_size(input.data(), input.size(), &size);
    }
    if (status == QMSH_ERROR_TRUNCATED_INPUT) raise_truncated(py::none(), size);
    if (status != QMSH_OK) raise_status(status, "decompressed_size");
    return py::int_(size);
}

}  // namespace quillmarsh_python
