/*
 * Formats numbers for display and builds a one-line description of the machine; both
 * floating-point formats pass values from 100 up to `grouped`, so separators are made in one
 * place.
 */
#include "table.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <thread>

namespace bench {

std::string grouped(std::size_t value) {
    const std::string digits = std::to_string(value);
    std::string text;
    for (std::size_t at = 0; at < digits.size(); ++at) {
        // A comma goes in where a multiple of three digits remains: 24164911 gets one at indexes 2
        // and 5, while `at > 0` keeps 100 from becoming ",100".
        if (at > 0 && (digits.size() - at) % 3 == 0) text += ',';
        text += digits[at];
    }
    return text;
}

std::string rounded(double value) {
    char text[32];
    if (value >= 100) return grouped(static_cast<std::size_t>(std::llround(value)));
    if (value >= 10) std::snprintf(text, sizeof text, "%.1f", value);
    else if (value >= 1) std::snprintf(text, sizeof text, "%.2f", value);
    else std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

std::string ratio_text(double value) {
    if (value >= 100) return grouped(static_cast<std::size_t>(std::llround(value)));
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

namespace {

std::string processor_name() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line)) {
        // `rfind` from position 0 can match only at the line's start, so this is a prefix test.
        if (line.rfind("model name", 0) != 0) continue;
        const std::size_t colon = line.find(':');
        // Skips the colon and the character after it; the bound keeps `substr` from throwing on a
        // line that ends at the colon.
        if (colon != std::string::npos && colon + 2 <= line.size()) return line.substr(colon + 2);
    }
    return "unknown processor";
}

}  // namespace

std::string machine_description() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
    return std::string(date) + ", " + processor_name() + ", " + std::to_string(std::thread::hardware_concurrency()) +
           " cores";
}

}  // namespace bench
