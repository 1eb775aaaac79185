// The seconds of a run, for its rates and its report. Where the run works on one thread they are
// the processor time that the C library's clock counts, as the format's reports always measured
// them. Where other threads work beside it (a parallel compression, a decoder's writer or
// prefault thread) they are wall-clock seconds from a monotonic clock: processor time summed over
// the threads would show the run slower than it is.
#pragma once

#include <chrono>
#include <ctime>

#include "rates.h"
#include "run_start.h"

struct RunClock {
    RunStart start;
    bool wall;  // other threads work beside the run's own

    double seconds() const {
        if (!wall) return elapsed_seconds(start.processor, std::clock());
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start.wall).count();
    }
};
