// Number formats of the benchmark's tables and the description of the machine they ran on.
#pragma once

#include <cstddef>
#include <string>

namespace bench {

// 24164911 as "24,164,911".
std::string grouped(std::size_t value);
// A rate or a time with the digits that its size deserves: "3,004", "81.2", "0.009".
std::string rounded(double value);
// Two decimals below 100: "1.38", "1,097".
std::string ratio_text(double value);
// "2026-12-31 17:25 UTC, AMD EPYC (from /proc/cpuinfo), 15 cores".
std::string machine_description();

}  // namespace bench
