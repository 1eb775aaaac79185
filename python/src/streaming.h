// The streaming objects: a compressor that takes its input in pieces and a decompressor that takes
// a stream split anywhere. Each holds one library handle, used by one thread at a time: a call
// waits, with the GIL released, for another thread's call on the same object to end.
#pragma once

#include <pybind11/pybind11.h>
#include <quillmarsh/qmsh.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace quillmarsh_python {

namespace py = pybind11;

// The bytes a handle's write function has been given since the last call, kept in the handle's
// context; a failure to grow the store fails the stream and is raised as MemoryError.
struct Collected {
    std::string bytes;
    bool out_of_memory = false;

    static int write(void* context, const void* bytes, size_t size);
};

class Compressor {
public:
    Compressor(py::handle near_distance, py::handle threads, py::handle independent);
    py::bytes compress(py::handle data);
    py::bytes flush();
    qmsh_compress_counters counters();
    unsigned threads() const { return threads_; }
    bool finished();

private:
    struct Free {
        void operator()(qmsh_compressor* handle) const { qmsh_compressor_free(handle); }
    };
    std::mutex in_use_;
    Collected collected_;
    std::unique_ptr<qmsh_compressor, Free> handle_;
    qmsh_compress_counters final_counters_{};  // once flushed, when the handle is gone
    unsigned threads_ = 0;
};

// The pieces a decompressor's write function has been given since the last call. A piece stays
// valid until QMSH_DECOMPRESSOR_PIECES_KEPT more have been handed over, so the last ones are kept
// as pointers into the decoder's history and copied once, into the result; only older ones, in a
// call that produces more, are copied aside first.
struct KeptPieces {
    struct Piece {
        const char* bytes;
        std::size_t size;
    };
    std::string older;  // the output before the kept pieces
    Piece kept[QMSH_DECOMPRESSOR_PIECES_KEPT];
    std::size_t count = 0;
    bool out_of_memory = false;

    static int write(void* context, const void* bytes, size_t size);
    // The output so far as one bytes object; needs the GIL, and the handle not to have moved on.
    py::bytes take();
};

class Decompressor {
public:
    // `entered`: the stream is entered at one of its pieces (qmsh_decompressor_enter), and a match
    // that reaches before it raises EntryRefusedError.
    explicit Decompressor(py::handle entered);
    py::bytes decompress(py::handle data);
    py::bytes flush();
    bool inside_token();
    std::uint64_t output_size();
    bool finished();

private:
    struct Free {
        void operator()(qmsh_decompressor* handle) const { qmsh_decompressor_free(handle); }
    };
    std::mutex in_use_;
    KeptPieces pieces_;
    std::unique_ptr<qmsh_decompressor, Free> handle_;
    bool final_inside_token_ = false;  // once flushed, when the handle is gone
    std::uint64_t final_output_size_ = 0;
};

}  // namespace quillmarsh_python
