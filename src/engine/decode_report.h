// The console lines that both decoding modes print at the end of decoding.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/run.h"

// The two throughput lines: decoded bytes and consumed input bytes per second of the run's clock,
// in whole MiB.
void print_throughput(std::FILE* to, std::uint64_t decoded, std::uint64_t consumed, const RunClock& clock);

// One warning line on standard error when the input ended inside a token.
void warn_if_cut_short(bool ends_inside_token);
