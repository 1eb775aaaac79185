// Sizes and ratios as the summary lines and the progress line show them.
#pragma once

#include <cstdint>
#include <string>

// Three significant digits and a decimal unit: "999 B", "1.00 KB", "24.2 MB", "7.80 GB".
std::string short_size(std::uint64_t bytes);

// The compressed size as a percentage of the decompressed one, two decimals: "32.19%"; "---"
// when the decompressed size is 0.
std::string percentage(std::uint64_t compressed, std::uint64_t decompressed);
