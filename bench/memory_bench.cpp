// The in-memory benchmark: Quillmarsh's one-shot and streaming calls against liblz4 and libzstd
// on the same inputs, in the same run, with warm buffers. Every stream is checked to decode to its
// input byte for byte, and every compression to write the same stream each time, so that a figure
// never stands for a wrong result.
//
//   memory_bench [--runs N] [--only ROW]... INPUT...
//
// Prints one markdown table of sizes, median times, MB/s and time ratios against lz4 for every
// input, then the small-input table on prefixes of the first input.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "codecs.h"
#include "rounds.h"
#include "table.h"

namespace bench {
namespace {

constexpr const char* kSmallRow = "small";

struct Options {
    int runs = 5;
    std::vector<std::string> only;  // empty: every row
    std::vector<std::string> inputs;
};

[[noreturn]] void usage(const std::string& problem) {
    std::cerr << "memory_bench: " << problem << "\n"
              << "usage: memory_bench [--runs N] [--only ROW]... INPUT...\n"
              << "  --runs N   counted runs of each call after one warm-up run (default 5)\n"
              << "  --only ROW this row and its lz4 peer alone (repeated: those rows); ROW is one of";
    for (const CompressRow& row : compress_rows()) std::cerr << ' ' << row.id;
    for (const DecompressRow& row : decompress_rows()) std::cerr << ' ' << row.id;
    std::cerr << ' ' << kSmallRow << "\n";
    std::exit(2);
}

bool known_row(const std::string& id) {
    if (id == kSmallRow) return true;
    for (const CompressRow& row : compress_rows())
        if (id == row.id) return true;
    for (const DecompressRow& row : decompress_rows())
        if (id == row.id) return true;
    return false;
}

Options parse(int argc, char** argv) {
    Options options;
    for (int at = 1; at < argc; ++at) {
        const std::string argument = argv[at];
        if (argument == "--runs" || argument == "--only") {
            if (at + 1 == argc) usage(argument + " needs a value");
            const std::string value = argv[++at];
            if (argument == "--only") {
                if (!known_row(value)) usage("no row " + value);
                options.only.push_back(value);
            } else {
                char* end = nullptr;
                const long runs = std::strtol(value.c_str(), &end, 10);
                if (*end != '\0' || runs < 1 || runs > 1000) usage("--runs takes a whole number from 1 to 1000");
                options.runs = static_cast<int>(runs);
            }
        } else if (argument.rfind("--", 0) == 0) {
            usage("unknown option " + argument);
        } else {
            options.inputs.push_back(argument);
        }
    }
    if (options.inputs.empty()) usage("no input");
    return options;
}

Bytes read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot open " + path);
    Bytes bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) throw std::runtime_error("cannot read " + path);
    return bytes;
}

void require(bool condition, const std::string& what) {
    if (!condition) throw std::runtime_error(what);
}

// The streams that one input compresses to, one per format, as the first compression wrote them.
using Streams = std::array<std::optional<Bytes>, 3>;
std::optional<Bytes>& stream_of(Streams& streams, Format format) { return streams[static_cast<int>(format)]; }

// Keeps the first stream a format's compression wrote, and checks every later one against it:
// the same input compresses to the same bytes every time, on any number of threads.
void keep_or_compare(Streams& streams, Format format, std::span<const unsigned char> stream, const char* label,
                     const std::string& input_name) {
    std::optional<Bytes>& kept = stream_of(streams, format);
    if (!kept) {
        kept.emplace(stream.begin(), stream.end());
        return;
    }
    require(kept->size() == stream.size() && std::equal(stream.begin(), stream.end(), kept->begin()),
            std::string(label) + " wrote another stream for " + input_name + " than before");
}

// Fills the output with the complement of the expected bytes, so that a byte the decoder fails to
// write cannot pass the comparison.
void poison(std::span<unsigned char> output, std::span<const unsigned char> expected) {
    for (std::size_t at = 0; at < output.size(); ++at) output[at] = static_cast<unsigned char>(~expected[at]);
}

void check_round_trip(std::span<const unsigned char> output, std::size_t produced,
                      std::span<const unsigned char> input, const char* label, const std::string& input_name) {
    require(produced == input.size() && std::equal(input.begin(), input.end(), output.begin()),
            std::string(label) + " did not give back " + input_name + " byte for byte");
}

struct RowResult {
    std::string label;
    bool compression = false;
    std::size_t stream_size = 0;
    double seconds = 0;
    double ratio = 0;  // against the lz4 row of the same direction
};

struct InputResult {
    std::string name;
    std::size_t size = 0;
    std::vector<RowResult> rows;
};

bool asked(const Options& options, const std::string& id) {
    return std::find(options.only.begin(), options.only.end(), id) != options.only.end();
}

