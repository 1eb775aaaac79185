/*
 * Puts the outputs of jobs run on several threads into job order, and hands out the jobs. Bytes
 * put by the head job are written at once and those of later jobs are queued, and finish() moves
 * the head on and flushes what waited. Every job must reach finish(), or the head stays at it and
 * the jobs after it are never written.
 */
#include "search/ordered_runs.h"

#include <atomic>
#include <system_error>
#include <thread>

namespace qmshgrep {

OrderedOutput::OrderedOutput(std::size_t jobs, Write write) : write_(std::move(write)), waiting_(jobs) {}

bool OrderedOutput::write_now(int stream, std::string_view bytes, bool after_output) {
    if (failed_ || (after_output && !output_written_) || bytes.empty()) return !failed_;
    if (!write_(stream, bytes)) failed_ = true;
    if (stream == 0) output_written_ = true;
    return !failed_;
}

bool OrderedOutput::put(std::size_t job, int stream, std::string_view bytes, bool after_output) {
    std::unique_lock lock(mutex_);
    if (job != head_) {
        Waiting& waiting = waiting_[job];
        waiting.pieces.push_back({stream, std::string(bytes), after_output});
        waiting.size += bytes.size();
        if (waiting.size <= kMostWaiting) return !failed_;
        // These bytes are queued already, and the finish() that makes this job the head writes
        // them before waking it, so nothing is written here.
        turn_.wait(lock, [&] { return head_ == job || failed_; });
        return !failed_;
    }
    return write_now(stream, bytes, after_output);
}

void OrderedOutput::finish(std::size_t job) {
    const std::lock_guard lock(mutex_);
    waiting_[job].finished = true;
    // The jobs after the head that are done, and the head after them, have their turn.
    while (head_ < waiting_.size()) {
        Waiting& waiting = waiting_[head_];
        for (const Piece& piece : waiting.pieces) write_now(piece.stream, piece.bytes, piece.after_output);
        waiting.pieces.clear();
        waiting.pieces.shrink_to_fit();
        waiting.size = 0;
        // A new head still running has its queue flushed first, so its later bytes, written
        // directly, follow the earlier ones.
        if (!waiting.finished) break;
        ++head_;
    }
    turn_.notify_all();
}

bool OrderedOutput::failed() {
    const std::lock_guard lock(mutex_);
    return failed_;
}

unsigned run_in_order(std::size_t count, unsigned threads, bool pipelined,
                      const std::function<bool(std::size_t index, Searcher& searcher)>& job) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    std::atomic<unsigned> ran{0};
    auto work = [&] {
        Searcher searcher(pipelined);
        bool counted = false;
        // An index once taken is always run, so every job before a waiting one has been started.
        for (std::size_t index; !stop.load() && (index = next.fetch_add(1)) < count;) {
            if (!counted) {
                counted = true;
                ++ran;
            }
            if (!job(index, searcher)) stop = true;
        }
    };
    std::vector<std::thread> helpers;
    // With 8 threads and 3 jobs this is 3: two helpers and the calling thread.
    const std::size_t wanted = std::min<std::size_t>(threads == 0 ? 1 : threads, count);
    for (std::size_t i = 1; i < wanted; ++i) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // fewer threads: the jobs are the same, only slower
        }
    }
    work();
    for (std::thread& helper : helpers) helper.join();
    return ran.load();
}

}  // namespace qmshgrep
