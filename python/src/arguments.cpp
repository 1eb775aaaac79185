/*
 * Turns Python arguments into C++ values, or raises an exception that names the argument:
 * TypeError for a wrong kind of object, ValueError for a value out of range. Counts go through
 * whole_number, which leaves the range message to its caller by returning nullopt.
 */
#include "arguments.h"

#include <climits>
#include <optional>
#include <string>

namespace quillmarsh_python {

namespace {

std::string type_name(py::handle value) { return Py_TYPE(value.ptr())->tp_name; }

// A whole number (an int, or any object that is an index, but not a bool); nullopt when it lies
// outside [0, most].
std::optional<std::uint64_t> whole_number(py::handle value, const char* argument, std::uint64_t most) {
    // A bool is an int to Python, so it has to be refused by name before the index test.
    if (PyBool_Check(value.ptr()) || !PyIndex_Check(value.ptr()))
        throw py::type_error(std::string(argument) + " must be an int, not '" + type_name(value) + "'");
    // PyNumber_Index returns a new reference, which number takes over; null means that the
    // object's own __index__ raised, and that error is passed on.
    py::int_ number = py::reinterpret_steal<py::int_>(PyNumber_Index(value.ptr()));
    if (!number) throw py::error_already_set();
    int overflow = 0;
    const long long count = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
    // A value such as 2**70 sets overflow without a Python error. The sign is tested before the
    // cast, which would turn -1 into a huge count.
    if (overflow != 0 || count < 0 || static_cast<unsigned long long>(count) > most) return std::nullopt;
    return static_cast<std::uint64_t>(count);
}

}  // namespace

ByteView::ByteView(py::handle object, const char* argument) {
    if (PyObject_GetBuffer(object.ptr(), &view_, PyBUF_SIMPLE) != 0) {
        // A non-contiguous array offers the protocol but not as one run of bytes.
        const bool offers_buffer = PyObject_CheckBuffer(object.ptr()) != 0;
        // Drops the error PyObject_GetBuffer set, so that the TypeError below takes its place. As
        // the constructor throws, the destructor does not run, and no buffer is held to release.
        PyErr_Clear();
        throw py::type_error(std::string(argument) +
                             (offers_buffer ? " must be a contiguous buffer; this '" + type_name(object) +
                                                  "' is not (copy it with bytes() or numpy.ascontiguousarray())"
                                            : " must be a bytes-like object (bytes, bytearray, memoryview, an array), not '" +
                                                  type_name(object) + "'"));
    }
}

bool flag_argument(py::handle value, const char* argument) {
    if (PyBool_Check(value.ptr())) return value.ptr() == Py_True;
    if (PyLong_Check(value.ptr())) {
        const long number = PyLong_AsLong(value.ptr());
        if (number == 0 || number == 1) return number == 1;
        // An int too big for long comes back as -1 with OverflowError set; it must be cleared
        // before repr runs Python code.
        PyErr_Clear();
        throw py::value_error(std::string(argument) + " must be True or False, not " + py::repr(value).cast<std::string>());
    }
    throw py::type_error(std::string(argument) + " must be a bool, not '" + type_name(value) + "'");
}

unsigned threads_argument(py::handle value) {
    const auto count = whole_number(value, "threads", UINT_MAX);
    if (!count)
        throw py::value_error("threads must be 0 (one per processor) or a positive number of threads, not " +
                              py::repr(value).cast<std::string>());
    // Nothing is cut off: whole_number let through no more than UINT_MAX.
    return static_cast<unsigned>(*count);
}

std::uint64_t count_argument(py::handle value, const char* argument) {
    const auto count = whole_number(value, argument, LLONG_MAX);
    if (!count)
        throw py::value_error(std::string(argument) + " must be 0 or more, not " + py::repr(value).cast<std::string>());
    return *count;
}

qmsh_compress_options compress_options(py::handle near_distance, py::handle threads) {
    qmsh_compress_options options;
    // Comes first, so that the options not set below hold the library's defaults.
    qmsh_compress_options_init(&options);
    options.near_distance = flag_argument(near_distance, "near_distance");
    options.threads = threads_argument(threads);
    return options;
}

}  // namespace quillmarsh_python
