/*
 * Feeds a stream to the library call by call and returns what each call produced as a bytes
 * object. The library hands output to a write callback during the call: the compressor's is
 * appended to a string, the decompressor's is mostly kept as pointers into the decoder's history
 * and copied once into the result. Arguments are read while the GIL is held, then the library runs
 * without it under the object's mutex. Flushing finishes the stream and normally frees the handle,
 * and a null handle is what marks an object as finished.
 */
#include "streaming.h"

#include <algorithm>
#include <new>

#include "arguments.h"
#include "errors.h"

namespace quillmarsh_python {

namespace {

// Runs `call` with the GIL released and the object's handle to itself.
template <class Call>
auto exclusively(std::mutex& in_use, Call call) {
    // The GIL must go before the mutex is waited for: Decompressor::decompress and flush take the
    // GIL back while holding the mutex, so a thread waiting here with the GIL would deadlock with
    // them. On return the mutex is released first, then the GIL is taken again. `call` must
    // therefore touch no Python object.
    py::gil_scoped_release unlocked;
    std::lock_guard<std::mutex> held(in_use);
    return call();
}

[[noreturn]] void raise_finished(const char* call) {
    throw py::value_error(std::string(call) + ": the stream is already finished (flushed, or failed before)");
}

}  // namespace

// No exception may pass through the library's frames, so a failed append becomes a flag and a
// nonzero return. The callers look at the flag when the status is QMSH_ERROR_WRITE_FAILED, to tell
// lack of memory from other failures.
int Collected::write(void* context, const void* bytes, size_t size) {
    auto* collected = static_cast<Collected*>(context);
    try {
        collected->bytes.append(static_cast<const char*>(bytes), size);
        return 0;
    } catch (const std::bad_alloc&) {
        collected->out_of_memory = true;
        return 1;
    }
}

// The library is given the address of collected_ as its callback context, so the object must stay
// where it is while the handle lives.
Compressor::Compressor(py::handle near_distance, py::handle threads, py::handle independent) {
    const qmsh_compress_options options = compress_options(near_distance, threads, independent);
    qmsh_compressor* handle = nullptr;
    const qmsh_status status = exclusively(
        in_use_, [&] { return qmsh_compressor_create(&options, &Collected::write, &collected_, &handle); });
    if (status != QMSH_OK) raise_status(status, "Compressor");
    handle_.reset(handle);
    threads_ = qmsh_compressor_threads(handle);
}

py::bytes Compressor::compress(py::handle data) {
    const ByteView input(data, "data");
    std::string output;
    const qmsh_status status = exclusively(in_use_, [&] {
        if (!handle_) return QMSH_ERROR_BAD_STATE;
        const qmsh_status written = qmsh_compressor_write(handle_.get(), input.data(), input.size());
        // Swapped while the mutex is held, so another thread's output cannot mix with this call's.
        // It also leaves collected_ empty for the next call, even when the write failed.
        output.swap(collected_.bytes);
        return written;
    });
    if (status == QMSH_ERROR_BAD_STATE) raise_finished("Compressor.compress");
    if (status == QMSH_ERROR_WRITE_FAILED && collected_.out_of_memory) throw std::bad_alloc();
    if (status != QMSH_OK) raise_status(status, "Compressor.compress");
    return py::bytes(output.data(), output.size());
}

py::bytes Compressor::flush() {
    std::string output;
    const qmsh_status status = exclusively(in_use_, [&] {
        if (!handle_) return QMSH_ERROR_BAD_STATE;
        const qmsh_status finished = qmsh_compressor_finish(handle_.get());
        // Read after finishing, so that the counters cover the whole stream, and before the reset
        // below, after which there is no handle to ask.
        qmsh_compressor_counters(handle_.get(), &final_counters_);
        // The match table and the block buffer are given back at once, not when the object goes.
        handle_.reset();
        output.swap(collected_.bytes);
        return finished;
    });
    if (status == QMSH_ERROR_BAD_STATE) raise_finished("Compressor.flush");
    if (status == QMSH_ERROR_WRITE_FAILED && collected_.out_of_memory) throw std::bad_alloc();
    if (status != QMSH_OK) raise_status(status, "Compressor.flush");
    return py::bytes(output.data(), output.size());
}

qmsh_compress_counters Compressor::counters() {
    return exclusively(in_use_, [&] {
        qmsh_compress_counters counters = final_counters_;
        if (handle_) qmsh_compressor_counters(handle_.get(), &counters);
        return counters;
    });
}

// A failed compress leaves the handle in place, so this turns true only with flush.
bool Compressor::finished() {
    return exclusively(in_use_, [&] { return !handle_; });
}

int KeptPieces::write(void* context, const void* bytes, size_t size) {
    auto* pieces = static_cast<KeptPieces*>(context);
    try {
        // With all N slots full, piece N+1 moves kept[0] to the end of `older`, shifts the rest
        // down one and lands in slot N-1. `older` followed by the kept pieces is thus always the
        // output in order. The append comes first because it alone can throw, and the slots are
        // then still untouched.
        if (pieces->count == QMSH_DECOMPRESSOR_PIECES_KEPT) {
            // The oldest kept piece is about to be reused by the decoder.
            pieces->older.append(pieces->kept[0].bytes, pieces->kept[0].size);
            std::move(pieces->kept + 1, pieces->kept + pieces->count, pieces->kept);
            --pieces->count;
        }
        pieces->kept[pieces->count++] = Piece{static_cast<const char*>(bytes), size};
        return 0;
    } catch (const std::bad_alloc&) {
        pieces->out_of_memory = true;
        return 1;
    }
}

py::bytes KeptPieces::take() {
    std::size_t size = older.size();
    for (std::size_t piece = 0; piece < count; ++piece) size += kept[piece].size;
    // A null source leaves the new object's bytes uninitialised, so the copies below must fill
    // exactly `size` of them. If the allocation fails, the pieces are still in place.
    PyObject* result = PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(size));
    if (result == nullptr) throw py::error_already_set();
    char* at = std::copy(older.begin(), older.end(), PyBytes_AS_STRING(result));
    for (std::size_t piece = 0; piece < count; ++piece) at = std::copy_n(kept[piece].bytes, kept[piece].size, at);
    older.clear();  // keeps its capacity for the next call
    count = 0;
    return py::reinterpret_steal<py::bytes>(result);
}

