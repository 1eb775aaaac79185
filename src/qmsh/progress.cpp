/*
 * Builds the progress text from the bytes read and the time since the Progress was made, and words
 * the failures, returning false so that a caller can report and fail in one statement.
 */
#include "qmsh/progress.h"

#include <cinttypes>
#include <cstring>

#include "engine/run.h"
#include "platform/platform.h"
#include "qmsh/console.h"
#include "qmsh/sizes.h"

// Only a reference to the label is kept, so the label must outlive the object.
Progress::Progress(const std::string& label, std::FILE* input) : label_(label) {
    std::uint64_t size = 0;
    // An empty file counts as one of unknown size, so show never divides by zero.
    if (platform::regular_file_size(input, size) && size != 0) size_ = size;
}

void Progress::show(void* context, std::uint64_t read) {
    if (!console::shows_progress()) return;
    const auto& progress = *static_cast<const Progress*>(context);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - progress.start_).count();
    const std::string rate = short_size(bytes_per_second(read, seconds)) + "/s";
    std::string line = progress.label_ + ": ";
    // With 50,000,000 of 200,000,000 bytes read, this part is `25% (50.0 MB of 200 MB`, followed
    // by the rate.
    if (progress.size_)
        line += std::to_string(read * 100 / *progress.size_) + "% (" + short_size(read) + " of " +
                short_size(*progress.size_) + ", " + rate + ")";
    else
        line += short_size(read) + ", " + rate;
    console::progress(line);
}

bool fail(const char* name, int error) {
    console::report("%s: %s", name, std::strerror(error));
    return false;
}

bool report_cut_short(const std::string& label, const DecodeResult& decoded) {
    console::report("%s: the compressed data ends inside the token that begins at offset %" PRIu64, label.c_str(),
                    decoded.last_token);
    return false;
}

bool report_no_memory(const std::string& label) {
    console::report("%s: not enough memory for the working buffers", label.c_str());
    return false;
}
