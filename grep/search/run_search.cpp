#include "search/run_search.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "quillmarsh/qmsh.h"
#include "search/run_recorder.h"
#include "search/run_stitcher.h"
#include "search/text_scan.h"

namespace qmshgrep {
namespace {

// The places probed: the boundaries up to the programs' default size of an independent piece.
constexpr std::size_t kProbedPieces = QMSH_INDEPENDENT_DEFAULT / QMSH_INDEPENDENT_UNIT;
// The first prefix mapped for them: on text, which compresses to a sixth or less, it holds them all,
// so that one map (on a few threads) does.
constexpr std::size_t kFirstPrefix = std::size_t{16} << 20;
// How much of a piece the probe decodes.
constexpr std::size_t kProbedPiece = std::size_t{1} << 20;

int discard(void*, const void*, size_t) { return 0; }

// The runs' chunks, searched by each thread's recorder; the records as the runs end.
class RunSearch {
public:
    RunSearch(const SearchOptions& options, unsigned threads)
        : zero_rule_(options.binary_rule && options.report_lines) {
        for (unsigned i = 0; i < threads; ++i)
            recorders_.push_back(std::make_unique<RunRecorder>(options, held_, kMostHeld));
    }

    static int take(void* context, unsigned thread, std::uint64_t offset, const void* bytes, size_t size,
                    unsigned flags) {
        return static_cast<RunSearch*>(context)->chunk(thread, offset, static_cast<const std::uint8_t*>(bytes), size,
                                                       flags);
    }

    bool gave_up() const { return gave_up_.load(); }

    // The records from the text's start that follow one another, up to the end or to the one
    // whose scan ended the search.
    std::vector<std::unique_ptr<RunRecord>> in_order() {
        sort_records();
        std::vector<std::unique_ptr<RunRecord>> order;
        std::uint64_t at = 0;
        for (std::unique_ptr<RunRecord>& record : records_) {
            if (record->offset != at) break;
            at = record->end;
            const bool last = record->scan_done;
            order.push_back(std::move(record));
            if (last) break;
        }
        return order;
    }

private:
    int chunk(unsigned thread, std::uint64_t offset, const std::uint8_t* bytes, std::size_t size, unsigned flags) {
        if (enough_.load(std::memory_order_relaxed) || gave_up_.load(std::memory_order_relaxed)) return 1;
        RunRecorder& recorder = *recorders_[thread];
        if ((flags & QMSH_RUN_BEGIN) != 0) recorder.begin(offset);
        if ((flags & QMSH_RUN_END) != 0) {
            std::unique_ptr<RunRecord> record = recorder.end(offset);
            if (held_.load() > kMostHeld) return give_up();
            if (record != nullptr) add(std::move(record));
            return 0;
        }
        if (zero_rule_ && has_zero_byte(bytes, size)) return give_up();
        if (!recorder.chunk(bytes, size)) return give_up();
        if (std::unique_ptr<RunRecord> done = recorder.take_done()) add(std::move(done));
        return enough_.load(std::memory_order_relaxed) ? 1 : 0;
    }

    int give_up() {
        gave_up_.store(true);
        return 1;
    }

    // Once the records from the text's start reach one whose scan ended the search, the rest of the
    // text is not needed.
    void add(std::unique_ptr<RunRecord> record) {
        const std::lock_guard lock(mutex_);
        const bool ends_search = record->scan_done;
        records_.push_back(std::move(record));
        if (!ends_search) return;
        sort_records();
        std::uint64_t at = 0;
        for (const std::unique_ptr<RunRecord>& each : records_) {
            if (each->offset != at) return;
            if (each->scan_done) {
                enough_.store(true);
                return;
            }
            at = each->end;
        }
    }

    void sort_records() {
        std::sort(records_.begin(), records_.end(),
                  [](const std::unique_ptr<RunRecord>& a, const std::unique_ptr<RunRecord>& b) {
                      return a->offset < b->offset;
                  });
    }

    bool zero_rule_;
    std::atomic<std::size_t> held_{0};
    std::vector<std::unique_ptr<RunRecorder>> recorders_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<RunRecord>> records_;
    std::atomic<bool> enough_{false};
    std::atomic<bool> gave_up_{false};
};

}  // namespace

bool written_in_independent_pieces(const std::uint8_t* stream, std::size_t size, unsigned threads) {
    qmsh_decompress_options options;
    qmsh_decompress_options_init(&options);
    options.threads = threads;
    qmsh_decompressor* decompressor = nullptr;
    if (qmsh_decompressor_create(discard, nullptr, &decompressor) != QMSH_OK) return false;
    // The boundaries are mapped from a prefix that doubles until it holds those probed.
    std::vector<qmsh_piece> pieces(kProbedPieces + 1);
    std::size_t probed = 1;  // the next boundary to probe
    bool alone = false;
    for (std::size_t prefix = kFirstPrefix; !alone && probed <= kProbedPieces; prefix *= 2) {
        std::size_t count = 0;
        const std::size_t mapped = std::min(size, prefix);
        const qmsh_status status = qmsh_map_pieces(stream, mapped, &options, pieces.data(), pieces.size(), &count);
        if (status != QMSH_OK && status != QMSH_ERROR_OUTPUT_TOO_SMALL && status != QMSH_ERROR_TRUNCATED_INPUT) break;
        // A boundary in the prefix is one of the whole stream.
        for (; probed < std::min(count, pieces.size()) && !alone; ++probed) {
            const std::uint64_t begin = pieces[probed].input_begin;
            const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(size - begin, kProbedPiece));
            alone = qmsh_decompressor_enter(decompressor) == QMSH_OK &&
                    qmsh_decompressor_write(decompressor, stream + begin, length) == QMSH_OK;
        }
        if (mapped == size) break;
    }
    qmsh_decompressor_free(decompressor);
    return alone;
}

std::optional<SearchResult> search_in_runs(const std::uint8_t* stream, std::size_t size, const SearchOptions& options,
                                           LineSink& sink, unsigned threads) {
    qmsh_decompress_options decode;
    qmsh_decompress_options_init(&decode);
    decode.threads = threads;
    RunSearch search(options, threads);
    std::uint64_t output_size = 0;
    std::uint64_t cut_token = 0;
    const qmsh_status status =
        qmsh_decompress_runs(stream, size, &decode, RunSearch::take, &search, &output_size, &cut_token);
    if (search.gave_up() || (status != QMSH_OK && status != QMSH_ERROR_TRUNCATED_INPUT &&
                             status != QMSH_ERROR_WRITE_FAILED))
        return std::nullopt;
    const std::vector<std::unique_ptr<RunRecord>> records = search.in_order();
    // The records reach the text's end, or one whose scan ended the search (which stopped the
    // decoding unless it was over).
    const bool reach = records.empty() ? output_size == 0
                                       : records.back()->scan_done || (status != QMSH_ERROR_WRITE_FAILED &&
                                                                       records.back()->end == output_size);
    if (!reach) return std::nullopt;
    SearchResult result;
    result.bytes_searched = output_size;
    const bool to_the_end = stitch_runs(records, options, sink, result);
    if (status == QMSH_ERROR_TRUNCATED_INPUT && to_the_end && result.outcome == SearchResult::Outcome::Completed) {
        result.outcome = SearchResult::Outcome::Truncated;
        result.cut_token = cut_token;
    }
    return result;
}

}  // namespace qmshgrep
