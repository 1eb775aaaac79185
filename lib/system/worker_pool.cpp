#include "system/worker_pool.h"

#include <chrono>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qmsh {

namespace {

// The jobs follow each other within about a millisecond, so a waiting thread first spins this
// long before it sleeps: falling asleep and being woken would cost more than the gap.
constexpr auto kSpinTime = std::chrono::microseconds(200);

constexpr std::uint64_t kClosed = std::uint64_t{1} << 31;
constexpr std::uint64_t kAdmittedMask = kClosed - 1;

void pause_briefly() {
#if defined(__SSE2__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

}  // namespace

std::uint32_t WorkerPool::wait_for_change(const std::atomic<std::uint32_t>& value, std::uint32_t old) {
    const auto spin_end = std::chrono::steady_clock::now() + kSpinTime;
    for (unsigned round = 0;; ++round) {
        const std::uint32_t now = value.load(std::memory_order_acquire);
        if (now != old) return now;
        pause_briefly();
        if (round % 64 == 63 && std::chrono::steady_clock::now() > spin_end) break;
    }
    std::unique_lock<std::mutex> lock(sleep_mutex_);
    std::uint32_t now = old;
    sleepers_.wait(lock, [&] { return (now = value.load(std::memory_order_acquire)) != old; });
    return now;
}

void WorkerPool::wake_sleepers() {
    // Taken once after the change, so that a thread between its last look and its sleep is
    // asleep before the notification, never missing it.
    { const std::lock_guard<std::mutex> lock(sleep_mutex_); }
    sleepers_.notify_all();
}

WorkerPool::WorkerPool(unsigned threads) {
    if (threads <= 1) return;
    workers_.reserve(threads - 1);
    for (unsigned index = 1; index < threads; ++index) {
        // The one place where the standard library reports by exception: a thread it cannot start.
        try {
            workers_.emplace_back(&WorkerPool::work, this, index);
        } catch (const std::system_error&) {
            break;
        }
    }
}

WorkerPool::~WorkerPool() {
    if (workers_.empty()) return;
    stopping_.store(true, std::memory_order_relaxed);
    generation_.fetch_add(1, std::memory_order_release);
    wake_sleepers();
    for (std::thread& worker : workers_) worker.join();
}

void WorkerPool::run_erased(ErasedJob job, void* context) {
    job_ = job;
    context_ = context;
    finished_.store(0, std::memory_order_relaxed);
    const std::uint32_t generation = generation_.load(std::memory_order_relaxed) + 1;
    admission_.store(std::uint64_t{generation} << 32, std::memory_order_release);
    generation_.store(generation, std::memory_order_release);
    wake_sleepers();
    job(context, 0);
    const auto admitted =
        static_cast<std::uint32_t>(admission_.fetch_or(kClosed, std::memory_order_acq_rel) & kAdmittedMask);
    for (std::uint32_t done = finished_.load(std::memory_order_acquire); done != admitted;)
        done = wait_for_change(finished_, done);
}

void WorkerPool::work(unsigned index) {
    std::uint32_t seen = 0;
    for (;;) {
        seen = wait_for_change(generation_, seen);
        if (stopping_.load(std::memory_order_relaxed)) return;
        // Admitted only to the run it woke for, and only while that run is open.
        std::uint64_t admission = admission_.load(std::memory_order_acquire);
        bool admitted = false;
        while ((admission >> 32) == seen && (admission & kClosed) == 0) {
            if (admission_.compare_exchange_weak(admission, admission + 1, std::memory_order_acq_rel)) {
                admitted = true;
                break;
            }
        }
        if (!admitted) continue;
        job_(context_, index);
        finished_.fetch_add(1, std::memory_order_acq_rel);
        wake_sleepers();
    }
}

}  // namespace qmsh
