// The progress line of one file's run, and the failures that every operation reports alike.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "engine/decode_file.h"

// Shows the share of the input read (when its size is known) and the rate, as the run reads.
class Progress {
public:
    Progress(const std::string& label, std::FILE* input);

    // A watcher's read call: `context` is a Progress.
    static void show(void* context, std::uint64_t read);

private:
    const std::string& label_;
    std::optional<std::uint64_t> size_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// "qmsh: NAME: " and the system's text for `error`; false.
bool fail(const char* name, int error);

// A stream that ends inside a token, with the offset where that token began; false.
bool report_cut_short(const std::string& label, const DecodeResult& decoded);

// Working buffers that cannot be had; false.
bool report_no_memory(const std::string& label);
