// The QMSH token format.
//
// A QMSH stream is a sequence of tokens and nothing else: no header, no length, no end mark, no
// checksum. The two top bits of a token's first byte select its form:
//
//   00nnnnnn                 literal run of n + 1 raw bytes (1 to 64)
//   01LLLddd b               short match: length LLL + 4 (4 to 11), distance ddd:b + 1 (1 to 2,048)
//   10LLLLLL b1 b0           match of length L + 1 (1 to 64), distance b1:b0 + 1 (1 to 65,536)
//   11LLLLLL b2 b1 b0        match of length L + 1 (1 to 64), distance b2:b1:b0 + 1 (1 to 2^24)
//
// A match copies, byte by byte, from `distance` bytes back in the output, so an overlapping copy
// repeats the last `distance` bytes. A copy from before the first output byte reads zero bytes.
#pragma once

#include <cstdint>

#include "codec/byte_sink.h"

namespace qmsh {

inline constexpr std::uint8_t kFormMask = 0xC0;
inline constexpr std::uint8_t kLiteralForm = 0x00;
inline constexpr std::uint8_t kShortMatchForm = 0x40;
inline constexpr std::uint8_t kMatch16Form = 0x80;
inline constexpr std::uint8_t kMatch24Form = 0xC0;

inline constexpr int kMaxLiteralRun = 64;
inline constexpr int kMaxMatchPiece = 64;
inline constexpr int kShortMatchMinLength = 4;
inline constexpr int kShortMatchMaxLength = 11;
inline constexpr int kShortMatchMaxDistance = 2048;
inline constexpr int kMatch16MaxDistance = 65536;
// The history that a match may reach: the farthest distance, 16 MiB.
inline constexpr std::uint32_t kRingSize = 1u << 24;

// Counts of match tokens written, per form; one per token, so a split match counts per piece.
struct DistanceCounters {
    std::uint64_t distance1 = 0;  // short matches
    std::uint64_t distance2 = 0;  // two-byte-distance matches
    std::uint64_t distance3 = 0;  // three-byte-distance matches
};

// Where the compressor's tokens go: the byte sink and the counters kept with it.
struct TokenOutput {
    ByteSink& sink;
    DistanceCounters counters;
};

// Writes the `pending` bytes data[position - pending] .. data[position - 1] as literal runs of
// at most 64 bytes, oldest first, and sets pending to 0. Writes nothing when pending <= 0.
void write_literal(const std::uint8_t* data, std::int32_t position, std::int32_t& pending,
                   TokenOutput& out);

// Writes a match of any length as tokens of at most 64 bytes with the same distance (1 to 2^24),
// choosing per piece the smallest form that fits. Writes nothing when length <= 0.
void write_match(std::int32_t length, std::int32_t distance, TokenOutput& out);

}  // namespace qmsh
