// qmshgrep's help screen and version lines.
#pragma once

#include <cstdio>

void print_help(std::FILE* to);
void print_version(std::FILE* to);
