/*
 * Formats byte counts and ratios, choosing the unit first and then the decimals that make three
 * digits.
 */
#include "qmsh/sizes.h"

#include <cstdio>

std::string short_size(std::uint64_t bytes) {
    static const char* const kUnits[] = {"B", "KB", "MB", "GB", "TB", "PB", "EB"};
    if (bytes < 1000) return std::to_string(bytes) + " B";
    double value = static_cast<double>(bytes);
    int unit = 0;
    // Rounded as printed, so that 999.96 KB shows as 1.00 MB and not as 1000 KB.
    while (unit < 6 && value >= 999.5) {
        value /= 1000;
        ++unit;
    }
    char text[32];
    // The limits sit where rounding adds a digit: 9,996 bytes is 9.996 KB and prints as `10.0 KB`,
    // not `10.00 KB`.
    const int decimals = value >= 99.95 ? 0 : value >= 9.995 ? 1 : 2;
    std::snprintf(text, sizeof text, "%.*f %s", decimals, value, kUnits[unit]);
    return text;
}

std::string percentage(std::uint64_t compressed, std::uint64_t decompressed) {
    // Avoids a division by zero for empty data.
    if (decompressed == 0) return "---";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f%%", 100.0 * static_cast<double>(compressed) / static_cast<double>(decompressed));
    return text;
}
