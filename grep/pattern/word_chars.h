// grep's word characters (letters, digits and the underscore; in a UTF-8 locale letters and
// digits beyond ASCII too), judged beside a match in a buffer of lines.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qmshgrep {

// Whether the character that ends just before text[at] is a word character. The line feed, the
// buffer's start and bytes that are not valid UTF-8 (in `utf8`) are not.
bool word_char_before(const std::uint8_t* text, std::size_t at, bool utf8);

// Whether the character that starts at text[at] is a word character; the buffer's end is not.
bool word_char_at(const std::uint8_t* text, std::size_t size, std::size_t at, bool utf8);

// The length of the valid UTF-8 sequence at text[at, size) and its code point, or 0 when the
// bytes there do not begin one.
std::size_t decode_utf8(const std::uint8_t* text, std::size_t size, std::size_t at, char32_t& code_point);

// Whether text[at] continues a valid UTF-8 character that began before it, so that `at` is no
// place for an empty match.
bool splits_character(const std::uint8_t* text, std::size_t size, std::size_t at);

// Whether a code point beyond ASCII is a letter or digit as the C library's UTF-8 locale says.
bool wide_alnum(char32_t code_point);

}  // namespace qmshgrep
