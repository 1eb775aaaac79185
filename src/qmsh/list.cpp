/*
 * Lists compressed files by running the decoder over each with a null output and printing the byte
 * counts it reports as consumed and produced. list_file adds to the caller's totals only after its
 * row is printed, so a file that fails counts for nothing and print_list_total sums the rows
 * shown. The rows go to standard output, apart from the progress line on standard error.
 */
#include "qmsh/list.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "engine/decode_parallel.h"
#include "numfmt.h"
#include "platform/platform.h"
#include "qmsh/console.h"
#include "qmsh/progress.h"
#include "qmsh/run_file.h"
#include "qmsh/sizes.h"

namespace {

void print_row(const char* compressed, const char* decompressed, const std::string& ratio, const std::string& name) {
    // The widths are minimums: a longer number shifts its row instead of being cut. The name comes
    // last, where its length disturbs no column.
    std::printf("%15s %15s %8s  %s\n", compressed, decompressed, ratio.c_str(), name.c_str());
}

void print_sizes(std::uint64_t compressed, std::uint64_t decompressed, const std::string& name) {
    // One buffer for each number, since both texts have to last until print_row formats them
    // together.
    char compressed_text[kGroupedBufferSize];
    char decompressed_text[kGroupedBufferSize];
    print_row(grouped_text(compressed, compressed_text, 10),
              grouped_text(decompressed, decompressed_text, 10), percentage(compressed, decompressed), name);
}

}  // namespace

void print_list_header() { print_row("Compressed", "Decompressed", "Ratio", "Name"); }

bool list_file(const std::string& name, unsigned threads, ListTotals& totals) {
    const bool from_standard_input = name == "-";
    const std::string label = from_standard_input ? "(stdin)" : name;
    std::error_code ignored;
    // On Linux fopen opens a directory for reading and only a later read fails, so directories are
    // turned away first. A path that cannot be examined gives false here and is left to fopen,
    // whose errno tells why.
    if (!from_standard_input && std::filesystem::is_directory(name, ignored)) return fail(name.c_str(), EISDIR);
    if (from_standard_input && refuses_terminal_input(Operation::List)) return false;
    std::FILE* input = from_standard_input ? platform::binary_standard_input() : std::fopen(name.c_str(), "rb");
    if (input == nullptr) return fail(name.c_str(), errno);
    Progress progress(label, input);
    DecodeWatch watch;
    // Only the address is handed over, so progress has to live until the decode returns.
    watch.context = &progress;
    watch.read = Progress::show;
    DecodeResult decoded;
    const RunOutcome outcome = decode_file_on_threads(input, nullptr, threads, watch, decoded);
    // Saved at once, because fclose may change errno before the failure is reported.
    const int error = errno;
    if (!from_standard_input) std::fclose(input);
    if (outcome == RunOutcome::NoMemory) return report_no_memory(label);
    if (outcome != RunOutcome::Completed) return fail(label.c_str(), error);
    // A run can be Completed and still be cut short, so this is asked before a row is printed or
    // counted.
    if (decoded.cut_short) return report_cut_short(label, decoded);
    // Both streams may be the same terminal, where the row would otherwise land on the progress
    // line.
    console::clear_progress();
    print_sizes(decoded.consumed, decoded.produced, label);
    totals.compressed += decoded.consumed;
    totals.decompressed += decoded.produced;
    return true;
}

void print_list_total(const ListTotals& totals) { print_sizes(totals.compressed, totals.decompressed, "(total)"); }
