/*
 * Adapts the qmsh, LZ4 and Zstandard C calls to the two function shapes of the row tables, so that
 * each can be timed through a plain function pointer. The wrappers turn a library's error result
 * into std::runtime_error and otherwise return a byte count. The streaming wrappers share one
 * feeding loop and differ in who owns the decompressor and where its pieces go. The tables near
 * the end bind the wrappers to labels and formats, and the lookups after them pick rows by
 * position, so the order of the rows matters.
 */
#include "codecs.h"

#include <lz4.h>
#include <lz4hc.h>
#include <quillmarsh/qmsh.h>
#include <zstd.h>

#include <climits>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace bench {
namespace {

// The call name leads the message, so a failure in a long run tells which library function gave
// the status.
void check_qmsh(qmsh_status status, const char* call) {
    if (status != QMSH_OK) throw std::runtime_error(std::string(call) + ": " + qmsh_status_name(status));
}

// liblz4 takes its sizes as int. A size of 2,147,483,647 still passes; one byte more would turn
// negative in a bare cast, so it throws instead.
int int_size(std::size_t size) {
    if (size > static_cast<std::size_t>(INT_MAX)) throw std::runtime_error("input too large for liblz4");
    return static_cast<int>(size);
}

// The thread count is a template argument because a CompressRow holds a bare function pointer with
// no room for options: each count becomes a function of its own. The table uses 1 and 0, where 0
// is the row for the default.
template <unsigned Threads>
std::size_t qmsh_compress_on(std::span<const unsigned char> input, std::span<unsigned char> output) {
    qmsh_compress_options options;
    // The struct is declared without a value, so the init call has to come first and the thread
    // count goes on top of what it filled in.
    qmsh_compress_options_init(&options);
    options.threads = Threads;
    std::size_t size = 0;
    check_qmsh(qmsh_compress(input.data(), input.size(), output.data(), output.size(), &size, &options),
               "qmsh_compress");
    return size;
}

std::size_t qmsh_bound(std::size_t input_size) { return qmsh_compress_bound(input_size); }

std::size_t qmsh_decompress_once(std::span<const unsigned char> stream, std::span<unsigned char> output) {
    std::size_t size = 0;
    check_qmsh(qmsh_decompress(stream.data(), stream.size(), output.data(), output.size(), &size),
               "qmsh_decompress");
    return size;
}

// The output is left unnamed because the scan writes no bytes. Its row therefore has no keeping
// variant, and the returned size is all that a caller can compare.
std::size_t qmsh_size_scan(std::span<const unsigned char> stream, std::span<unsigned char>) {
    std::uint64_t size = 0;
    check_qmsh(qmsh_decompressed_size(stream.data(), stream.size(), &size), "qmsh_decompressed_size");
    return static_cast<std::size_t>(size);
}

// Returns 0 for success, as keep_piece does, so decoding goes on while the bytes are dropped.
int ignore_piece(void*, const void*, std::size_t) { return 0; }

// Copies each piece to the next place of the output buffer that the context points at.
int keep_piece(void* context, const void* bytes, std::size_t size) {
    auto* place = static_cast<std::span<unsigned char>*>(context);
    // Refuses a piece that does not fit before anything is copied. With 100 bytes of output and
    // two pieces of 60, the first leaves a place of 40 bytes and the second returns 1.
    if (size > place->size()) return 1;
    std::memcpy(place->data(), bytes, size);
    *place = place->subspan(size);
    return 0;
}

// Decodes the stream through a decompressor that was just created or reset; returns its output size.
std::size_t qmsh_stream_through(qmsh_decompressor* decompressor, std::span<const unsigned char> stream) {
    qmsh_status status = QMSH_OK;
    // The last piece may be short: a stream of 150,000 bytes goes in as 65,536, 65,536 and 18,928.
    // An empty stream skips the loop and goes straight to the finish call. The first failed write
    // ends the loop with its status kept.
    for (std::size_t at = 0; at < stream.size() && status == QMSH_OK; at += kStreamPiece) {
        const std::size_t piece = std::min(kStreamPiece, stream.size() - at);
        status = qmsh_decompressor_write(decompressor, stream.data() + at, piece);
    }
    // Finish runs only after every write succeeded, so it cannot replace the status of an earlier
    // failure.
    if (status == QMSH_OK) status = qmsh_decompressor_finish(decompressor);
    check_qmsh(status, "qmsh_decompressor_write");
    return qmsh_decompressor_output_size(decompressor);
}

std::size_t qmsh_stream(std::span<const unsigned char> stream, qmsh_write_function write, void* context) {
    qmsh_decompressor* decompressor = nullptr;
    check_qmsh(qmsh_decompressor_create(write, context, &decompressor), "qmsh_decompressor_create");
    // Takes ownership right after creation, because qmsh_stream_through can throw and the handle
    // must be freed on that path too.
    std::unique_ptr<qmsh_decompressor, void (*)(qmsh_decompressor*)> owner(decompressor, qmsh_decompressor_free);
    return qmsh_stream_through(decompressor, stream);
}

std::size_t qmsh_stream_ignored(std::span<const unsigned char> stream, std::span<unsigned char>) {
    return qmsh_stream(stream, ignore_piece, nullptr);
}

std::size_t qmsh_stream_kept(std::span<const unsigned char> stream, std::span<unsigned char> output) {
    // A separate span, since keep_piece moves its start forward with each piece. It outlives the
    // decompressor, which qmsh_stream frees before it returns.
    std::span<unsigned char> place = output;
    return qmsh_stream(stream, keep_piece, &place);
}

// One decompressor for the whole run, reset before each stream, as a program that decodes many
// streams uses it: its history is faulted in once. Its pieces go where `target` says.
struct Reused {
    qmsh_write_function write = ignore_piece;
    void* context = nullptr;
};

// The reused decompressor is created once with this function as its writer. Looking the real
// writer up in the target for each piece lets every stream send its output elsewhere.
int to_target(void* context, const void* bytes, std::size_t size) {
    const auto& target = *static_cast<const Reused*>(context);
    return target.write(target.context, bytes, size);
}

std::size_t qmsh_stream_reset(std::span<const unsigned char> stream, qmsh_write_function write, void* context) {
    // Static because the decompressor holds its address from one call to the next. Both statics
    // are shared by all callers, so calls must not overlap.
    static Reused target;
    // The lambda runs on the first call only. If creation throws, the static stays unset and the
    // next call tries again.
    static const std::unique_ptr<qmsh_decompressor, void (*)(qmsh_decompressor*)> reused = [] {
        qmsh_decompressor* decompressor = nullptr;
        check_qmsh(qmsh_decompressor_create(to_target, &target, &decompressor), "qmsh_decompressor_create");
        return std::unique_ptr<qmsh_decompressor, void (*)(qmsh_decompressor*)>(decompressor, qmsh_decompressor_free);
    }();
    check_qmsh(qmsh_decompressor_reset(reused.get()), "qmsh_decompressor_reset");
    // Must be set before the first piece is fed. The context of the previous call may point at a
    // local of qmsh_stream_reset_kept that no longer exists.
    target = {write, context};
    return qmsh_stream_through(reused.get(), stream);
}

std::size_t qmsh_stream_reset_ignored(std::span<const unsigned char> stream, std::span<unsigned char>) {
    return qmsh_stream_reset(stream, ignore_piece, nullptr);
}

std::size_t qmsh_stream_reset_kept(std::span<const unsigned char> stream, std::span<unsigned char> output) {
    std::span<unsigned char> place = output;
    return qmsh_stream_reset(stream, keep_piece, &place);
}

std::size_t lz4_bound(std::size_t input_size) {
    return static_cast<std::size_t>(LZ4_compressBound(int_size(input_size)));
}

std::size_t lz4_compress_hc9(std::span<const unsigned char> input, std::span<unsigned char> output) {
    const int size = LZ4_compress_HC(reinterpret_cast<const char*>(input.data()), reinterpret_cast<char*>(output.data()),
                                     int_size(input.size()), int_size(output.size()), 9);
    // LZ4_compress_HC reports a stream that does not fit the output as 0, not as a negative
    // number.
    if (size <= 0 && !input.empty()) throw std::runtime_error("LZ4_compress_HC failed");
    return static_cast<std::size_t>(size);
}

std::size_t lz4_decompress(std::span<const unsigned char> stream, std::span<unsigned char> output) {
    const int size = LZ4_decompress_safe(reinterpret_cast<const char*>(stream.data()),
                                         reinterpret_cast<char*>(output.data()), int_size(stream.size()),
                                         int_size(output.size()));
    // Only a negative result is an error here: 0 is the proper size of a stream that holds no
    // data.
    if (size < 0) throw std::runtime_error("LZ4_decompress_safe failed");
    return static_cast<std::size_t>(size);
}

std::size_t zstd_bound(std::size_t input_size) { return ZSTD_compressBound(input_size); }

// Zstandard returns sizes and error codes in the same size_t, so a result has to pass through here
// before it is used as a size.
std::size_t zstd_checked(std::size_t result, const char* call) {
    if (ZSTD_isError(result)) throw std::runtime_error(std::string(call) + ": " + ZSTD_getErrorName(result));
    return result;
}

std::size_t zstd_compress3(std::span<const unsigned char> input, std::span<unsigned char> output) {
    return zstd_checked(ZSTD_compress(output.data(), output.size(), input.data(), input.size(), 3), "ZSTD_compress");
}

std::size_t zstd_decompress(std::span<const unsigned char> stream, std::span<unsigned char> output) {
    return zstd_checked(ZSTD_decompress(output.data(), output.size(), stream.data(), stream.size()),
                        "ZSTD_decompress");
}

}  // namespace

