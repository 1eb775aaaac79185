// The search of the runs that one thread decodes, one at a time, chunk by chunk, each into a
// RunRecord: the first line is kept whole, and the lines after it are scanned by a PieceScanner of
// their own whose reported lines are recorded.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "search/piece_scanner.h"
#include "search/run_record.h"
#include "search/search.h"

namespace qmshgrep {

class RunRecorder {
public:
    // `options` are the whole search's. `held` counts the bytes that the records of all threads
    // hold, which must stay within `most_held`.
    RunRecorder(const SearchOptions& options, std::atomic<std::size_t>& held, std::size_t most_held);

    void begin(std::uint64_t offset);
    // The run's next bytes, which follow the ones before. False when the records hold more than
    // allowed.
    bool chunk(const std::uint8_t* bytes, std::size_t size);
    // The record of a run whose scan needed no more text, once, as soon as it is so.
    std::unique_ptr<RunRecord> take_done();
    // The run ends at `end`: its record, or null when take_done gave it already.
    std::unique_ptr<RunRecord> end(std::uint64_t end);

private:
    class Sink : public LineSink {
    public:
        explicit Sink(RunRecorder& recorder) : recorder_(recorder) {}
        bool line(const Line& line) override;

    private:
        RunRecorder& recorder_;
    };

    bool account(std::size_t bytes);

    SearchOptions scan_options_;
    std::atomic<std::size_t>& held_;
    std::size_t most_held_;
    Sink sink_{*this};
    std::unique_ptr<RunRecord> record_;
    std::optional<PieceScanner> scanner_;
    std::uint64_t at_ = 0;            // the text offset of the next byte
    std::uint64_t after_head_ = 0;    // where the lines after the head begin
    bool over_budget_ = false;
};

}  // namespace qmshgrep
