// Paired timing on a noisy machine: every call runs once in each round, so that calls compared
// with each other ran close together in time, and each round starts one call further on, so that
// no call always runs right after the same one.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <vector>

namespace bench {

// A call that does its work once and returns the seconds its timed part took; `warm_up` is true
// in the round that is not counted (a call may check its results more thoroughly there).
using TimedCall = std::function<double(bool warm_up)>;

// Seconds of each call in each counted round: result[call][round], after one warm-up round.
inline std::vector<std::vector<double>> paired_rounds(int rounds, const std::vector<TimedCall>& calls) {
    std::vector<std::vector<double>> seconds(calls.size());
    for (int round = 0; round <= rounds; ++round) {
        for (std::size_t step = 0; step < calls.size(); ++step) {
            const std::size_t call = (step + static_cast<std::size_t>(round)) % calls.size();
            const double taken = calls[call](round == 0);
            if (round > 0) seconds[call].push_back(taken);
        }
    }
    return seconds;
}

inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The median over rounds of one call's time divided by its peer's in the same round.
inline double median_ratio(const std::vector<double>& seconds, const std::vector<double>& peer_seconds) {
    std::vector<double> ratios;
    for (std::size_t round = 0; round < seconds.size() && round < peer_seconds.size(); ++round)
        ratios.push_back(seconds[round] / peer_seconds[round]);
    return median(ratios);
}

template <typename Work>
double seconds_of(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace bench
