/*
 * Turns byte counts and a run clock into the closing console lines of decoding.
 */
#include "engine/decode_report.h"

#include <cinttypes>
#include <cstdio>

#include "engine/run.h"

void print_throughput(std::FILE* to, std::uint64_t decoded, std::uint64_t consumed, const RunClock& clock) {
    const double s1 = clock.seconds();
    const double s2 = clock.seconds();
    // The shift drops the fraction: 73,400,320 bytes in 2 seconds give 36,700,160 a second,
    // printed as 35.
    std::fprintf(to, "Decompressed stream being delivered at %" PRIu64 " MB/s\n"
                 "Compressed stream being decompressed at %" PRIu64 " MB/s\n",
                 bytes_per_second(decoded, s2) >> kMiBShift, bytes_per_second(consumed, s1) >> kMiBShift);
}

void warn_if_cut_short(bool ends_inside_token) {
    if (ends_inside_token)
        std::fputs("Quillmarsh: warning: the compressed input ends inside a token\n", stderr);
}
