// The console lines of a compression run: table size, progress per block, and the report.
#pragma once

#include <cstdint>
#include <cstdio>

#include "quillmarsh/qmsh.h"

void print_table_size_line();

// One progress line, ended by a carriage return so that the next block's line overwrites it, and
// flushed so that it shows at once. block_index counts from 0 and picks the spinner.
void print_progress_line(std::uint64_t block_index, std::uint64_t block_size, std::uint64_t position,
                         std::uint64_t kib_per_second);

// The 14-line report after the run's final newline.
void print_compression_report(std::FILE* to, const qmsh_compress_counters& counters, double seconds);