// Whether a row runs: every row, or those asked for and the lz4 row of their direction.
template <typename Row>
bool selected(const Options& options, const std::vector<Row>& rows, const Row& row, const Row& peer) {
    if (options.only.empty()) return true;
    const bool direction_asked =
        std::any_of(rows.begin(), rows.end(), [&](const Row& each) { return asked(options, each.id); });
    return direction_asked && (asked(options, row.id) || &row == &peer);
}

std::string input_name(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// One line on standard error as each timed part begins, so that a long run shows where it is.
void progress(const std::string& what) { std::cerr << what << std::endl; }

// Times the selected compression rows on one input; leaves their streams in `streams`.
void run_compression(const Options& options, const Bytes& input, const std::string& name, Streams& streams,
                     InputResult& result) {
    std::vector<const CompressRow*> rows;
    for (const CompressRow& row : compress_rows())
        if (selected(options, compress_rows(), row, lz4_compress_row())) rows.push_back(&row);
    if (rows.empty()) return;

    std::vector<Bytes> outputs;
    for (const CompressRow* row : rows) outputs.emplace_back(row->bound(input.size()));
    std::vector<std::size_t> sizes(rows.size());
    std::vector<TimedCall> calls;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        calls.push_back([&, index](bool) {
            const CompressRow& row = *rows[index];
            std::size_t size = 0;
            const double seconds = seconds_of([&] { size = row.compress(input, outputs[index]); });
            keep_or_compare(streams, row.format, std::span(outputs[index]).first(size), row.label, name);
            sizes[index] = size;
            return seconds;
        });
    }
    progress("compressing " + name);
    const auto seconds = paired_rounds(options.runs, calls);
    const auto peer = std::find(rows.begin(), rows.end(), &lz4_compress_row()) - rows.begin();
    for (std::size_t index = 0; index < rows.size(); ++index)
        result.rows.push_back({rows[index]->label, true, sizes[index], median(seconds[index]),
                               median_ratio(seconds[index], seconds[peer])});
}

// Times the selected decompression rows on one input's streams, making any stream not made yet.
void run_decompression(const Options& options, const Bytes& input, const std::string& name, Streams& streams,
                       InputResult& result) {
    std::vector<const DecompressRow*> rows;
    for (const DecompressRow& row : decompress_rows())
        if (selected(options, decompress_rows(), row, lz4_decompress_row())) rows.push_back(&row);
    if (rows.empty()) return;

    for (const DecompressRow* row : rows) {
        std::optional<Bytes>& stream = stream_of(streams, row->format);
        if (stream) continue;
        const CompressRow& maker = stream_maker(row->format);
        Bytes output(maker.bound(input.size()));
        output.resize(maker.compress(input, output));
        stream = std::move(output);
    }
    Bytes output(input.size());
    std::vector<TimedCall> calls;
    for (const DecompressRow* row : rows) {
        calls.push_back([&, row](bool warm_up) {
            const Bytes& stream = *stream_of(streams, row->format);
            // The warm-up round checks the bytes of every row that gives any; the counted rounds
            // those of the rows that keep them, and the size of the others.
            const bool kept_now = row->keeps_output || (warm_up && row->decompress_kept);
            if (kept_now) poison(output, input);
            std::size_t produced = 0;
            const double seconds = seconds_of([&] {
                produced = row->keeps_output || !kept_now ? row->decompress(stream, output)
                                                          : row->decompress_kept(stream, output);
            });
            if (kept_now) check_round_trip(output, produced, input, row->label, name);
            else require(produced == input.size(), std::string(row->label) + " gave the wrong size for " + name);
            return seconds;
        });
    }
    progress("decompressing " + name);
    const auto seconds = paired_rounds(options.runs, calls);
    const auto peer = std::find(rows.begin(), rows.end(), &lz4_decompress_row()) - rows.begin();
    for (std::size_t index = 0; index < rows.size(); ++index)
        result.rows.push_back({rows[index]->label, false, stream_of(streams, rows[index]->format)->size(),
                               median(seconds[index]), median_ratio(seconds[index], seconds[peer])});
}

void print_table(const std::vector<InputResult>& inputs) {
    std::cout << "| Call |";
    for (const InputResult& input : inputs)
        std::cout << ' ' << input.name << " (" << grouped(input.size) << " bytes) size | ms | MB/s | vs lz4 |";
    std::cout << "\n|---|";
    for (std::size_t column = 0; column < inputs.size(); ++column) std::cout << "---|---|---|---|";
    std::cout << '\n';
    for (std::size_t row = 0; row < inputs.front().rows.size(); ++row) {
        std::cout << "| " << inputs.front().rows[row].label << " |";
        for (const InputResult& input : inputs) {
            const RowResult& result = input.rows[row];
            std::string size;
            if (result.compression) {
                char share[32];
                std::snprintf(share, sizeof share, " (%.1f%%)", 100.0 * result.stream_size / input.size);
                size = grouped(result.stream_size) + share;
            }
            std::cout << ' ' << size << " | " << rounded(result.seconds * 1e3) << " | "
                      << rounded(input.size / 1e6 / result.seconds) << " | " << ratio_text(result.ratio) << " |";
        }
        std::cout << '\n';
    }
}

