// One decoding of a QMSH stream from one file into another in constant memory, through the
// library's streaming decompressor, with no console text of its own.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/run.h"

struct DecodeWatch {
    void* context = nullptr;
    // The compressed input read so far, after each chunk; may be null.
    void (*read)(void* context, std::uint64_t total) = nullptr;
};

struct DecodeResult {
    std::uint64_t consumed = 0;  // compressed bytes read
    std::uint64_t produced = 0;  // decoded bytes
    bool cut_short = false;      // the stream ends inside a token
    std::uint64_t last_token = 0;  // when cut short: the input offset where that token began
    bool threaded = false;       // a writer thread wrote beside the decoding
};

// Decodes all of input into output, or into nothing when output is null (a test of the
// stream). Stops at the first failed read or write (errno tells why); NoMemory, unreported,
// when the history cannot be had. A stream that ends inside a token is decoded as far as its
// complete part goes and completes; `result` tells.
RunOutcome decode_file(std::FILE* input, std::FILE* output, const DecodeWatch& watch, DecodeResult& result);
