/*
 * Hands one job at a time to the workers through a generation counter: a run stores the job,
 * raises the counter, does index 0 itself and waits until no worker is busy. The job and its
 * context are plain fields, published by the release increment and read after the acquire load
 * that sees it. Runs must not overlap, since the next one overwrites them.
 */
#include "compress/worker_pool.h"

#include <chrono>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The jobs follow each other within about a millisecond, so a waiting thread first spins this
// long before it sleeps: falling asleep and being woken would cost more than the gap.
constexpr auto kSpinTime = std::chrono::microseconds(200);

void pause_briefly() {
#if defined(__SSE2__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

}  // namespace

std::uint32_t WorkerPool::wait_for_change(const std::atomic<std::uint32_t>& value, std::uint32_t old,
                                          std::condition_variable& changed) {
    const auto spin_end = std::chrono::steady_clock::now() + kSpinTime;
    for (unsigned round = 0;; ++round) {
        const std::uint32_t now = value.load(std::memory_order_acquire);
        if (now != old) return now;
        pause_briefly();
        if (round % 64 == 63 && std::chrono::steady_clock::now() > spin_end) break;
    }
    std::unique_lock<std::mutex> lock(sleep_lock_);
    changed.wait(lock, [&] { return value.load(std::memory_order_acquire) != old; });
    return value.load(std::memory_order_acquire);
}

// A waiter holds the lock from its test until it sleeps, so passing through the lock first keeps
// the notification from falling between the two.
void WorkerPool::announce(std::condition_variable& changed) {
    { const std::lock_guard<std::mutex> lock(sleep_lock_); }
    changed.notify_all();
}

WorkerPool::WorkerPool(unsigned threads) {
    if (threads <= 1) return;
    workers_.reserve(threads - 1);
    for (unsigned index = 1; index < threads; ++index) {
        // The one place where the standard library reports by exception: a thread it cannot start.
        try {
            workers_.emplace_back(&WorkerPool::work, this, index);
        } catch (const std::system_error&) {
            // Stopping at the first refusal keeps the indexes without gaps: if index 3 of 4
            // threads fails, workers 1 and 2 remain and size() is 3.
            break;
        }
    }
}

WorkerPool::~WorkerPool() {
    if (workers_.empty()) return;
    job_ = nullptr;
    generation_.fetch_add(1, std::memory_order_release);
    announce(new_job_);
    for (std::thread& worker : workers_) worker.join();
}

void WorkerPool::run_erased(ErasedJob job, void* context) {
    job_ = job;
    context_ = context;
    // Set before the generation changes: a quick worker would otherwise decrement a count of zero
    // and wrap it.
    running_.store(static_cast<std::uint32_t>(workers_.size()), std::memory_order_relaxed);
    generation_.fetch_add(1, std::memory_order_release);
    announce(new_job_);
    job(context, 0);
    for (std::uint32_t left = running_.load(std::memory_order_acquire); left != 0;)
        left = wait_for_change(running_, left, job_done_);
}

void WorkerPool::work(unsigned index) {
    // Matches the counter's initial value, so a worker that gets going only after the first run
    // was announced still takes that job.
    std::uint32_t seen = 0;
    for (;;) {
        seen = wait_for_change(generation_, seen, new_job_);
        if (job_ == nullptr) return;
        job_(context_, index);
        if (running_.fetch_sub(1, std::memory_order_acq_rel) == 1) announce(job_done_);
    }
}
