// Any bytes are a pattern line and a text: the line is read as mode D reads standard input, the
// rest of the bytes is the text, and the fast search with its run-wise window printing must write
// exactly what the plain strstr-and-putc listing writes. The text lies against an unreadable page
// and is not terminated, so a look at text[length] or beyond faults.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dumper/dump_contexts.h"
#include "dumper/pattern_line.h"
#include "guarded_input.h"
#include "reference_contexts.h"

namespace {

// What `print` writes to a stream.
template <class Print>
std::string listing(Print print) {
    char* bytes = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&bytes, &size);
    if (out == nullptr) std::abort();
    print(out);
    std::fclose(out);
    std::string written(bytes, size);
    std::free(bytes);
    return written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;  // an empty memory stream cannot be opened
    std::FILE* in = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (in == nullptr) std::abort();
    std::string pattern;
    read_pattern_line(in, pattern);
    const auto line_end = static_cast<std::size_t>(std::ftell(in));
    std::fclose(in);
    if (pattern.empty()) return 0;  // mode D ends at an empty line
    if (pattern.find('\n') != std::string::npos || pattern.find('\0') != std::string::npos) std::abort();

    const std::size_t text_size = size - line_end;
    const GuardedInput text(data + line_end, text_size);
    const std::string terminated(reinterpret_cast<const char*>(data + line_end), text_size);
    const char* label = "fen.txt";

    const std::string fast =
        listing([&](std::FILE* out) { print_contexts(text.begin(), text_size, pattern.c_str(), label, out); });
    const std::string plain =
        listing([&](std::FILE* out) { reference_contexts(terminated.c_str(), pattern.c_str(), label, out); });
    if (fast != plain) std::abort();
    return 0;
}
