// -l: one row per compressed file (compressed size, decompressed size, ratio, name) and a total
// row for several, on standard output.
#pragma once

#include <cstdint>
#include <string>

struct ListTotals {
    std::uint64_t compressed = 0;
    std::uint64_t decompressed = 0;
};

void print_list_header();

// The row of the file named `name` as typed (`-`: standard input), its sizes added to the totals.
// The decompressed size comes from decoding the stream with the output discarded, on `threads`
// threads (1: in constant memory). A stream cut inside a token is reported and gets no row; false
// after any failure.
bool list_file(const std::string& name, unsigned threads, ListTotals& totals);

void print_list_total(const ListTotals& totals);
