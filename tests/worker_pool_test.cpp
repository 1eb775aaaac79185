// The worker pool: every run does all its work whoever joins it, no worker runs a job twice in one
// run, and what a run's jobs wrote is seen by the caller.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "compress/worker_pool.h"

namespace {

TEST(WorkerPool, EveryRunDoesAllItsPiecesOnceAndEachIndexRunsAtMostOnce) {
    WorkerPool pool(6);
    ASSERT_EQ(pool.size(), 6u) << "the pool started fewer threads than asked";
    constexpr unsigned kPieces = 64;
    std::vector<int> done(kPieces);
    std::atomic<unsigned> next{0};
    std::vector<std::atomic<int>> runs_of(pool.size());
    unsigned helped = 0;
    for (int run = 0; run < 3000; ++run) {
        std::fill(done.begin(), done.end(), 0);
        next.store(0);
        for (auto& count : runs_of) count.store(0);
        auto job = [&](unsigned index) {
            runs_of[index].fetch_add(1);
            // Every other run the calling thread's part returns at once when it finds nothing left,
            // so that workers arrive late and sit the run out.
            if (index != 0 && run % 2 == 1) std::this_thread::yield();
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
    // The workers took part at all.
    EXPECT_GT(helped, 0u);
}

}  // namespace
