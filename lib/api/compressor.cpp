// The compressor handle: the block buffer, the match table and the token sink of one stream.
//
// Input is gathered into the block half of the block buffer; each full 16 MiB block is compressed
// as soon as it is complete and then becomes the window of the next, and a last, shorter block is
// compressed at finish. Where the input's pieces begin and end therefore never shows in the
// stream: it is the one the block driver writes for the whole input.
//
// With independent pieces, the block that ends a piece is compressed as the last block of a
// stream, and the first block of the next piece as the first block of a new one: the table, the
// hashes and the window half are put back as a new compressor has them, so that the stream is the
// concatenation of the pieces' own streams. Piece sizes are whole blocks, so a piece ends where a
// block does.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

#include "codec/tokens.h"
#include "compress/match_finder.h"
#include "compress/parallel_compressor.h"
#include "compress/stream_compressor.h"
#include "quillmarsh/qmsh.h"
#include "system/cpu_count.h"
#include "system/memory.h"

namespace qmsh {
namespace {

constexpr std::size_t kSinkSize = std::size_t{1} << 20;

// The options structure of the first version, which had no independent pieces.
constexpr std::size_t kFirstOptionsSize = offsetof(qmsh_compress_options, independent);

// The threads asked for: 0 means one per processor the process may run on.
unsigned thread_count(unsigned asked) {
    return std::min(asked == 0 ? system::usable_processors() : asked, kMaxCompressionThreads);
}

}  // namespace
}  // namespace qmsh

struct qmsh_compressor {
    qmsh_compressor(qmsh::system::ZeroedArray<std::uint8_t> block_buffer,
                    qmsh::system::ZeroedArray<std::uint32_t> table_slots,
                    qmsh::system::ZeroedArray<std::uint8_t> sink_buffer, const qmsh_compress_options& options,
                    qmsh_write_function write, void* context)
        : block(std::move(block_buffer)),
          table(std::move(table_slots)),
          sink_memory(std::move(sink_buffer)),
          blocks(table.get(), qmsh::ParallelSettings{qmsh::thread_count(options.threads)}),
          near_distance(options.near_distance != 0),
          independent(options.independent),
          write(write),
          context(context),
          sink{sink_memory.get(), qmsh::kSinkSize, 0, drain, this},
          out{sink, {}} {}

    // Compresses the gathered bytes as one block and hands its tokens on.
    bool compress_gathered() {
        blocks.compress_block(block.get(), qmsh::kBlockStart + static_cast<std::int32_t>(gathered), near_distance, out);
        gathered = 0;
        piece_ended = independent != 0 && input_size % independent == 0;
        return sink.flush();
    }

    // Before the first byte of a piece after the first: a new stream begins.
    void start_piece() {
        blocks.start_stream();
        std::memset(block.get(), 0, qmsh::kBlockStart);
        piece_ended = false;
    }

    static bool drain(void* self, const std::uint8_t* bytes, std::size_t size) {
        auto* compressor = static_cast<qmsh_compressor*>(self);
        return compressor->write(compressor->context, bytes, size) == 0;
    }

    qmsh::system::ZeroedArray<std::uint8_t> block;
    qmsh::system::ZeroedArray<std::uint32_t> table;
    qmsh::system::ZeroedArray<std::uint8_t> sink_memory;
    qmsh::StreamCompressor blocks;
    bool near_distance;
    std::uint64_t independent;  // the piece size; 0 for one stream
    bool piece_ended = false;   // the last block compressed ended a piece
    qmsh_write_function write;
    void* context;
    qmsh::ByteSink sink;
    qmsh::TokenOutput out;
    std::size_t gathered = 0;  // bytes in the block half
    bool block_on_large_pages = false;
    std::uint64_t input_size = 0;
    bool finished = false;
    bool failed = false;
};

void qmsh_compress_options_init(qmsh_compress_options* options) {
    if (options == nullptr) return;
    *options = qmsh_compress_options{};
    options->struct_size = sizeof *options;
}

size_t qmsh_compress_bound(size_t input_size) {
    // Literal runs cost one header per 64 bytes, and each block end may cut one more run; every
    // match costs less than the bytes it stands for, and saves at least the header of the run it
    // interrupts.
    const size_t overhead = input_size / 64 + input_size / qmsh::kBlockSize + 16;
    if (input_size > SIZE_MAX - overhead) return 0;
    return input_size + overhead;
}

qmsh_status qmsh_compressor_create(const qmsh_compress_options* options, qmsh_write_function write,
                                   void* context, qmsh_compressor** compressor) {
    if (compressor == nullptr || write == nullptr) return QMSH_ERROR_NULL_POINTER;
    *compressor = nullptr;
    qmsh_compress_options chosen;
    qmsh_compress_options_init(&chosen);
    if (options != nullptr) {
        // A caller built before the later fields passes a shorter structure; they keep their
        // defaults.
        if (options->struct_size < qmsh::kFirstOptionsSize) return QMSH_ERROR_BAD_ARGUMENT;
        std::memcpy(&chosen, options, std::min(options->struct_size, sizeof chosen));
        chosen.struct_size = sizeof chosen;
    }
    if (chosen.independent % QMSH_INDEPENDENT_UNIT != 0) return QMSH_ERROR_BAD_ARGUMENT;
    qmsh::system::ZeroedArray<std::uint8_t> block;
    qmsh::system::ZeroedArray<std::uint32_t> table;
    qmsh::system::ZeroedArray<std::uint8_t> sink;
    if (!block.allocate(qmsh::kBlockBufferSize) || !table.allocate(qmsh::kTableSlots, qmsh::system::kCacheLine) ||
        !sink.allocate(qmsh::kSinkSize))
        return QMSH_ERROR_OUT_OF_MEMORY;
    *compressor = new (std::nothrow)
        qmsh_compressor(std::move(block), std::move(table), std::move(sink), chosen, write, context);
    return *compressor == nullptr ? QMSH_ERROR_OUT_OF_MEMORY : QMSH_OK;
}

