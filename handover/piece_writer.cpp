/*
 * Pieces pass from the caller to one worker thread through a ring guarded by a mutex; the
 * difference of two running counts, submitted and written, is the backlog. One condition variable
 * serves both sides, so a notification wakes all waiters and each tests its own predicate. Without
 * a thread, submit writes directly and records a failure in the same fields.
 */
#include "handover/piece_writer.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

PieceWriter::PieceWriter(Write write, void* write_context, std::size_t kept)
    : write_(write), write_context_(write_context), kept_(std::clamp<std::size_t>(kept, 1, kMaxKept)) {}

PieceWriter::~PieceWriter() { finish(); }

bool PieceWriter::write_now(const Piece& piece) {
    if (failed_) return false;
    if (!write_(write_context_, piece.bytes, piece.size)) {
        failed_ = true;
        failure_errno_ = errno;
    }
    return !failed_;
}

void PieceWriter::start(IdleStep step, void* context) {
    if (thread_.joinable() || finished_) return;
    // Set before the thread exists, so the worker sees both fields without a lock here.
    idle_ = step;
    idle_context_ = context;
    try {
        thread_ = std::thread(&PieceWriter::run, this);
        threaded_ = true;
    } catch (const std::system_error&) {
        // No thread (the address space may be too small for its stack): write on the caller's.
        idle_ = nullptr;
    }
}

void PieceWriter::wake() {
    if (!thread_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        idle_waiting_ = false;
    }
    changed_.notify_all();
}

void PieceWriter::stop_idle_work() {
    if (!thread_.joinable()) return;
    std::unique_lock lock(mutex_);
    idle_ = nullptr;
    changed_.wait(lock, [this] { return !idle_running_; });
}

bool PieceWriter::submit(const std::uint8_t* bytes, std::size_t size) {
    if (!thread_.joinable()) return write_now({bytes, size});
    std::unique_lock lock(mutex_);
    // At most kept_ pieces are unwritten on entry, so the new one never lands on an unwritten
    // slot: with 16 kept, piece 17 takes slot 0 only after piece 0 is written.
    queue_[submitted_ % (kMaxKept + 1)] = {bytes, size};
    ++submitted_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return submitted_ - written_ <= kept_; });
    return !failed_;
}

void PieceWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] {
            return written_ < submitted_ || closing_ || (idle_ != nullptr && !idle_waiting_);
        });
        // Pieces come before closing and closing before idle work, so finish drains the queue and
        // waits for no further idle step.
        if (written_ < submitted_) {
            const Piece piece = queue_[written_ % (kMaxKept + 1)];
            // Skipped pieces still count as written; otherwise submit and finish would wait
            // forever after a failure.
            const bool skip = failed_;
            lock.unlock();
            const bool ok = skip || write_(write_context_, piece.bytes, piece.size);
            // Taken before relocking, since later calls may change errno.
            const int saved = errno;
            lock.lock();
            if (!ok) {
                failed_ = true;
                failure_errno_ = saved;
            }
            ++written_;
            changed_.notify_all();
        } else if (closing_) {
            return;
        } else {
            const IdleStep step = idle_;
            void* const context = idle_context_;
            idle_running_ = true;
            lock.unlock();
            const Idle result = step(context);
            lock.lock();
            idle_running_ = false;
            if (result == Idle::Done) idle_ = nullptr;
            if (result == Idle::Waiting) idle_waiting_ = true;
            changed_.notify_all();
        }
    }
}

bool PieceWriter::finish() {
    if (!finished_) {
        finished_ = true;
        if (thread_.joinable()) {
            {
                const std::lock_guard lock(mutex_);
                closing_ = true;
            }
            changed_.notify_all();
            // Once joined, the worker can no longer touch the failure fields, so they are read
            // below without the lock.
            thread_.join();
        }
    }
    if (failed_) errno = failure_errno_;
    return !failed_;
}
