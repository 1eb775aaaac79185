// Mode d: decodes a QMSH stream from one file into another in constant memory.
#pragma once

#include <cstdio>

#include "engine/run.h"

// Decodes all of input into output through the library's streaming decompressor, then prints the
// two throughput lines, measured from `start` (by the wall clock when its writer thread ran). Warns
// on standard error when the input ends inside a token. Stops at the first failed read or write; reports a history that cannot be had as out
// of memory.
RunOutcome decode_stream(std::FILE* input, std::FILE* output, const RunStart& start);