Decompressor::Decompressor(py::handle entered) {
    const bool enter = flag_argument(entered, "entered");
    qmsh_decompressor* handle = nullptr;
    const qmsh_status status = exclusively(in_use_, [&] {
        const qmsh_status created = qmsh_decompressor_create(&KeptPieces::write, &pieces_, &handle);
        return created == QMSH_OK && enter ? qmsh_decompressor_enter(handle) : created;
    });
    // Stored before the status is checked: entering can fail after the handle was created, and the
    // handle must then still be freed.
    handle_.reset(handle);
    if (status != QMSH_OK) raise_status(status, "Decompressor");
}

// A call's output is taken with the GIL back but the handle still held, before another call can
// hand over more pieces; nobody waits for the handle while holding the GIL, so this cannot
// deadlock.
py::bytes Decompressor::decompress(py::handle data) {
    const ByteView input(data, "data");
    py::gil_scoped_release unlocked;
    std::lock_guard<std::mutex> held(in_use_);
    const qmsh_status status =
        handle_ ? qmsh_decompressor_write(handle_.get(), input.data(), input.size()) : QMSH_ERROR_BAD_STATE;
    // Declared last, so it is undone first: the GIL is let go, then the mutex, and only then does
    // `unlocked` take the GIL back for the caller.
    py::gil_scoped_acquire locked;
    if (status == QMSH_ERROR_BAD_STATE) raise_finished("Decompressor.decompress");
    if (status == QMSH_ERROR_WRITE_FAILED && pieces_.out_of_memory) throw std::bad_alloc();
    if (status == QMSH_ERROR_REACHES_BEFORE_ENTRY) raise_entry_refused(pieces_.take());
    if (status != QMSH_OK) raise_status(status, "Decompressor.decompress");
    return pieces_.take();
}

py::bytes Decompressor::flush() {
    py::gil_scoped_release unlocked;
    std::lock_guard<std::mutex> held(in_use_);
    const qmsh_status status = handle_ ? qmsh_decompressor_finish(handle_.get()) : QMSH_ERROR_BAD_STATE;
    // Saved whatever the status, since a truncated stream also loses its handle below and can
    // still be asked for both values.
    if (handle_) {
        final_inside_token_ = qmsh_decompressor_inside_token(handle_.get()) != 0;
        final_output_size_ = qmsh_decompressor_output_size(handle_.get());
    }
    py::gil_scoped_acquire locked;
    if (status == QMSH_ERROR_BAD_STATE) raise_finished("Decompressor.flush");
    if (status == QMSH_ERROR_WRITE_FAILED && pieces_.out_of_memory) throw std::bad_alloc();
    // The last pieces live in the history until the handle goes, which gives back its memory.
    py::bytes rest = pieces_.take();
    handle_.reset();
    if (status == QMSH_ERROR_TRUNCATED_INPUT) raise_truncated(rest, static_cast<std::size_t>(py::len(rest)));
    if (status != QMSH_OK) raise_status(status, "Decompressor.flush");
    return rest;
}

bool Decompressor::inside_token() {
    return exclusively(in_use_, [&] {
        return handle_ ? qmsh_decompressor_inside_token(handle_.get()) != 0 : final_inside_token_;
    });
}

std::uint64_t Decompressor::output_size() {
    return exclusively(in_use_,
                       [&] { return handle_ ? qmsh_decompressor_output_size(handle_.get()) : final_output_size_; });
}

bool Decompressor::finished() {
    return exclusively(in_use_, [&] { return !handle_; });
}

}  // namespace quillmarsh_python
