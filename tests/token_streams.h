// Made-up QMSH streams of many 16 MiB pieces, written token by token: each piece either keeps its
// matches inside itself (an independent piece) or reaches back across its start, and either
// begins at a token boundary or inside a token that crosses it. Long matches keep the streams
// small for their output, so that a test decodes several pieces in a few milliseconds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "bytes.h"

namespace token_streams {

inline constexpr std::uint64_t kPiece = std::uint64_t{1} << 24;

struct PieceShape {
    bool reaches_back;  // its matches may reach before its start
    bool token_crosses_start;  // a token runs over its start (the first piece's start: never)
};

// The shapes the tests build streams of: a piece on its own, one that a match reaches out of, and
// one that a token also runs into.
inline constexpr PieceShape kAlone{false, false};
inline constexpr PieceShape kReaching{true, false};
inline constexpr PieceShape kCrossed{true, true};

struct MadeStream {
    Bytes bytes;
    std::uint64_t output_size = 0;
    // The input offset of each piece's first token, where its start is a token boundary.
    std::vector<std::size_t> boundaries;
};

class StreamWriter {
public:
    explicit StreamWriter(std::uint64_t seed) : random_(seed) {}

    void literals(std::uint32_t count) {
        out_.bytes.push_back(static_cast<std::uint8_t>(count - 1));
        for (std::uint32_t i = 0; i < count; ++i) out_.bytes.push_back(static_cast<std::uint8_t>(random_()));
        out_.output_size += count;
    }

    // A match of 1 to 64 bytes at a distance of 1 to 2^24, in the smallest form that holds it.
    void match(std::uint32_t length, std::uint32_t distance) {
        const std::uint32_t d = distance - 1;
        if (length >= 4 && length <= 11 && distance <= 2048) {
            out_.bytes.push_back(static_cast<std::uint8_t>(0x40 | ((length + 4) << 3) | (d >> 8)));
            out_.bytes.push_back(static_cast<std::uint8_t>(d));
        } else if (distance <= 65536) {
            out_.bytes.push_back(static_cast<std::uint8_t>(0x80 | (length - 1)));
            out_.bytes.push_back(static_cast<std::uint8_t>(d >> 8));
            out_.bytes.push_back(static_cast<std::uint8_t>(d));
        } else {
            out_.bytes.push_back(static_cast<std::uint8_t>(0xC0 | (length - 1)));
            out_.bytes.push_back(static_cast<std::uint8_t>(d >> 16));
            out_.bytes.push_back(static_cast<std::uint8_t>(d >> 8));
            out_.bytes.push_back(static_cast<std::uint8_t>(d));
        }
        out_.output_size += length;
    }

    // The tokens of a piece whose output runs from `start` up to `end`, in the shape asked for;
    // the output may already be past `start`, by a token that crossed it.
    void piece(std::uint64_t start, std::uint64_t end, const PieceShape& shape) {
        if (out_.output_size == start) {
            if (start != 0) out_.boundaries.push_back(out_.bytes.size());
            literals(1 + random_() % 64);
        }
        while (out_.output_size < end) {
            const std::uint64_t left = end - out_.output_size;
            const std::uint64_t here = out_.output_size - start;
            const auto length = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, 1 + random_() % 64));
            const std::uint64_t reach = std::min<std::uint64_t>(shape.reaches_back ? out_.output_size : here, kPiece);
            if (random_() % 8 == 0 || reach == 0) {
                literals(length);
                continue;
            }
            // Often far, so that a reaching piece reaches out of itself early.
            const std::uint64_t distance = random_() % 2 == 0 ? reach - random_() % std::min<std::uint64_t>(reach, 4096)
                                                              : 1 + random_() % reach;
            match(length, static_cast<std::uint32_t>(distance));
        }
    }

    // A token that runs over the next piece's start: a match whose last bytes lie past it.
    void crossing_token() {
        const std::uint64_t reach = std::min<std::uint64_t>(out_.output_size, kPiece);
        match(64, static_cast<std::uint32_t>(reach));
    }

    MadeStream& stream() { return out_; }

private:
    std::mt19937_64 random_;
    MadeStream out_;
};

// Pieces of kPiece bytes in the shapes given, the last one of `tail` bytes (a whole piece for 0).
inline MadeStream make_stream(const std::vector<PieceShape>& shapes, std::uint64_t tail, std::uint64_t seed) {
    StreamWriter writer(seed);
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const std::uint64_t start = i * kPiece;
        const bool last = i + 1 == shapes.size();
        const bool next_crosses = !last && shapes[i + 1].token_crosses_start;
        // A crossing token takes the last 32 bytes of the piece and the first 32 of the next.
        const std::uint64_t end = last ? start + (tail != 0 ? tail : kPiece) : start + kPiece - (next_crosses ? 32 : 0);
        writer.piece(start, end, shapes[i]);
        if (next_crosses) writer.crossing_token();
    }
    return std::move(writer.stream());
}

}  // namespace token_streams
