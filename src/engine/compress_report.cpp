/*
 * Turns the figures of a compression run into console text and keeps no state between calls. The
 * table size and the progress line go to standard output, the report to the stream its caller
 * passes. Settings come from the QMSH_ constants, results from the caller's counters.
 */
#include "engine/compress_report.h"

#include <cinttypes>
#include <cstdio>
#include <iterator>

#include "numfmt.h"

void print_table_size_line() {
    // Each slot takes four bytes, and the shift by 20 rounds down to whole megabytes: 20 bits
    // would give 1048576 slots and 4MB.
    std::printf("HTSIZE: %ldslots x 4bytes = %ldMB\n", 1L << QMSH_TABLE_BITS, (4L << QMSH_TABLE_BITS) >> 20);
}

void print_progress_line(std::uint64_t block_index, std::uint64_t block_size, std::uint64_t position,
                         std::uint64_t kib_per_second) {
    static const char* const kSpinner[] = {"|", "/", "-", "\\"};
    // One buffer per number, because all three texts must exist together when printf reads them.
    char size_text[kGroupedBufferSize];
    char position_text[kGroupedBufferSize];
    char rate_text[kGroupedBufferSize];
    // The trailing spaces blot out what a longer earlier line left behind.
    std::printf("%s; Compressing block of size %s at position %s at %sKB/s ...                    \r",
                kSpinner[block_index % 4], grouped_text(block_size, size_text, 10),
                grouped_text(position, position_text, 10),
                grouped_text(kib_per_second, rate_text, 10));
    std::fflush(stdout);
}

void print_compression_report(std::FILE* to, const qmsh_compress_counters& counters, double seconds) {
    std::fprintf(to, "%" PRIu64 " -> %" PRIu64 " in %1.2f seconds\n", counters.input_size, counters.output_size, seconds);
    std::fprintf(to, "\nSome stats:\n");
    std::fprintf(to, "Distance1: %" PRIu64 " pairs i.e. match sequence of length (%ld..%ld) and offset (1<<11 i.e. <2048).\n",
                 counters.distance1, 4L, 11L);
    std::fprintf(to, "Distance2: %" PRIu64 " pairs i.e. match sequence of length (%ld..64) and offset (1<<16 i.e. <65536).\n",
                 counters.distance2, 5L);
    std::fprintf(to, "Distance3: %" PRIu64 " pairs i.e. match sequence of length (%ld..64) and offset (1<<24 i.e. <16777216).\n",
                 counters.distance3, 6L);
    std::fprintf(to, "CutOff: %ld\n", long{QMSH_CUT_OFF});
    std::fprintf(to, "CutOffs: %" PRId64 "\n", counters.cut_offs);
    std::fprintf(to, "Hash_Table_Size: %ld bits\n", long{QMSH_TABLE_BITS});
    // One line group per hash order, as the counters hold them.
    const long orders[] = {QMSH_HASH_ORDER_0, QMSH_HASH_ORDER_1};
    const long buckets[] = {QMSH_HASH_BUCKET_0, QMSH_HASH_BUCKET_1};
    // The loop below takes its bound from orders, so a further order won't compile until
    // hash_breaks grows too; buckets isn't checked and must be extended by hand.
    static_assert(std::size(orders) == std::size(qmsh_compress_counters{}.hash_breaks));
    for (long k = 0; k < static_cast<long>(std::size(orders)); ++k) {
        std::fprintf(to, "HASHORDER[%ld]: %ld\n", k, orders[k]);
        std::fprintf(to, "HASHBUCKET[%ld]: %ld\n", k, buckets[k]);
        std::fprintf(to, "HashBreaks[%ld]: %" PRId64 "\n", k, counters.hash_breaks[k]);
    }
}
