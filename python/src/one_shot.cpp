#include "one_shot.h"

#include <quillmarsh/qmsh.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

#include "arguments.h"
#include "errors.h"
#include "prefault.h"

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

// Resizes a bytes object that no one else holds yet, keeping its first bytes; the allocator
// resizes a large one in place, or moves its pages without copying them.
py::bytes resized(py::object bytes, std::size_t size) {
    PyObject* raw = bytes.release().ptr();
    if (_PyBytes_Resize(&raw, static_cast<Py_ssize_t>(size)) != 0) throw py::error_already_set();
    return py::reinterpret_steal<py::bytes>(raw);
}

struct FreeLinear {
    void operator()(qmsh_linear_decompressor* handle) const { qmsh_linear_decompressor_free(handle); }
};

constexpr std::size_t kSlice = std::size_t{1} << 20;

}  // namespace

py::bytes compress(py::handle data, py::handle near_distance, py::handle threads, py::handle independent) {
    const qmsh_compress_options options = compress_options(near_distance, threads, independent);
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
    return resized(std::move(output), produced);
}

namespace {

// The stream's size from its headers, then its pieces side by side straight into the result.
py::bytes decompress_on_threads(const ByteView& input, unsigned threads) {
    qmsh_decompress_options options;
    qmsh_decompress_options_init(&options);
    options.threads = threads;
    std::uint64_t size = 0;
    qmsh_status status;
    {
        py::gil_scoped_release unlocked;
        status = qmsh_decompressed_size(input.data(), input.size(), &size);
    }
    if (status != QMSH_OK && status != QMSH_ERROR_TRUNCATED_INPUT) raise_status(status, "decompress");
    if (size > SIZE_MAX) throw std::bad_alloc();
    py::object output = unfilled_bytes(size);
    std::size_t produced = 0;
    {
        py::gil_scoped_release unlocked;
        status = qmsh_decompress_parallel(input.data(), input.size(), bytes_data(output), static_cast<std::size_t>(size),
                                          &produced, &options);
    }
    py::bytes result = py::reinterpret_steal<py::bytes>(output.release());
    if (status == QMSH_ERROR_TRUNCATED_INPUT) raise_truncated(result, produced);
    if (status != QMSH_OK) raise_status(status, "decompress");
    return result;
}

}  // namespace

py::bytes decompress(py::handle data, py::handle threads) {
    const unsigned thread_count = threads_argument(threads);
    const ByteView input(data, "data");
    if (thread_count != 1) return decompress_on_threads(input, thread_count);
    qmsh_linear_decompressor* handle = nullptr;
    if (qmsh_linear_decompressor_create(&handle) != QMSH_OK) throw std::bad_alloc();
    const std::unique_ptr<qmsh_linear_decompressor, FreeLinear> decompressor(handle);
    // Decoded in one pass into the result, with no scan for its size first: it starts at a
    // text's usual ratio and, in the rare stream that outgrows it, grows in place.
    const std::uint64_t most = std::uint64_t{QMSH_OUTPUT_PER_INPUT_BYTE} * input.size();
    std::uint64_t capacity = std::min(most, std::uint64_t{4} * input.size() + 4096);
    py::object output = unfilled_bytes(capacity);
    const auto* at = static_cast<const std::uint8_t*>(input.data());
    std::size_t left = input.size();
    std::size_t produced = 0;
    auto prefaulter = std::make_unique<Prefaulter>(bytes_data(output), static_cast<std::size_t>(capacity));
    for (;;) {
        // The stream in slices, so that the prefaulter learns how far the output has come.
        std::size_t consumed = 0;
        qmsh_status status;
        {
            py::gil_scoped_release unlocked;
            status = qmsh_linear_decompressor_write(handle, at, std::min(left, kSlice), &consumed, bytes_data(output),
                                                    static_cast<std::size_t>(capacity), &produced);
        }
        at += consumed;
        left -= consumed;
        prefaulter->reached(produced);
        if (status == QMSH_OK && left == 0) break;
        if (status == QMSH_OK) continue;
        if (status != QMSH_ERROR_OUTPUT_TOO_SMALL || capacity >= most) raise_status(status, "decompress");
        prefaulter->stop();  // the buffer may move
        capacity = std::min(most, 2 * capacity);
        output = resized(std::move(output), static_cast<std::size_t>(capacity));
    }
    prefaulter.reset();
    py::bytes result = resized(std::move(output), produced);
    if (qmsh_linear_decompressor_inside_token(handle)) raise_truncated(result, produced);
    return result;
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
