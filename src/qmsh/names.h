// The default names of outputs: FILE.QMSH from FILE, and FILE from FILE.QMSH.
#pragma once

#include <optional>
#include <string>

inline constexpr const char* kSuffix = ".QMSH";

// True when the file's name ends in the suffix, in any case, after at least one character of its
// own.
bool has_compressed_suffix(const std::string& path);

// The name a compression of `path` writes.
std::string compressed_name(const std::string& path);

// The name a decompression of `path` writes: `path` without the suffix; nothing when it has none.
std::optional<std::string> decompressed_name(const std::string& path);
