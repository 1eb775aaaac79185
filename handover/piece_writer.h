// Writes a decoder's output on a thread of its own, so that decoding goes on while the system
// takes the bytes (in the page cache's bookkeeping inside each write, about a quarter of a
// decoding run).
//
// The decoder hands over pieces in order; each must stay valid until `kept` later pieces have
// been handed over, or until finish. While no piece waits, the thread does the idle work it was
// given (faulting in the memory the decoder will write next), a step at a time. The thread
// allocates nothing, so it never makes the C library set up an allocation arena for itself.
// When no thread can be had, every piece is written on the caller's thread as it comes.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

class PieceWriter {
public:
    // Writes a piece; false when it could not all be written, errno telling why.
    using Write = bool (*)(void* context, const std::uint8_t* bytes, std::size_t size);
    // Does one step of idle work, or says there is none for now (until `wake`) or none left.
    enum class Idle { Stepped, Waiting, Done };
    using IdleStep = Idle (*)(void* context);

    static constexpr std::size_t kMaxKept = 16;

    // `kept` (1 to kMaxKept): how many handed-over pieces may be unwritten when `submit` returns.
    // Pieces submitted before `start` are written on the caller's thread.
    PieceWriter(Write write, void* write_context, std::size_t kept);
    ~PieceWriter();
    PieceWriter(const PieceWriter&) = delete;
    PieceWriter& operator=(const PieceWriter&) = delete;

    // Starts the thread, and gives it work for the time no piece waits (`step`, if not null),
    // done step by step until a step says Done or finish is called. Where no thread can be had,
    // the pieces are written on the caller's thread and the idle work is not done at all.
    void start(IdleStep step = nullptr, void* context = nullptr);

    // The idle work may have more to do: a step that said Waiting is tried again.
    void wake();

    // True when the pieces are written on a thread of the writer's own (from `start` until
    // `finish`).
    bool threaded() const { return threaded_; }

    // Ends the idle work for good; returns once no step of it is running.
    void stop_idle_work();

    // Queues the piece, then waits until at most `kept` pieces are unwritten. False once a write
    // has failed (this piece and those after a failure are not written).
    bool submit(const std::uint8_t* bytes, std::size_t size);

    // Waits until every piece has been written, stops the idle work and ends the thread. False
    // when a write failed, with errno set as that write left it. Later calls return the same.
    bool finish();

private:
    struct Piece {
        const std::uint8_t* bytes;
        std::size_t size;
    };

    void run();
    bool write_now(const Piece& piece);

    Write write_;
    void* write_context_;
    std::size_t kept_;
    IdleStep idle_ = nullptr;  // null when there is no idle work (left)
    void* idle_context_ = nullptr;
    bool idle_waiting_ = false;  // the last step said Waiting, and no wake came since
    bool idle_running_ = false;

    std::mutex mutex_;
    std::condition_variable changed_;
    Piece queue_[kMaxKept + 1];
    std::size_t submitted_ = 0;  // pieces handed over
    std::size_t written_ = 0;    // pieces done with, written or skipped after a failure
    bool closing_ = false;
    bool failed_ = false;
    int failure_errno_ = 0;
    bool finished_ = false;
    bool threaded_ = false;
    std::thread thread_;
};
