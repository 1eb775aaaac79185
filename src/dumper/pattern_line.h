// The one line of standard input that holds the pattern of mode D.
#pragma once

#include <cstdio>
#include <string>

// Reads one line into `pattern`, without its line feed; every other byte, a carriage return
// included, is kept, however long the line. A NUL byte typed into the line ends the pattern there
// and the rest of the line is read and dropped. False when the input ended or failed before any
// byte of a line, which leaves the pattern empty.
bool read_pattern_line(std::FILE* in, std::string& pattern);
