#include "dumper/pattern_line.h"

#include <cstring>

std::size_t read_pattern_line(std::FILE* in, char (&pattern)[kPatternBufferSize]) {
    // Zero-filled first, so that a line feed anywhere in the buffer is the one that ended the line.
    std::memset(pattern, 0, sizeof pattern);
    if (std::fgets(pattern, sizeof pattern, in) == nullptr) {
        pattern[0] = '\0';
        return 0;
    }
    if (std::memchr(pattern, '\n', sizeof pattern) == nullptr) {
        for (int c = std::getc(in); c != EOF && c != '\n'; c = std::getc(in)) {
        }
    }
    std::size_t length = std::strlen(pattern);
    if (length != 0 && pattern[length - 1] == '\n') pattern[--length] = '\0';
    return length;
}
