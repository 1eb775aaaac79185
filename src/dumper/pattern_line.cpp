#include "dumper/pattern_line.h"

bool read_pattern_line(std::FILE* in, std::string& pattern) {
    pattern.clear();
    bool cut = false;  // a NUL has ended the pattern; the rest of the line is dropped
    int c = std::getc(in);
    if (c == EOF) return false;
    for (; c != EOF && c != '\n'; c = std::getc(in)) {
        if (c == '\0') cut = true;
        if (!cut) pattern += static_cast<char>(c);
    }
    return true;
}