// Prefixes of the text, for what a small record or file costs: milliseconds per call.
constexpr std::array<std::size_t, 5> kSmallSizes = {1'000, 10'000, 100'000, 200'000, 1'000'000};
// A call that takes less than this is repeated within its round and timed as a whole.
constexpr double kSmallSample = 0.02;

void run_small(const Options& options, const Bytes& text, const std::string& name) {
    const std::array<const CompressRow*, 3> rows = {&compress_rows()[0], &compress_rows()[1], &lz4_compress_row()};
    std::vector<std::size_t> sizes;
    for (std::size_t size : kSmallSizes)
        if (size <= text.size()) sizes.push_back(size);
    if (sizes.empty()) return;

    struct Cell {
        std::span<const unsigned char> input;
        const CompressRow* row;
        Bytes output;
        int repeats = 1;
    };
    std::vector<Cell> cells;
    for (std::size_t size : sizes)
        for (const CompressRow* row : rows)
            cells.push_back({std::span(text).first(size), row, Bytes(row->bound(size))});
    std::vector<Streams> streams(sizes.size());
    std::vector<TimedCall> calls;
    for (std::size_t index = 0; index < cells.size(); ++index) {
        calls.push_back([&, index](bool warm_up) {
            Cell& cell = cells[index];
            std::size_t size = 0;
            const double seconds = seconds_of([&] {
                for (int repeat = 0; repeat < cell.repeats; ++repeat) size = cell.row->compress(cell.input, cell.output);
            });
            if (warm_up) cell.repeats = std::max(1, static_cast<int>(kSmallSample / std::max(seconds, 1e-9)));
            keep_or_compare(streams[index / rows.size()], cell.row->format, std::span(cell.output).first(size),
                            cell.row->label, name);
            return seconds / (warm_up ? 1 : cell.repeats);
        });
    }
    progress("compressing prefixes of " + name);
    const auto seconds = paired_rounds(options.runs, calls);
    for (std::size_t prefix = 0; prefix < sizes.size(); ++prefix) {
        const std::span<const unsigned char> input = std::span(text).first(sizes[prefix]);
        for (const DecompressRow& row : decompress_rows()) {
            const std::optional<Bytes>& stream = stream_of(streams[prefix], row.format);
            if (!stream || !row.keeps_output) continue;
            Bytes output(input.size());
            poison(output, input);
            check_round_trip(output, row.decompress(*stream, output), input, row.label, name + " prefix");
        }
    }

    std::cout << "\n| Prefix of " << name << " | " << rows[0]->label << ", ms | default threads, ms | "
              << rows[2]->label << ", ms | 1 thread vs lz4 | default vs lz4 | 1 thread MB/s |\n"
              << "|---|---|---|---|---|---|---|\n";
    for (std::size_t prefix = 0; prefix < sizes.size(); ++prefix) {
        const auto& one = seconds[prefix * rows.size()];
        const auto& many = seconds[prefix * rows.size() + 1];
        const auto& lz4 = seconds[prefix * rows.size() + 2];
        std::cout << "| " << grouped(sizes[prefix]) << " bytes | " << rounded(median(one) * 1e3) << " | "
                  << rounded(median(many) * 1e3) << " | " << rounded(median(lz4) * 1e3) << " | "
                  << ratio_text(median_ratio(one, lz4)) << " | " << ratio_text(median_ratio(many, lz4)) << " | "
                  << rounded(sizes[prefix] / 1e6 / median(one)) << " |\n";
    }
}

int run(const Options& options) {
    std::cout << "In memory, " << machine_description() << "; `qmsh_compress` default: " << qmsh_default_threads()
              << " threads. Medians of " << options.runs << (options.runs == 1 ? " run" : " runs")
              << " after a warm-up, the calls interleaved in each run; \"vs lz4\" is the median of each run's"
                 " time against `LZ4_compress_HC` level 9 (compression) or `LZ4_decompress_safe` (decompression)"
                 " in the same run; MB/s are of the input, 10^6 bytes a second.\n";
    std::vector<InputResult> results;
    if (options.only.empty() || options.only.size() > 1 || !asked(options, kSmallRow)) {
        for (const std::string& path : options.inputs) {
            const Bytes input = read_file(path);
            InputResult& result = results.emplace_back(InputResult{input_name(path), input.size(), {}});
            Streams streams;
            run_compression(options, input, result.name, streams, result);
            run_decompression(options, input, result.name, streams, result);
        }
        std::cout << '\n';
        print_table(results);
    }
    if (options.only.empty() || asked(options, kSmallRow)) {
        run_small(options, read_file(options.inputs.front()), input_name(options.inputs.front()));
    }
    return 0;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
    const bench::Options options = bench::parse(argc, argv);
    try {
        return bench::run(options);
    } catch (const std::exception& error) {
        std::cout.flush();
        std::cerr << "\nmemory_bench: " << error.what() << "\n";
        return 1;
    }
}
