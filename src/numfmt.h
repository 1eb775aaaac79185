// Grouped-number formatting for the console reports.
//
// Every function writes into a buffer the caller owns and returns a pointer into it; nothing
// allocates or keeps state. The grouped forms take a 27-byte buffer: they build the plain digit
// string at its front as scratch and the grouped text right-aligned at its back, ending at index
// 25 with the NUL at index 26. Valid bases are 2 to 36; digits above 9 are lower-case letters.
#pragma once

#include <cstdint>

// Size of the buffer the grouped forms need: 20 digits, 6 commas and the NUL.
inline constexpr int kGroupedBufferSize = 27;
// Callers that want a 13-character zero-padded field (d,ddd,ddd,ddd) print from this index.
inline constexpr int kNarrowFieldIndex = 13;

// Grouped in threes with commas, as long as the value needs. Returns the text's first character.
char* grouped_text(std::uint64_t value, char* buffer, std::int32_t base);
// Grouped and zero-padded to 20 digits (26 characters). Returns buffer.
char* zero_padded_grouped_text(std::uint64_t value, char* buffer, std::int32_t base);
