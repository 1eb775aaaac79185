// A fixed set of threads that run one job at a time together with the calling thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace qmsh {

class WorkerPool {
public:
    // Starts up to threads - 1 workers; a thread the system refuses leaves the pool smaller.
    explicit WorkerPool(unsigned threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The calling thread and the workers that started.
    unsigned size() const { return static_cast<unsigned>(workers_.size()) + 1; }

    // Runs job(0) on the calling thread and job(index) on each worker that is there to start it
    // before job(0) has returned, and returns when all of those have returned. A worker that the
    // system holds back until then sits the run out, so a job must get its work done with any
    // number of helpers, none included. What a job wrote is then visible to the caller, and to
    // every job of the next run.
    template <class Job>
    void run(Job& job) {
        run_erased([](void* context, unsigned index) { (*static_cast<Job*>(context))(index); }, &job);
    }

private:
    using ErasedJob = void (*)(void* context, unsigned index);

    void run_erased(ErasedJob job, void* context);
    void work(unsigned index);
    // Waits until `value` no longer holds `old`; returns what it holds then.
    std::uint32_t wait_for_change(const std::atomic<std::uint32_t>& value, std::uint32_t old);
    // Wakes the threads that sleep in wait_for_change, after a change of what they wait on.
    void wake_sleepers();

    std::vector<std::thread> workers_;
    std::atomic<std::uint32_t> generation_{0};  // one more for every run, and for the stop
    std::atomic<bool> stopping_{false};
    // The current run's generation (bits 63..32), whether it is closed to workers (bit 31), and
    // how many workers it admitted (bits 30..0).
    std::atomic<std::uint64_t> admission_{0};
    std::atomic<std::uint32_t> finished_{0};  // admitted workers whose job has returned
    ErasedJob job_ = nullptr;                 // read only by admitted workers
    void* context_ = nullptr;
    // Sleeping is a condition variable's, not std::atomic's wait: the latter loses wake-ups in
    // the Windows build's C++ library (GCC 12's, where it has no futex to stand on), which hung
    // runs on many threads there.
    std::mutex sleep_mutex_;
    std::condition_variable sleepers_;
};

}  // namespace qmsh
