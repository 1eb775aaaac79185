// Compresses a file with the plain reference compressor and prints its size, counters and time,
// for benchmarks of the real compressor against the slot-by-slot form.
#include <cinttypes>
#include <cstdio>
#include <ctime>

#include "reference_compressor.h"
#include "test_support.h"

int main(int argc, char** argv) {
    if (argc != 4 || (argv[1][0] != 'c' && argv[1][0] != 'C')) {
        std::fputs("usage: reference_compress c|C input output\n", stderr);
        return 1;
    }
    const Bytes input = read_file(argv[2]);
    const std::clock_t start = std::clock();
    const Compressed output = reference::compress(input, argv[1][0] == 'C');
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    write_file(argv[3], output.bytes);
    const CompressionCounters& c = output.counters;
    std::printf("%zu -> %zu in %.2f seconds; Distance1..3 %" PRIu64 " %" PRIu64 " %" PRIu64
                "; CutOffs %" PRId64 "; HashBreaks %" PRId64 " %" PRId64 "\n",
                input.size(), output.bytes.size(), seconds, c.distances.distance1, c.distances.distance2,
                c.distances.distance3, c.cut_offs, c.hash_breaks[0], c.hash_breaks[1]);
    return 0;
}
