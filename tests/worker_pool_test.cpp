// The worker pool: every run does all its work whoever joins it, no worker runs a job twice in one
// run, and what a run's jobs wrote is seen by the caller.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "system/worker_pool.h"

using namespace qmsh;

namespace {

TEST(WorkerPool, EveryRunDoesAllItsPiecesOnceAndEachIndexRunsAtMostOnce) {
    WorkerPool pool(6);
    ASSERT_EQ(pool.size(), 6u) << "the pool started fewer threads than asked";
    constexpr unsigned kPieces = 64;
    std::vector<int> done(kPieces);
    std::atomic<unsigned> next{0};
    std::vector<std::atomic<int>> runs_of(pool.size());
    std::atomic<unsigned> joined{0};
    unsigned helped = 0;
    constexpr int kRuns = 3000;
    constexpr int kWaitingEvery = 100;
    for (int run = 0; run < kRuns; ++run) {
        std::fill(done.begin(), done.end(), 0);
        next.store(0);
        joined.store(0);
        for (auto& count : runs_of) count.store(0);
        auto job = [&](unsigned index) {
            runs_of[index].fetch_add(1);
            if (index != 0) joined.fetch_add(1);
            // Most runs are over before a worker wakes, and the workers sit them out; in some the
            // calling thread's part waits for a worker, so that workers are seen to take part.
            if (index == 0 && run % kWaitingEvery == 0) {
                while (joined.load() == 0) std::this_thread::yield();
            }
            for (unsigned piece; (piece = next.fetch_add(1)) < kPieces;) ++done[piece];
        };
        pool.run(job);
        for (unsigned piece = 0; piece < kPieces; ++piece) ASSERT_EQ(done[piece], 1) << "run " << run;
        ASSERT_EQ(runs_of[0].load(), 1);
        for (unsigned index = 1; index < pool.size(); ++index) {
            ASSERT_LE(runs_of[index].load(), 1) << "run " << run << ", worker " << index;
            helped += static_cast<unsigned>(runs_of[index].load());
        }
    }
    EXPECT_GE(helped, static_cast<unsigned>(kRuns / kWaitingEvery));
}

}  // namespace
