// The decoding calls on several threads: a map of the stream's pieces, then the pieces side by
// side, into the caller's buffer or through a buffer of a few pieces to the caller's write
// function.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "api/decoding_threads.h"
#include "codec/token_shapes.h"
#include "codec/tokens.h"
#include "decompress/piece_decoder.h"
#include "decompress/piece_map.h"
#include "quillmarsh/qmsh.h"
#include "system/memory.h"
#include "system/worker_pool.h"

namespace qmsh {
namespace {

// Below this much input the stream is decoded on the calling thread alone: the threads would
// cost more than they save.
constexpr std::size_t kLeastParallelInput = std::size_t{1} << 20;
// The output kept before a batch of pieces, for the matches that reach back into it.
constexpr std::size_t kHistory = std::size_t{1} << 24;

struct FreeDeleter {
    void operator()(void* memory) const { std::free(memory); }
};

// The stream's last bytes to a streaming decompressor one at a time, so that the offset of each
// token that begins among them is seen: the one the stream may end inside.
qmsh_status decode_in_order(const std::uint8_t* input, std::size_t size, qmsh_write_function write, void* context,
                            std::uint64_t* output_size, std::uint64_t* cut_token) {
    qmsh_decompressor* decompressor = nullptr;
    qmsh_status status = qmsh_decompressor_create(write, context, &decompressor);
    if (status != QMSH_OK) return status;
    const std::size_t whole = size > kMaxTokenSize ? size - kMaxTokenSize : 0;
    status = qmsh_decompressor_write(decompressor, input, whole);
    std::size_t last_token = whole;
    for (std::size_t at = whole; at < size && status == QMSH_OK; ++at) {
        if (!qmsh_decompressor_inside_token(decompressor)) last_token = at;
        status = qmsh_decompressor_write(decompressor, input + at, 1);
    }
    if (status == QMSH_OK) status = qmsh_decompressor_finish(decompressor);
    *output_size = qmsh_decompressor_output_size(decompressor);
    if (status == QMSH_ERROR_TRUNCATED_INPUT && cut_token != nullptr) *cut_token = last_token;
    qmsh_decompressor_free(decompressor);
    return status;
}

int discard(void*, const void*, size_t) { return 0; }

// The stream decoded to its end: its size, and where it was cut.
qmsh_status status_at_end(const PieceMap& map, std::uint64_t* output_size, std::uint64_t* cut_token) {
    *output_size = map.output_size;
    if (!map.inside_token) return QMSH_OK;
    if (cut_token != nullptr) *cut_token = map.last_token;
    return QMSH_ERROR_TRUNCATED_INPUT;
}

// Each thread's chunks to the caller's run function, a run opened by its first chunk and closed
// where the thread ends it or goes on somewhere else (after a piece whose start another thread
// showed). After a failure nothing more is handed over.
class RunDelivery : public RunObserver {
public:
    RunDelivery(qmsh_run_function function, void* context, unsigned threads)
        : function_(function), context_(context), threads_(threads) {}

    bool chunk(unsigned thread, std::uint64_t offset, const std::uint8_t* bytes, std::size_t size) override {
        ThreadRun& run = threads_[thread];
        if (run.open && run.end != offset && !end_run(thread)) return false;
        if (failed_.load(std::memory_order_relaxed)) return false;
        const unsigned flags = run.open ? 0 : QMSH_RUN_BEGIN;
        run.open = true;
        run.end = offset + size;
        return call(thread, offset, bytes, size, flags);
    }

    bool end_run(unsigned thread) override {
        ThreadRun& run = threads_[thread];
        if (!run.open) return true;
        run.open = false;
        return !failed_.load(std::memory_order_relaxed) && call(thread, run.end, nullptr, 0, QMSH_RUN_END);
    }

    bool failed() const { return failed_.load(); }

private:
    struct alignas(64) ThreadRun {
        bool open = false;
        std::uint64_t end = 0;
    };

