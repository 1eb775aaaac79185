// Mode d: decodes a QMSH stream from one file into another in constant memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "codec/output_windows.h"
#include "run_outcome.h"

// The history ring starts on a 2 MiB boundary inside its buffer, so that whole large pages can
// back it (the large page size of x86-64).
inline constexpr std::size_t kRingAlignment = std::size_t{2} << 20;
// The zero-filled buffer that decode_stream takes: the ring window's and room to align it.
inline constexpr std::size_t kStreamBufferSize = qmsh::RingWindow::kBufferSize + kRingAlignment;

// Decodes all of input into output through a zero-filled buffer of kStreamBufferSize bytes
// holding the history ring, then prints the two throughput lines, measured from `start`. Warns
// on standard error when the input ends inside a token. Stops at the first failed read or write.
RunOutcome decode_stream(std::FILE* input, std::FILE* output, std::uint8_t* buffer, std::clock_t start);
