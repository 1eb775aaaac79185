#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

#include "handover/history_prefault.h"
#include "handover/piece_writer.h"
#include "quillmarsh/qmsh.h"
#include "search/piece_scanner.h"
#include "search/run_search.h"
#include "search/search.h"

namespace qmshgrep {
namespace {

// The input is read, and a plain text scanned, in pieces of this size.
constexpr std::size_t kChunk = std::size_t{1} << 20;

// The format's largest token: a header and 64 literal bytes. A stream that ends inside a token
// began it within this many bytes of its end.
constexpr std::size_t kLargestToken = 65;

// Decoded pieces that may wait for the scanner when decoding runs on a thread of its own. The
// decompressor keeps QMSH_DECOMPRESSOR_PIECES_KEPT pieces: those not waiting are what the scanner
// may still refer to behind the piece it scans.
constexpr std::size_t kPiecesWaiting = 4;
static_assert(kPiecesWaiting < QMSH_DECOMPRESSOR_PIECES_KEPT);

// A plain text is read into a ring of buffers, so that a before-context line can stay where it
// was read while the next piece is scanned.
constexpr std::size_t kPlainBuffers = 3;

class MemoryInput : public Input {
public:
    MemoryInput(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), left_(size) {}
    std::size_t read(std::uint8_t* buffer, std::size_t size, bool& failed) override {
        failed = false;
        const std::size_t taken = std::min(size, left_);
        if (taken != 0) std::memcpy(buffer, bytes_, taken);
        bytes_ += taken;
        left_ -= taken;
        return taken;
    }

private:
    const std::uint8_t* bytes_;
    std::size_t left_;
};

using DecompressorHandle = std::unique_ptr<qmsh_decompressor, void (*)(qmsh_decompressor*)>;

// Where the decompressor's pieces go during a search: straight to the scanner, or to the thread
// that scans them.
struct Route {
    PieceScanner* scanner = nullptr;
    PieceWriter* writer = nullptr;
};

int route_piece(void* context, const void* bytes, size_t size) {
    const auto& route = *static_cast<const Route*>(context);
    const auto* piece = static_cast<const std::uint8_t*>(bytes);
    return (route.writer != nullptr ? route.writer->submit(piece, size) : route.scanner->piece(piece, size)) ? 0 : 1;
}

bool scan_piece(void* scanner, const std::uint8_t* bytes, std::size_t size) {
    return static_cast<PieceScanner*>(scanner)->piece(bytes, size);
}

void fill_result(const PieceScanner& scanner, SearchResult& result) {
    result.selected = scanner.selected();
    result.bytes_searched = scanner.bytes();
    result.binary_matched = scanner.binary_matched();
    if (scanner.stopped()) result.outcome = SearchResult::Outcome::Stopped;
}

}  // namespace

struct Searcher::State {
    bool pipelined;
    bool last_pipelined = false;
    bool last_in_runs = false;
    std::vector<std::uint8_t> input = std::vector<std::uint8_t>(kLargestToken + kChunk);
    std::vector<std::uint8_t> plain[kPlainBuffers];
    DecompressorHandle decompressor{nullptr, qmsh_decompressor_free};
    Route route;

