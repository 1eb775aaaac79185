// Where lines start and end in a buffer of whole lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qmshgrep {

inline bool starts_line(const std::uint8_t* text, std::size_t at) { return at == 0 || text[at - 1] == '\n'; }

inline bool ends_line(const std::uint8_t* text, std::size_t size, std::size_t at) {
    return at == size || text[at] == '\n';
}

// The end of the line holding text[at] (its line feed, or the buffer's end).
inline std::size_t line_end(const std::uint8_t* text, std::size_t size, std::size_t at) {
    if (at >= size) return size;
    const void* feed = std::memchr(text + at, '\n', size - at);
    return feed == nullptr ? size : static_cast<std::size_t>(static_cast<const std::uint8_t*>(feed) - text);
}

// The start of the line holding text[at], or `floor` if the line starts before it.
inline std::size_t line_start(const std::uint8_t* text, std::size_t at, std::size_t floor = 0) {
    while (at > floor && text[at - 1] != '\n') --at;
    return at;
}

// Whether `at` lies in a line: anywhere before the buffer's end, or at the end of a last line that
// lacks its line feed. The end of a buffer whose last line ends with one is past every line.
inline bool inside_lines(const std::uint8_t* text, std::size_t size, std::size_t at) {
    return at < size || (at == size && size > 0 && text[size - 1] != '\n');
}

}  // namespace qmshgrep
