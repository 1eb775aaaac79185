// Mode D: decodes a QMSH text wholly into memory, reports on it, writes it out, then searches it.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/run.h"
#include "output_file.h"

// The text buffer as first allocated, before its size is known: 513 MiB.
inline constexpr std::uint64_t kTextBufferSize = 537919488;
// Exit status when the memory for the text cannot be had.
inline constexpr int kExitNoTextMemory = 13;

// Allocates the text buffer, decodes all of input into it, prints the throughput, line, ratio and
// copy-benchmark lines, writes the text to output and commits it, then asks for a pattern on
// standard input and prints its contexts, each labelled with `label`. NoTextMemory when the text
// does not fit in memory, before anything is written to output.
RunOutcome decode_in_memory(std::FILE* input, OutputFile& output, const char* label);
