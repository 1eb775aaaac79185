// QMSH streams for the search tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "quillmarsh/qmsh.h"

namespace qmshgrep {

// The text as one QMSH stream made of streams of 256 KiB pieces each (streams concatenate): a
// compression of up to 1 MiB keeps to a small part of the match table, so the tests stay small in
// memory, under the sanitizers too. The decoder's pieces and history are the same either way. A
// piece met before (a text that repeats a block of 256 KiB) is compressed once: each compression
// takes and frees its table, which the sanitizers make slow.
inline std::string compressed(const std::string& text) {
    constexpr std::size_t kPiece = std::size_t{256} << 10;
    static std::mutex mutex;
    static std::map<std::size_t, std::string> seen;  // by the piece's hash
    const std::lock_guard lock(mutex);
    std::string stream;
    for (std::size_t at = 0; at < text.size(); at += kPiece) {
        const std::size_t size = std::min(kPiece, text.size() - at);
        std::string& part = seen[std::hash<std::string_view>{}(std::string_view(text).substr(at, size))];
        if (part.empty()) {
            part.resize(qmsh_compress_bound(size));
            std::size_t written = 0;
            EXPECT_EQ(qmsh_compress(text.data() + at, size, part.data(), part.size(), &written, nullptr), QMSH_OK);
            part.resize(written);
        }
        stream += part;
    }
    return stream;
}

}  // namespace qmshgrep
