// The pattern search of mode D: every occurrence of a typed pattern, with its context.
#pragma once

#include <cstdint>
#include <cstdio>

// The context of an occurrence: this many positions before its first byte, and as many from it on.
inline constexpr std::int64_t kContextReach = 340;

// Writes to `out` one numbered context for every occurrence of the NUL-terminated pattern (not
// empty) in the text, overlapping occurrences included. The text ends at its first NUL byte or
// at `length`, whichever comes first; text[length] need not be readable.
void print_contexts(const std::uint8_t* text, std::uint64_t length, const char* pattern, const char* label,
                    std::FILE* out);

// Asks on `out` for one pattern, reads it as one line from `in`, and prints its contexts to `out`.
// An empty line ends the search with nothing more printed; an input that ends first, with a line
// feed that ends the prompt's line. A text holding a zero byte is searched up to it, and standard
// error says so. Stores the NUL terminator at text[length], which must be inside the buffer.
void dump_contexts(std::uint8_t* text, std::uint64_t length, const char* label, std::FILE* in, std::FILE* out);
