// Elapsed processor time and rates, from two readings of the C library's clock.
#pragma once

#include <cstdint>
#include <ctime>

inline double elapsed_seconds(std::clock_t from, std::clock_t to) {
    return static_cast<double>(to - from) / CLOCKS_PER_SEC;
}

// Bytes per second, truncated toward zero; 0 when no time has elapsed.
inline std::uint64_t bytes_per_second(std::uint64_t bytes, double seconds) {
    if (seconds <= 0) return 0;
    return static_cast<std::uint64_t>(static_cast<double>(bytes) / seconds);
}

inline std::uint64_t bytes_per_second(std::uint64_t bytes, std::clock_t from, std::clock_t to) {
    return bytes_per_second(bytes, elapsed_seconds(from, to));
}

inline constexpr int kMiBShift = 20;
inline constexpr int kKiBShift = 10;