    bool call(unsigned thread, std::uint64_t offset, const std::uint8_t* bytes, std::size_t size, unsigned flags) {
        if (function_(context_, thread, offset, bytes, size, flags) == 0) return true;
        failed_.store(true);
        return false;
    }

    qmsh_run_function function_;
    void* context_;
    std::vector<ThreadRun> threads_;
    std::atomic<bool> failed_{false};
};

}  // namespace
}  // namespace qmsh

void qmsh_decompress_options_init(qmsh_decompress_options* options) {
    if (options == nullptr) return;
    *options = qmsh_decompress_options{};
    options->struct_size = sizeof *options;
}

qmsh_status qmsh_decompress_parallel(const void* input, size_t input_size, void* output, size_t output_capacity,
                                     size_t* output_size, const qmsh_decompress_options* options) {
    if ((input == nullptr && input_size != 0) || (output == nullptr && output_capacity != 0) ||
        output_size == nullptr)
        return QMSH_ERROR_NULL_POINTER;
    if (!qmsh::decompress_options_valid(options)) return QMSH_ERROR_BAD_ARGUMENT;
    const unsigned threads = qmsh::decoding_threads(options);
    if (threads <= 1 || input_size < qmsh::kLeastParallelInput)
        return qmsh_decompress(input, input_size, output, output_capacity, output_size);
    const auto* bytes = static_cast<const std::uint8_t*>(input);
    try {
        std::optional<qmsh::WorkerPool> pool;
        pool.emplace(threads);
        qmsh::PieceMap map;
        if (!qmsh::map_pieces(bytes, input_size, pool ? &*pool : nullptr, map)) return QMSH_ERROR_OUT_OF_MEMORY;
        // Only the sequential decoder knows which whole tokens fit in a buffer too small.
        if (map.output_size > output_capacity)
            return qmsh_decompress(input, input_size, output, output_capacity, output_size);
        qmsh::decode_pieces(bytes, map, 0, map.pieces.size(), static_cast<std::uint8_t*>(output), 0,
                            pool ? &*pool : nullptr);
        *output_size = static_cast<size_t>(map.output_size);
        return map.inside_token ? QMSH_ERROR_TRUNCATED_INPUT : QMSH_OK;
    } catch (const std::bad_alloc&) {
        return QMSH_ERROR_OUT_OF_MEMORY;
    }
}

