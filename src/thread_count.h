// The number of threads modes c and C compress on.
#pragma once

#include <optional>

#include "compress/parallel_compressor.h"

// What the environment variable QUILLMARSH_THREADS asks for: a whole number from 1 up (above
// kMaxCompressionThreads it counts as that). Unset, the processors this process may run on. Any
// other value is reported on standard error, after `program` and a colon, and gives nothing.
std::optional<unsigned> compression_threads(const char* program);