qmsh_status qmsh_compressor_write(qmsh_compressor* compressor, const void* input, size_t size) {
    if (compressor == nullptr || (input == nullptr && size != 0)) return QMSH_ERROR_NULL_POINTER;
    if (compressor->finished || compressor->failed) return QMSH_ERROR_BAD_STATE;
    const auto* bytes = static_cast<const std::uint8_t*>(input);
    while (size != 0) {
        const std::size_t piece = std::min(size, static_cast<std::size_t>(qmsh::kBlockSize) - compressor->gathered);
        // Candidates are read all over the block buffer: on large pages, an input larger than
        // the table's directory misses the TLB far less often. A small input is left on small
        // pages, where it faults in only the few pages it fills.
        if (!compressor->block_on_large_pages && compressor->input_size + piece > qmsh::kDirectoryPositions) {
            compressor->block.prefer_large_pages();
            compressor->block_on_large_pages = true;
        }
        if (compressor->piece_ended) compressor->start_piece();
        std::memcpy(compressor->block.get() + qmsh::kBlockStart + compressor->gathered, bytes, piece);
        compressor->gathered += piece;
        compressor->input_size += piece;
        bytes += piece;
        size -= piece;
        if (compressor->gathered == static_cast<std::size_t>(qmsh::kBlockSize) && !compressor->compress_gathered()) {
            compressor->failed = true;
            return QMSH_ERROR_WRITE_FAILED;
        }
    }
    return QMSH_OK;
}

qmsh_status qmsh_compressor_finish(qmsh_compressor* compressor) {
    if (compressor == nullptr) return QMSH_ERROR_NULL_POINTER;
    if (compressor->finished || compressor->failed) return QMSH_ERROR_BAD_STATE;
    compressor->finished = true;
    if (compressor->gathered != 0 && !compressor->compress_gathered()) {
        compressor->failed = true;
        return QMSH_ERROR_WRITE_FAILED;
    }
    return QMSH_OK;
}

qmsh_status qmsh_compressor_counters(const qmsh_compressor* compressor, qmsh_compress_counters* counters) {
    if (compressor == nullptr || counters == nullptr) return QMSH_ERROR_NULL_POINTER;
    counters->input_size = compressor->input_size;
    counters->output_size = compressor->sink.total;
    counters->distance1 = compressor->out.counters.distance1;
    counters->distance2 = compressor->out.counters.distance2;
    counters->distance3 = compressor->out.counters.distance3;
    const qmsh::MatchFinder& finder = compressor->blocks.finder();
    counters->cut_offs = finder.cut_offs;
    counters->hash_breaks[0] = finder.hash_breaks[0];
    counters->hash_breaks[1] = finder.hash_breaks[1];
    return QMSH_OK;
}

unsigned qmsh_compressor_threads(const qmsh_compressor* compressor) {
    return compressor == nullptr ? 0 : compressor->blocks.threads();
}

void qmsh_compressor_free(qmsh_compressor* compressor) { delete compressor; }

namespace qmsh {
namespace {

// The one-shot compressor's output: the caller's buffer, refused once it would overflow.
struct BufferOutput {
    std::uint8_t* at;
    std::size_t left;
    bool overflowed = false;
};

int write_to_buffer(void* context, const void* bytes, size_t size) {
    auto* buffer = static_cast<BufferOutput*>(context);
    if (size > buffer->left) {
        buffer->overflowed = true;
        return 1;
    }
    std::memcpy(buffer->at, bytes, size);
    buffer->at += size;
    buffer->left -= size;
    return 0;
}

}  // namespace
}  // namespace qmsh

qmsh_status qmsh_compress(const void* input, size_t input_size, void* output, size_t output_capacity,
                          size_t* output_size, const qmsh_compress_options* options) {
    if ((input == nullptr && input_size != 0) || (output == nullptr && output_capacity != 0) ||
        output_size == nullptr)
        return QMSH_ERROR_NULL_POINTER;
    *output_size = 0;
    qmsh::BufferOutput buffer{static_cast<std::uint8_t*>(output), output_capacity};
    qmsh_compressor* compressor = nullptr;
    qmsh_status status = qmsh_compressor_create(options, qmsh::write_to_buffer, &buffer, &compressor);
    if (status == QMSH_OK) status = qmsh_compressor_write(compressor, input, input_size);
    if (status == QMSH_OK) status = qmsh_compressor_finish(compressor);
    qmsh_compressor_free(compressor);
    if (buffer.overflowed) return QMSH_ERROR_OUTPUT_TOO_SMALL;
    if (status == QMSH_OK) *output_size = output_capacity - buffer.left;
    return status;
}