qmsh_status qmsh_decompress_parallel_to(const void* input, size_t input_size, const qmsh_decompress_options* options,
                                        qmsh_write_function write, void* context, uint64_t* output_size,
                                        uint64_t* cut_token) {
    if ((input == nullptr && input_size != 0) || output_size == nullptr) return QMSH_ERROR_NULL_POINTER;
    *output_size = 0;
    if (!qmsh::decompress_options_valid(options)) return QMSH_ERROR_BAD_ARGUMENT;
    const auto* bytes = static_cast<const std::uint8_t*>(input);
    const unsigned threads = qmsh::decoding_threads(options);
    if (threads <= 1 || input_size < qmsh::kLeastParallelInput)
        return qmsh::decode_in_order(bytes, input_size, write != nullptr ? write : qmsh::discard, context,
                                     output_size, cut_token);
    try {
        std::optional<qmsh::WorkerPool> pool;
        pool.emplace(threads);
        qmsh::WorkerPool* const workers = pool ? &*pool : nullptr;
        qmsh::PieceMap map;
        if (!qmsh::map_pieces(bytes, input_size, workers, map)) return QMSH_ERROR_OUT_OF_MEMORY;
        if (write == nullptr) {
            qmsh::PieceReport report;
            if (!qmsh::decode_pieces_discarding(bytes, map, workers, report)) return QMSH_ERROR_OUT_OF_MEMORY;
            return qmsh::status_at_end(map, output_size, cut_token);
        }
        // A batch of pieces holds a piece for each thread; a piece larger than that, where no
        // boundary divides a long stretch, is left to the decoder that needs no more than its
        // history.
        const std::size_t batch_size = std::size_t{threads} * qmsh::kPieceUnit;
        for (const qmsh::Piece& piece : map.pieces)
            if (piece.output_end - piece.output_begin > batch_size)
                return qmsh::decode_in_order(bytes, input_size, write, context, output_size, cut_token);
        const std::size_t buffer_size = std::min<std::uint64_t>(qmsh::kHistory + batch_size, map.output_size);
        std::unique_ptr<std::uint8_t, qmsh::FreeDeleter> buffer(static_cast<std::uint8_t*>(std::malloc(buffer_size)));
        if (buffer == nullptr && buffer_size != 0) return QMSH_ERROR_OUT_OF_MEMORY;
        qmsh::system::prefer_large_pages(buffer.get(), buffer_size);
        std::uint64_t origin = 0;  // the output offset of the buffer's first byte
        std::size_t kept = 0;      // the history's bytes at the buffer's start
        for (std::size_t first = 0; first < map.pieces.size();) {
            std::size_t last = first + 1;
            while (last < map.pieces.size() &&
                   map.pieces[last].output_end - map.pieces[first].output_begin <= batch_size)
                ++last;
            qmsh::decode_pieces(bytes, map, first, last, buffer.get(), origin, workers);
            const std::uint64_t begin = map.pieces[first].output_begin;
            const std::uint64_t end = map.pieces[last - 1].output_end;
            const auto size = static_cast<std::size_t>(end - begin);
            if (size != 0 && write(context, buffer.get() + kept, size) != 0) return QMSH_ERROR_WRITE_FAILED;
            *output_size = end;
            const std::size_t keep = static_cast<std::size_t>(std::min<std::uint64_t>(qmsh::kHistory, end - origin));
            std::memmove(buffer.get(), buffer.get() + (end - origin - keep), keep);
            origin = end - keep;
            kept = keep;
            first = last;
        }
        return qmsh::status_at_end(map, output_size, cut_token);
    } catch (const std::bad_alloc&) {
        return QMSH_ERROR_OUT_OF_MEMORY;
    }
}

qmsh_status qmsh_decompress_runs(const void* input, size_t input_size, const qmsh_decompress_options* options,
                                 qmsh_run_function function, void* context, uint64_t* output_size,
                                 uint64_t* cut_token) {
    if ((input == nullptr && input_size != 0) || function == nullptr || output_size == nullptr)
        return QMSH_ERROR_NULL_POINTER;
    *output_size = 0;
    if (!qmsh::decompress_options_valid(options)) return QMSH_ERROR_BAD_ARGUMENT;
    const auto* bytes = static_cast<const std::uint8_t*>(input);
    const unsigned threads = qmsh::decoding_threads(options);
    try {
        // A small stream is one run on the calling thread: the threads would cost more than they
        // save.
        std::optional<qmsh::WorkerPool> pool;
        if (threads > 1 && input_size >= qmsh::kLeastParallelInput) pool.emplace(threads);
        qmsh::WorkerPool* const workers = pool ? &*pool : nullptr;
        qmsh::PieceMap map;
        if (!qmsh::map_pieces(bytes, input_size, workers, map)) return QMSH_ERROR_OUT_OF_MEMORY;
        qmsh::RunDelivery delivery(function, context, workers != nullptr ? workers->size() : 1);
        qmsh::PieceReport report;
        if (!qmsh::decode_pieces_discarding(bytes, map, workers, report, &delivery)) return QMSH_ERROR_OUT_OF_MEMORY;
        if (delivery.failed()) return QMSH_ERROR_WRITE_FAILED;
        return qmsh::status_at_end(map, output_size, cut_token);
    } catch (const std::bad_alloc&) {
        return QMSH_ERROR_OUT_OF_MEMORY;
    }
}
