/*
 * Maps library statuses and stream failures to Python exceptions, taking the module's own classes
 * from quillmarsh._errors at the time of the raise. All of it needs the GIL, and no function here
 * returns to its caller.
 */
#include "errors.h"

#include <string>

namespace quillmarsh_python {

namespace {

// Sets a ready-made instance as the current Python error; error_already_set then picks that error
// up and carries it through the C++ frames to pybind11.
[[noreturn]] void raise_instance(py::handle type, py::object instance) {
    PyErr_SetObject(type.ptr(), instance.ptr());
    throw py::error_already_set();
}

py::object errors_module() { return py::module_::import("quillmarsh._errors"); }

}  // namespace

void raise_status(qmsh_status status, const char* call) {
    const std::string where(call);
    switch (status) {
        case QMSH_ERROR_OUT_OF_MEMORY:
            throw std::bad_alloc();  // pybind11 raises MemoryError
        case QMSH_ERROR_BAD_STATE:
            throw py::value_error(where + ": the stream is already finished (flushed, or failed before)");
        default: {
            py::object error = errors_module().attr("Error");
            raise_instance(error, error(where + ": " + qmsh_status_name(status)));
        }
    }
}

void raise_truncated(py::object data, std::uint64_t size) {
    py::object error = errors_module().attr("TruncatedError");
    // The instance is built with three arguments, so the class receives the data and the size
    // beside the message.
    raise_instance(error, error("the QMSH stream ends inside a token; its complete part is " + std::to_string(size) +
                                    " bytes",
                                data, size));
}

void raise_entry_refused(py::object data) {
    py::object error = errors_module().attr("EntryRefusedError");
    raise_instance(error, error("a match of the QMSH stream reaches before the piece it was entered at", data));
}

}  // namespace quillmarsh_python
