// The number of threads modes c and C ask the library to compress on.
#pragma once

#include <optional>

// The count that leaves the choice to the library: one thread per processor the process may run on.
inline constexpr unsigned kLibraryDefaultThreads = 0;

// What the environment variable QUILLMARSH_THREADS asks for: a whole number from 1 up (the library
// runs on at most its own limit of them). Unset, kLibraryDefaultThreads. Any other value is
// reported on standard error, after `program` and a colon, and gives nothing.
std::optional<unsigned> compression_threads(const char* program);