    SearchResult decode(Input& input, const SearchOptions& options, LineSink& sink);
    SearchResult scan_plain(Input& input, const SearchOptions& options, LineSink& sink);
};

// The stream goes to the decompressor as it is read, all but its last kLargestToken bytes read so
// far; those go one at a time at the end, so that the offset of the token it may end inside is
// seen.
SearchResult Searcher::State::decode(Input& source, const SearchOptions& options, LineSink& sink) {
    SearchResult result;
    PieceScanner scanner(options, sink, pipelined ? QMSH_DECOMPRESSOR_PIECES_KEPT - kPiecesWaiting
                                                  : QMSH_DECOMPRESSOR_PIECES_KEPT);
    if (scanner.done()) return result;
    PieceWriter writer(scan_piece, &scanner, kPiecesWaiting);
    // One decompressor for every search: a new stream reuses the history it has faulted in.
    const bool fresh = decompressor == nullptr;
    qmsh_decompressor* created = nullptr;
    if (fresh && qmsh_decompressor_create(route_piece, &route, &created) == QMSH_OK) decompressor.reset(created);
    if (decompressor == nullptr || (!fresh && qmsh_decompressor_reset(decompressor.get()) != QMSH_OK)) {
        result.outcome = SearchResult::Outcome::NoMemory;
        return result;
    }
    route = {&scanner, pipelined ? &writer : nullptr};
    HistoryPrefault prefault{decompressor.get()};
    if (pipelined) writer.start(fresh ? history_prefault_step : nullptr, &prefault);
    last_pipelined = writer.threaded();

    std::size_t held = 0;
    std::uint64_t fed = 0;
    bool decoding = true;  // false once the scanner needs no more
    for (;;) {
        bool failed = false;
        const std::size_t got = source.read(input.data() + held, kChunk, failed);
        if (failed) {
            result.outcome = SearchResult::Outcome::ReadFailed;
            result.error = errno;
        }
        if (got == 0) break;
        const std::size_t have = held + got;
        const std::size_t pass = have > kLargestToken ? have - kLargestToken : 0;
        if (qmsh_decompressor_write(decompressor.get(), input.data(), pass) != QMSH_OK) {
            decoding = false;
            break;
        }
        fed += pass;
        held = have - pass;
        std::memmove(input.data(), input.data() + pass, held);
        if (failed) break;
    }
    for (std::size_t i = 0; decoding && i < held; ++i, ++fed) {
        if (!qmsh_decompressor_inside_token(decompressor.get())) result.cut_token = fed;
        decoding = qmsh_decompressor_write(decompressor.get(), input.data() + i, 1) == QMSH_OK;
    }
    const bool cut = decoding && qmsh_decompressor_finish(decompressor.get()) == QMSH_ERROR_TRUNCATED_INPUT;
    writer.finish();
    route = {};
    scanner.finish();
    if (cut && result.outcome == SearchResult::Outcome::Completed) result.outcome = SearchResult::Outcome::Truncated;
    fill_result(scanner, result);
    return result;
}

SearchResult Searcher::State::scan_plain(Input& source, const SearchOptions& options, LineSink& sink) {
    SearchResult result;
    PieceScanner scanner(options, sink, kPlainBuffers - 1);
    last_pipelined = false;
    for (std::size_t piece = 0; !scanner.done(); ++piece) {
        std::vector<std::uint8_t>& buffer = plain[piece % kPlainBuffers];
        buffer.resize(kChunk);
        bool failed = false;
        const std::size_t got = source.read(buffer.data(), kChunk, failed);
        if (got != 0) scanner.piece(buffer.data(), got);
        if (failed) {
            result.outcome = SearchResult::Outcome::ReadFailed;
            result.error = errno;
        }
        if (got < kChunk) break;
    }
    scanner.finish();
    fill_result(scanner, result);
    return result;
}

Searcher::Searcher(bool pipelined) : state_(std::make_unique<State>()) { state_->pipelined = pipelined; }

Searcher::~Searcher() = default;

SearchResult Searcher::search(Input& input, Format format, const SearchOptions& options, LineSink& sink) {
    state_->last_in_runs = false;
    return format == Format::Qmsh ? state_->decode(input, options, sink) : state_->scan_plain(input, options, sink);
}

SearchResult Searcher::search(const std::uint8_t* bytes, std::size_t size, Format format,
                              const SearchOptions& options, LineSink& sink) {
    state_->last_in_runs = false;
    if (format == Format::Qmsh) {
        MemoryInput input(bytes, size);
        return state_->decode(input, options, sink);
    }
    // The whole text is one piece, valid throughout.
    SearchResult result;
    PieceScanner scanner(options, sink, std::numeric_limits<std::size_t>::max());
    scanner.piece(bytes, size);
    scanner.finish();
    state_->last_pipelined = false;
    fill_result(scanner, result);
    return result;
}

SearchResult Searcher::search_on_threads(const std::uint8_t* bytes, std::size_t size, const SearchOptions& options,
                                         LineSink& sink, unsigned threads) {
    MemoryInput input(bytes, size);
    return search_on_threads(bytes, size, input, options, sink, threads);
}

SearchResult Searcher::search_on_threads(const std::uint8_t* bytes, std::size_t size, Input& input,
                                         const SearchOptions& options, LineSink& sink, unsigned threads) {
    const bool searched_at_all = !(options.max_count && *options.max_count == 0);
    if (threads >= 2 && searched_at_all && written_in_independent_pieces(bytes, size, threads)) {
        if (std::optional<SearchResult> result = search_in_runs(bytes, size, options, sink, threads)) {
            state_->last_pipelined = false;
            state_->last_in_runs = true;
            return *result;
        }
    }
    return search(input, Format::Qmsh, options, sink);
}

bool Searcher::last_search_pipelined() const { return state_->last_pipelined; }

bool Searcher::last_search_in_runs() const { return state_->last_in_runs; }

std::size_t FileInput::read(std::uint8_t* buffer, std::size_t size, bool& failed) {
    std::size_t got = 0;
    failed = false;
    while (got < size) {
        const std::size_t n = std::fread(buffer + got, 1, size - got, file_);
        got += n;
        if (n == 0) {
            failed = std::ferror(file_) != 0;
            break;
        }
    }
    return got;
}

std::size_t FunctionInput::read(std::uint8_t* buffer, std::size_t size, bool& failed) {
    std::size_t got = 0;
    failed = false;
    while (got < size) {
        const std::ptrdiff_t n = read_(buffer + got, size - got);
        if (n <= 0) {
            failed = n < 0;
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    return got;
}

}  // namespace qmshgrep
