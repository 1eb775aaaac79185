// The seconds of a compression run. On one thread they are the processor time that the C
// library's clock counts, as for every other mode. On more they are wall-clock seconds from a
// monotonic clock: processor time summed over the threads would show the run several times
// slower than it is.
#pragma once

#include <chrono>
#include <ctime>

#include "rates.h"
#include "run_start.h"

struct CompressionClock {
    RunStart start;
    bool wall;  // more than one thread

    double seconds() const {
        if (!wall) return elapsed_seconds(start.processor, std::clock());
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start.wall).count();
    }
};
