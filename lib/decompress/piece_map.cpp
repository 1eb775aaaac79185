#include "decompress/piece_map.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "codec/token_shapes.h"
#include "codec/tokens.h"

namespace qmsh {
namespace {

// How often a chunk's parse notes where it is, so that a boundary is found by a short parse from
// the note before it.
constexpr std::size_t kCheckpointStep = std::size_t{16} << 10;

struct Checkpoint {
    std::size_t input;     // a token start
    std::uint64_t output;  // the output before it, from the parse's start (or the stream's, once tied)
};

// One chunk's parse from an arbitrary byte.
struct ChunkScan {
    std::size_t begin = 0;  // where the parse started
    std::size_t stop = 0;   // the parse ends at its first token start at or past this
    // The token starts within kSyncWindow of `begin`, and the output before each.
    std::vector<std::size_t> early_starts;
    std::vector<std::uint64_t> early_outputs;
    std::vector<Checkpoint> checkpoints;
    std::size_t end = 0;       // the first token start at or past `stop`, or the whole tokens' end
    std::uint64_t output = 0;  // the output before `end`
};

// Parses whole tokens from `begin` until a token starts at or past `stop` or the largest token
// no longer fits before `size` (the input's end).
void scan_chunk(const std::uint8_t* input, std::size_t size, std::size_t begin, std::size_t stop, ChunkScan& scan) {
    scan.begin = begin;
    scan.stop = stop;
    scan.early_starts.clear();
    scan.early_outputs.clear();
    scan.checkpoints.clear();
    // Room for a token start at every byte of the window: memory that is only touched as it is
    // used, where growing the vectors would copy them over and over into fresh pages.
    scan.early_starts.reserve(kSyncWindow);
    scan.early_outputs.reserve(kSyncWindow);
    const std::size_t last = size >= kMaxTokenSize ? size - kMaxTokenSize : 0;
    const std::size_t early_end = begin + kSyncWindow;
    std::size_t at = begin;
    std::uint64_t output = 0;
    while (at < early_end && at < stop && at <= last && size >= kMaxTokenSize) {
        scan.early_starts.push_back(at);
        scan.early_outputs.push_back(output);
        const TokenShape& shape = kTokenShapes.of[input[at]];
        at += shape.size;
        output += shape.length;
    }
    std::size_t next_checkpoint = at;
    while (at < stop && at <= last && size >= kMaxTokenSize) {
        if (at >= next_checkpoint) {
            scan.checkpoints.push_back({at, output});
            next_checkpoint = at + kCheckpointStep;
        }
        const TokenShape& shape = kTokenShapes.of[input[at]];
        at += shape.size;
        output += shape.length;
    }
    scan.end = at;
    scan.output = output;
}

// Ties chunk `scan` to the true parse, which has a token start at `true_at` (at or past the
// chunk's begin) with `true_output` bytes before it: the offset of its outputs from the stream's
// start, with the checkpoints it made before the two parses met dropped. False when they do not
// meet within the early starts.
bool tie_to_true_parse(const std::uint8_t* input, ChunkScan& scan, std::size_t true_at, std::uint64_t true_output) {
    std::size_t early = 0;
    const std::size_t count = scan.early_starts.size();
    while (true) {
        while (early < count && scan.early_starts[early] < true_at) ++early;
        if (early == count) return false;
        if (scan.early_starts[early] == true_at) break;
        const TokenShape& shape = kTokenShapes.of[input[true_at]];
        true_at += shape.size;
        true_output += shape.length;
    }
    const std::uint64_t offset = true_output - scan.early_outputs[early];
    std::vector<Checkpoint> tied;
    tied.reserve(scan.checkpoints.size() + 1);
    tied.push_back({true_at, true_output});
    for (const Checkpoint& c : scan.checkpoints)
        if (c.input > true_at) tied.push_back({c.input, c.output + offset});
    scan.checkpoints.swap(tied);
    scan.output += offset;
    return true;
}

// The whole tokens' end and the tail after it, as qmsh_decompressed_size counts them: a cut
// literal run gives the bytes of it that arrived.
void scan_tail(const std::uint8_t* input, std::size_t size, std::size_t at, std::uint64_t output, PieceMap& map) {
    while (at < size) {
        const TokenShape& shape = kTokenShapes.of[input[at]];
        const std::size_t left = size - at;
        if (shape.size > left) {
            if (input[at] < kShortMatchForm) output += left - 1;
            map.inside_token = true;
            map.last_token = at;
            break;
        }
        at += shape.size;
        output += shape.length;
    }
    map.output_size = output;
}

// The token start at `target` bytes of output, found by a parse from the last checkpoint before
// it; none when `target` falls inside a token.
bool find_boundary(const std::uint8_t* input, std::size_t whole_end, const std::vector<Checkpoint>& checkpoints,
                   std::uint64_t target, std::size_t& boundary) {
    auto after = std::upper_bound(checkpoints.begin(), checkpoints.end(), target,
                                  [](std::uint64_t value, const Checkpoint& c) { return value < c.output; });
    if (after == checkpoints.begin()) return false;
    const Checkpoint& from = *(after - 1);
    std::size_t at = from.input;
    std::uint64_t output = from.output;
    while (output < target && at < whole_end) {
        const TokenShape& shape = kTokenShapes.of[input[at]];
        at += shape.size;
        output += shape.length;
    }
    if (output != target) return false;
    boundary = at;
    return true;
}

}  // namespace

bool map_pieces(const std::uint8_t* input, std::size_t size, WorkerPool* pool, PieceMap& map) {
    map = PieceMap{};
    try {
        const unsigned threads = pool != nullptr ? pool->size() : 1;
        const std::size_t chunks = std::clamp<std::size_t>(size / kLeastScanChunk, 1, threads);
        std::vector<ChunkScan> scans(chunks);
        const auto chunk_begin = [&](std::size_t index) { return size / chunks * index; };
        std::atomic<std::size_t> next{0};
        auto job = [&](unsigned) {
            for (std::size_t index; (index = next.fetch_add(1, std::memory_order_relaxed)) < chunks;)
                scan_chunk(input, size, chunk_begin(index), index + 1 == chunks ? size : chunk_begin(index + 1),
                           scans[index]);
        };
        if (pool != nullptr) {
            pool->run(job);
        } else {
            job(0);
        }
        std::vector<Checkpoint> checkpoints;
        for (std::size_t index = 0; index < chunks; ++index) {
            ChunkScan& scan = scans[index];
            if (index != 0) {
                const ChunkScan& before = scans[index - 1];
                if (!tie_to_true_parse(input, scan, before.end, before.output)) {
                    ++map.chunks_parsed_again;
                    scan_chunk(input, size, before.end, scan.stop, scan);
                    scan.checkpoints.insert(scan.checkpoints.begin(), {before.end, 0});
                    for (Checkpoint& c : scan.checkpoints) c.output += before.output;
                    scan.output += before.output;
                }
            } else {
                scan.checkpoints.insert(scan.checkpoints.begin(), {0, 0});
            }
            checkpoints.insert(checkpoints.end(), scan.checkpoints.begin(), scan.checkpoints.end());
        }
        const ChunkScan& last = scans.back();
        scan_tail(input, size, last.end, last.output, map);

        std::size_t begin = 0;
        std::uint64_t output_begin = 0;
        for (std::uint64_t target = kPieceUnit; target < map.output_size; target += kPieceUnit) {
            std::size_t boundary = 0;
            if (!find_boundary(input, last.end, checkpoints, target, boundary)) continue;
            map.pieces.push_back({begin, boundary, output_begin, target});
            begin = boundary;
            output_begin = target;
        }
        map.pieces.push_back({begin, size, output_begin, map.output_size});
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace qmsh
