// Several texts searched at once, one Searcher per thread taken from text to text, and their
// outputs put together in the order of the texts, however many threads run and whichever
// finishes first.
//
// The job at the head of the order writes straight through; a later job's bytes wait in memory
// until its turn, and a job that has gathered more than kMostWaiting bytes waits for its turn
// too, so that memory stays bounded whatever a text prints.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "search/search.h"

namespace qmshgrep {

class OrderedOutput {
public:
    static constexpr std::size_t kMostWaiting = std::size_t{4} << 20;

    // Writes bytes to stream 0 (the output) or 1 (the messages); false when the write failed.
    using Write = std::function<bool(int stream, std::string_view bytes)>;

    OrderedOutput(std::size_t jobs, Write write);

    // Job `job`'s next bytes for `stream`. With `after_output`, they are written only if some
    // bytes went to stream 0 before them (grep's `--` between the groups of two files). False
    // once a write has failed: the job may stop.
    bool put(std::size_t job, int stream, std::string_view bytes, bool after_output = false);

    // Job `job` has put all its bytes.
    void finish(std::size_t job);

    bool failed();

private:
    struct Piece {
        int stream;
        std::string bytes;
        bool after_output;
    };
    struct Waiting {
        std::vector<Piece> pieces;
        std::size_t size = 0;
        bool finished = false;
    };

    bool write_now(int stream, std::string_view bytes, bool after_output);

    Write write_;
    std::mutex mutex_;
    std::condition_variable turn_;
    std::vector<Waiting> waiting_;
    std::size_t head_ = 0;
    bool output_written_ = false;
    bool failed_ = false;
};

// Runs `job(index, searcher)` for every index from 0 to count - 1, in order of index, on up to
// `threads` threads (the calling one among them), each with a Searcher of its own (`pipelined` as
// told). A job returning false stops the jobs not yet begun. Returns how many threads ran at
// least one job.
unsigned run_in_order(std::size_t count, unsigned threads, bool pipelined,
                      const std::function<bool(std::size_t index, Searcher& searcher)>& job);

}  // namespace qmshgrep
