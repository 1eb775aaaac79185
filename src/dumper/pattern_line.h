// The one line of standard input that holds the pattern of mode D.
#pragma once

#include <cstddef>
#include <cstdio>

// Room for the longest pattern and its NUL.
inline constexpr std::size_t kMaxPatternLength = 256;
inline constexpr std::size_t kPatternBufferSize = kMaxPatternLength + 1;

// Reads one line into `pattern` as a NUL-terminated string without its line feed; every other
// byte, a carriage return included, is kept. A longer line keeps its first 256 bytes and the rest
// of it is read and dropped. An input that ends or fails before any byte gives the empty string.
// A NUL byte typed into the line ends the pattern there. Returns the pattern's length.
std::size_t read_pattern_line(std::FILE* in, char (&pattern)[kPatternBufferSize]);
