// The byte scans the search runs over text it does not hand to the matcher: line feeds counted
// for line numbers, the line feeds around a match found, the UTF-8 of a line to be printed checked.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qmshgrep {

// The line feeds in text[0, size), sixteen bytes a step where the processor has vector compares.
std::size_t count_newlines(const std::uint8_t* text, std::size_t size);

// The first (last) line feed in text[0, size), or null.
const std::uint8_t* first_newline(const std::uint8_t* text, std::size_t size);
const std::uint8_t* last_newline(const std::uint8_t* text, std::size_t size);

// The first zero byte in text[0, size) is there: grep's sign of a binary file.
bool has_zero_byte(const std::uint8_t* text, std::size_t size);

// True when text[0, size) is well-formed UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF), as a UTF-8 locale reads it.
bool valid_utf8(const std::uint8_t* text, std::size_t size);

}  // namespace qmshgrep
