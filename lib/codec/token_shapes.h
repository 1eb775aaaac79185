// What a token's header byte says about the token: the one rule by which every reader takes the
// stream apart (the fast loop, the careful path, the size scan, and a token that a slice boundary
// cut in two).
#pragma once

#include <cstdint>

#include "codec/tokens.h"
#include "codec/unaligned.h"
#include "quillmarsh/qmsh.h"

namespace qmsh {

// A token, told by its header byte h:
//   length          bytes it outputs
//   size            its bytes in the input, the header included
//   distance_shift, distance_mask
//                   where distance - 1 lies in the big-endian word of the token's first four bytes
//                   (the short match keeps the high three bits of it in the header itself)
//   distance_base   what is added to that field: 1 for a match. A literal run has no distance;
//                   its base is the nearest distance that 16-byte moves copy without overlap, so
//                   that the fast loop's one test for an overlapping match passes it by.
struct TokenShape {
    std::uint8_t length;
    std::uint8_t size;
    std::uint8_t distance_shift;
    std::uint8_t distance_base;
    std::uint32_t distance_mask;
};

inline constexpr std::uint8_t kLiteralDistanceBase = 16;

// The forms' fields. A literal run's count and a long match's length fill the header's low six
// bits; the short match's header holds a 3-bit length field above three bits of its distance.
inline constexpr std::uint8_t kSixBitField = 0x3F;
inline constexpr int kShortLengthShift = 3;
inline constexpr std::uint8_t kShortLengthField = 0x07;
inline constexpr int kShortDistanceBits = 11;

constexpr TokenShape token_shape(std::uint8_t h) {
    const auto six_bit_length = static_cast<std::uint8_t>((h & kSixBitField) + 1);
    switch (h & kFormMask) {
    case kLiteralForm:
        return {six_bit_length, static_cast<std::uint8_t>(1 + six_bit_length), 0, kLiteralDistanceBase, 0};
    case kShortMatchForm:
        return {static_cast<std::uint8_t>(((h >> kShortLengthShift) & kShortLengthField) + kShortMatchMinLength), 2,
                16, 1, (1u << kShortDistanceBits) - 1};
    case kMatch16Form:
        return {six_bit_length, 3, 8, 1, 0xFFFFu};
    default:
        return {six_bit_length, 4, 0, 1, 0xFFFFFFu};
    }
}

struct TokenShapes {
    TokenShape of[256];
    constexpr TokenShapes() : of() {
        for (int h = 0; h < 256; ++h) of[h] = token_shape(static_cast<std::uint8_t>(h));
    }
};
inline constexpr TokenShapes kTokenShapes;

// The longest a token can be: a header and 64 literal bytes.
inline constexpr int kMaxTokenSize = QMSH_LARGEST_TOKEN;

// The most output per byte of a token, the bound that the public header gives callers.
constexpr bool output_per_byte_at_most(unsigned bound) {
    for (const TokenShape& shape : kTokenShapes.of)
        if (shape.length > bound * shape.size) return false;
    return true;
}

static_assert(kMaxTokenSize == 1 + kMaxLiteralRun && kTokenShapes.of[0x3F].size == kMaxTokenSize);
static_assert(output_per_byte_at_most(QMSH_OUTPUT_PER_INPUT_BYTE) && !output_per_byte_at_most(QMSH_OUTPUT_PER_INPUT_BYTE - 1));
static_assert(kTokenShapes.of[0x40].length == kShortMatchMinLength && kTokenShapes.of[0x7F].length == kShortMatchMaxLength);
static_assert(kTokenShapes.of[0xFF].length == kMaxMatchPiece && kTokenShapes.of[0xFF].size == 4);

// The distance of the token at `token` (a literal run's base for a literal run); four bytes are
// readable there.
inline std::uint32_t token_distance(const std::uint8_t* token, const TokenShape& shape) {
    const std::uint32_t word = load32_big_endian(token);
    return ((word >> shape.distance_shift) & shape.distance_mask) + shape.distance_base;
}

}  // namespace qmsh
