// One decoding of a QMSH file on several threads, through the library's parallel decoder, with
// no console text of its own. The input is read where it lies, through a file mapping; a regular
// output file gets its pieces written in place at their offsets, and any other output (a pipe, a
// device, nothing for a test) the pieces in order, a batch of them at a time.
#pragma once

#include <cstdio>

#include "engine/decode_file.h"
#include "engine/run.h"

// Decodes input into output (null: nothing, a test) on `threads` threads (0: one per processor)
// as decode_file does, with the same results. False, having read and written nothing, when the
// input is no regular file that can be mapped: the caller then decodes it with decode_file.
bool decode_file_in_parallel(std::FILE* input, std::FILE* output, unsigned threads, const DecodeWatch& watch,
                             DecodeResult& result, RunOutcome& outcome);

// decode_file on `threads` threads: on one, decode_file itself, in constant memory; on any other
// number, a regular input file through the parallel decoder, and any other input through
// decode_file.
RunOutcome decode_file_on_threads(std::FILE* input, std::FILE* output, unsigned threads, const DecodeWatch& watch,
                                  DecodeResult& result);
