// A fixed set of threads that run one job at a time together with the calling thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class WorkerPool {
public:
    // Starts up to threads - 1 workers; a thread the system refuses leaves the pool smaller.
    explicit WorkerPool(unsigned threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The calling thread and the workers that started.
    unsigned size() const { return static_cast<unsigned>(workers_.size()) + 1; }

    // Runs job(index) once for every index from 0 to size() - 1, index 0 on the calling thread,
    // and returns when all of them have returned. What a job wrote is then visible to the caller,
    // and to every job of the next run.
    template <class Job>
    void run(Job& job) {
        run_erased([](void* context, unsigned index) { (*static_cast<Job*>(context))(index); }, &job);
    }

private:
    using ErasedJob = void (*)(void* context, unsigned index);

    void run_erased(ErasedJob job, void* context);
    void work(unsigned index);
    // Waits until `value` no longer holds `old`, spinning first, then asleep on `changed`; returns
    // what it holds then.
    std::uint32_t wait_for_change(const std::atomic<std::uint32_t>& value, std::uint32_t old,
                                  std::condition_variable& changed);
    // Wakes the threads asleep on `changed` after a change of the value they wait on.
    void announce(std::condition_variable& changed);

    std::vector<std::thread> workers_;
    std::atomic<std::uint32_t> generation_{0};  // one more for every run, and for the stop
    std::atomic<std::uint32_t> running_{0};     // workers still in the current job
    ErasedJob job_ = nullptr;                   // nullptr: stop
    void* context_ = nullptr;
    // Sleeping waits take this lock to test their value, so a change announced after it cannot be
    // missed.
    std::mutex sleep_lock_;
    std::condition_variable new_job_;
    std::condition_variable job_done_;
};
