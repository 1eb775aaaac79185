// A run of one of the programs' modes: the readings it is timed from, its seconds and rates, and
// how it ended.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>

// How a mode's run ended, for the front end to turn into messages and an exit status.
enum class RunOutcome {
    Completed,
    InputFailed,   // a read failed (errno tells why); not taken for the end of the input
    OutputFailed,  // a write failed (errno tells why)
    NoMemory,      // the working buffers could not be had; already reported
    NoTextMemory,  // mode D's text could not be held in memory; already reported
};

// The readings taken first thing in main, from which the runs measure their time.
struct RunStart {
    std::clock_t processor;                      // the C library's clock
    std::chrono::steady_clock::time_point wall;  // a monotonic wall clock
};

inline double elapsed_seconds(std::clock_t from, std::clock_t to) {
    return static_cast<double>(to - from) / CLOCKS_PER_SEC;
}

// The seconds of a run, for its rates and its report. Where the run works on one thread they are
// the processor time that the C library's clock counts, as the format's reports always measured
// them. Where other threads work beside it (a parallel compression, a decoder's writer or
// prefault thread) they are wall-clock seconds from a monotonic clock: processor time summed over
// the threads would show the run slower than it is.
struct RunClock {
    RunStart start;
    bool wall;  // other threads work beside the run's own

    double seconds() const {
        if (!wall) return elapsed_seconds(start.processor, std::clock());
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start.wall).count();
    }
};

// Bytes per second, truncated toward zero; 0 when no time has elapsed.
inline std::uint64_t bytes_per_second(std::uint64_t bytes, double seconds) {
    if (seconds <= 0) return 0;
    return static_cast<std::uint64_t>(static_cast<double>(bytes) / seconds);
}

inline constexpr int kMiBShift = 20;
inline constexpr int kKiBShift = 10;
