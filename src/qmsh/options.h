// qmsh's command line: options in the usual conventions (short ones combine, `--` ends them, a
// long form for each) and the files they apply to.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class Operation { Compress, Decompress, Test, List };

struct Options {
    Operation operation = Operation::Compress;
    bool to_standard_output = false;    // -c
    std::optional<std::string> output;  // -o FILE
    bool remove_inputs = false;         // --rm (-k undoes it)
    bool force = false;                 // -f
    int verbosity = 1;                  // 0 with -q, 2 with -v
    bool near_distance = false;         // --near
    std::optional<unsigned> threads;    // -T N, to compress or decode on; 0 for one per processor
    std::uint64_t independent = 0;      // -i, --independent[=SIZE]: the piece size; 0 for one stream
    bool help = false;
    bool version = false;
    std::vector<std::string> files;  // as typed; `-` is standard input
};

// The threads to decode on: -T, or else one, the decoder in constant memory.
unsigned decoding_threads(const Options& options);

// The defaults that the program's name selects: `unqmsh` decompresses, `qmshcat` decompresses to
// standard output (a `.exe` ending counts for nothing).
Options defaults_for_program(const std::string& program_path);

// Parses the arguments after the program's name over `options`. On a wrong command line, reports
// it on standard error and gives nothing.
std::optional<Options> parse_options(Options options, int argc, char** argv);
