/*
 * Derives output names by adding the suffix or cutting it off, with one check deciding whether it
 * is there.
 */
#include "qmsh/names.h"

#include <cctype>
#include <cstring>

#include "platform/platform.h"

bool has_compressed_suffix(const std::string& path) {
    const std::size_t suffix_size = std::strlen(kSuffix);
    // The extra 1 keeps a bare `.QMSH` from counting, since cutting it would leave no file name.
    if (path.size() < platform::name_start(path) + suffix_size + 1) return false;
    const std::size_t at = path.size() - suffix_size;
    for (std::size_t i = 0; i < suffix_size; ++i)
        if (std::toupper(static_cast<unsigned char>(path[at + i])) != kSuffix[i]) return false;
    return true;
}

std::string compressed_name(const std::string& path) { return path + kSuffix; }

std::optional<std::string> decompressed_name(const std::string& path) {
    if (!has_compressed_suffix(path)) return std::nullopt;
    return path.substr(0, path.size() - std::strlen(kSuffix));
}
