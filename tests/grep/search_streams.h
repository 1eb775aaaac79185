// QMSH streams for the search tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "quillmarsh/qmsh.h"

namespace qmshgrep {

// The text as one QMSH stream made of streams of 256 KiB pieces each (streams concatenate): a
// compression of up to 1 MiB keeps to a small part of the match table, so the tests stay small in
// memory, under the sanitizers too. The decoder's pieces and history are the same either way.
inline std::string compressed(const std::string& text) {
    constexpr std::size_t kPiece = std::size_t{256} << 10;
    std::string stream;
    for (std::size_t at = 0; at < text.size(); at += kPiece) {
        const std::size_t size = std::min(kPiece, text.size() - at);
        std::string part(qmsh_compress_bound(size), '\0');
        std::size_t written = 0;
        EXPECT_EQ(qmsh_compress(text.data() + at, size, part.data(), part.size(), &written, nullptr), QMSH_OK);
        stream.append(part, 0, written);
    }
    return stream;
}

}  // namespace qmshgrep
