// The readings taken first thing in main, from which the runs measure their time.
#pragma once

#include <chrono>
#include <ctime>

struct RunStart {
    std::clock_t processor;                      // the C library's clock
    std::chrono::steady_clock::time_point wall;  // a monotonic wall clock
};
