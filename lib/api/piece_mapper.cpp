// The map of the places where a stream can be entered, for the caller.
#include <algorithm>
#include <new>
#include <optional>

#include "api/decoding_threads.h"
#include "decompress/piece_map.h"
#include "quillmarsh/qmsh.h"
#include "system/worker_pool.h"

// Lists the places where a compressed stream can be entered, with the input and output range of
// each piece. The count is cleared once the pointers pass their checks, and after a successful
// scan it holds the full number of pieces, even when the array takes fewer. So a call with a null
// array and zero capacity learns the size for a second call.
qmsh_status qmsh_map_pieces(const void* input, size_t input_size, const qmsh_decompress_options* options,
                            qmsh_piece* pieces, size_t capacity, size_t* count) {
    if ((input == nullptr && input_size != 0) || (pieces == nullptr && capacity != 0) || count == nullptr)
        return QMSH_ERROR_NULL_POINTER;
    *count = 0;
    if (!qmsh::decompress_options_valid(options)) return QMSH_ERROR_BAD_ARGUMENT;
    const unsigned threads = qmsh::decoding_threads(options);
    try {
        // Threads only where the scan is split among them.
        std::optional<qmsh::WorkerPool> pool;
        const std::size_t chunks = input_size / qmsh::kLeastScanChunk;
        // With 8 threads and an input of 3 whole chunks, the pool gets 3; below 2 chunks the scan
        // gets no pool.
        if (threads > 1 && chunks >= 2) pool.emplace(static_cast<unsigned>(std::min<std::size_t>(threads, chunks)));
        qmsh::PieceMap map;
        if (!qmsh::map_pieces(static_cast<const std::uint8_t*>(input), input_size, pool ? &*pool : nullptr, map))
            return QMSH_ERROR_OUT_OF_MEMORY;
        *count = map.pieces.size();
        const std::size_t given = std::min(capacity, map.pieces.size());
        for (std::size_t i = 0; i < given; ++i) {
            const qmsh::Piece& piece = map.pieces[i];
            pieces[i] = qmsh_piece{piece.input_begin, piece.input_end, piece.output_begin, piece.output_end};
        }
        // A null array only asks for the count, so it is never too small. This result hides a
        // truncated input.
        if (pieces != nullptr && given < map.pieces.size()) return QMSH_ERROR_OUTPUT_TOO_SMALL;
        return map.inside_token ? QMSH_ERROR_TRUNCATED_INPUT : QMSH_OK;
    } catch (const std::bad_alloc&) {
        return QMSH_ERROR_OUT_OF_MEMORY;
    }
}
