// qmsh's help screen and version lines.
#pragma once

#include <cstdio>

void print_help(std::FILE* to);

// "qmsh VERSION" and the version of the library linked.
void print_version(std::FILE* to);
