// Mode d: decodes a QMSH stream from one file into another in constant memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>

#include "run_outcome.h"

// Decodes all of input into output through the 16 MiB zero-filled history ring, then prints the
// two throughput lines, measured from `start`. Warns on standard error when the input ends inside
// a token. Stops at the first failed read or write.
RunOutcome decode_stream(std::FILE* input, std::FILE* output, std::uint8_t* ring, std::clock_t start);