const std::vector<CompressRow>& compress_rows() {
    // Built once and returned by reference, so that a row keeps its address: the benchmark
    // recognises the lz4 row by comparing pointers. stream_maker and lz4_compress_row index this
    // list, so a row put in before the last one shifts what they return.
    static const std::vector<CompressRow> rows = {
        {"qmsh-compress-1", "`qmsh_compress`, 1 thread", Format::qmsh, qmsh_bound, qmsh_compress_on<1>},
        {"qmsh-compress", "`qmsh_compress`, default threads", Format::qmsh, qmsh_bound, qmsh_compress_on<0>},
        {"lz4-hc9", "`LZ4_compress_HC` level 9", Format::lz4, lz4_bound, lz4_compress_hc9},
        {"zstd-3", "`ZSTD_compress` level 3", Format::zstd, zstd_bound, zstd_compress3},
    };
    return rows;
}

const std::vector<DecompressRow>& decompress_rows() {
    // The last two fields go together: a row that keeps its output has no second function, and the
    // streaming rows name the variant that stores the bytes. lz4_decompress_row relies on the lz4
    // row being at index 4.
    static const std::vector<DecompressRow> rows = {
        {"qmsh-decompress", "`qmsh_decompress` (one-shot)", Format::qmsh, qmsh_decompress_once, true, nullptr},
        {"qmsh-stream", "streaming, 64 KiB pieces, no-op write", Format::qmsh, qmsh_stream_ignored, false,
         qmsh_stream_kept},
        {"qmsh-stream-reset", "streaming, a reset handle, 64 KiB pieces, no-op write", Format::qmsh,
         qmsh_stream_reset_ignored, false, qmsh_stream_reset_kept},
        {"qmsh-size", "`qmsh_decompressed_size` (the header scan alone)", Format::qmsh, qmsh_size_scan, false,
         nullptr},
        {"lz4-decompress", "`LZ4_decompress_safe`", Format::lz4, lz4_decompress, true, nullptr},
        {"zstd-decompress", "`ZSTD_decompress`", Format::zstd, zstd_decompress, true, nullptr},
    };
    return rows;
}

// For qmsh this is the row with default threads, not the single-thread one at index 0. The throw
// is reached only by a value outside the three enumerators.
const CompressRow& stream_maker(Format format) {
    switch (format) {
        case Format::qmsh: return compress_rows()[1];
        case Format::lz4: return compress_rows()[2];
        case Format::zstd: return compress_rows()[3];
    }
    throw std::logic_error("unknown format");
}

const CompressRow& lz4_compress_row() { return compress_rows()[2]; }
const DecompressRow& lz4_decompress_row() { return decompress_rows()[4]; }

unsigned qmsh_default_threads() {
    qmsh_compressor* compressor = nullptr;
    // The compressor exists only to be asked for its thread count. Nothing is written to it, so
    // ignore_piece merely fills the parameter.
    check_qmsh(qmsh_compressor_create(nullptr, ignore_piece, nullptr, &compressor), "qmsh_compressor_create");
    const unsigned threads = qmsh_compressor_threads(compressor);
    qmsh_compressor_free(compressor);
    return threads;
}

}  // namespace bench
