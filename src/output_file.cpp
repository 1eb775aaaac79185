/*
 * Takes an output from opening to its one end, commit or abandon. open_output picks the kind, and
 * the two closing functions go by it to rename a file, remove it or leave it alone. The committed
 * flag makes the first of them final. On a failed commit, errno is carried past the clean-up so
 * that the caller can report the real cause.
 */
#include "output_file.h"

#include <cerrno>

#include "platform/platform.h"

namespace {

bool close_stream(std::FILE*& stream) {
    const bool flushed = std::fflush(stream) == 0;
    // fclose may overwrite errno, so the flush's error is kept and wins when both fail.
    const int saved = errno;
    const bool closed = std::fclose(stream) == 0;
    if (!flushed) errno = saved;
    stream = nullptr;
    return flushed && closed;
}

bool open_in_place(OutputFile& output) {
    output.stream = std::fopen(output.name, "wb");
    if (output.stream == nullptr) return false;
    output.kind = platform::is_regular_file(output.stream) ? OutputFile::Kind::InPlace : OutputFile::Kind::Direct;
    if (output.kind == OutputFile::Kind::InPlace) platform::remove_output_on_signal(output.name);
    return true;
}

}  // namespace

bool open_output(OutputFile& output, const char* name, std::FILE* standard_output) {
    output.name = name;
    if (standard_output != nullptr) {
        output.kind = OutputFile::Kind::StandardOutput;
        output.stream = standard_output;
        return true;
    }
    // Stays in scope until the function returns, so creating the file and registering its name for
    // removal both happen within it.
    const platform::SignalsHeld held;
    output.target = platform::file_behind_links(name);
    const platform::PathKind kind = platform::kind_of_path(output.target.c_str());
    if (kind == platform::PathKind::Other) return open_in_place(output);
    // Replacing a file must not get round its lack of write permission.
    if (kind == platform::PathKind::Regular && !platform::may_write_existing(output.target.c_str())) return false;
    output.stream = platform::create_beside(output.target, output.temporary);
    // With no temporary file beside the target, the fallback opens the output itself, and fopen
    // empties an existing file at once.
    if (output.stream == nullptr) return open_in_place(output);
    output.kind = OutputFile::Kind::Replacement;
    platform::remove_output_on_signal(output.temporary.c_str());
    return true;
}

bool commit_output(OutputFile& output) {
    if (output.committed) return output.commit_succeeded;
    output.committed = true;
    bool succeeded = close_stream(output.stream);
    if (output.kind == OutputFile::Kind::Replacement) {
        // The rename waits for a successful close, so a partly written temporary never replaces
        // the target.
        if (succeeded) succeeded = platform::replace_file(output.temporary, output.target);
        if (!succeeded) {
            const int saved = errno;
            platform::remove_file(output.temporary.c_str());
            errno = saved;
        }
    } else if (!succeeded && output.kind == OutputFile::Kind::InPlace) {
        const int saved = errno;
        platform::remove_file(output.name);
        errno = saved;
    }
    platform::keep_output();
    output.commit_succeeded = succeeded;
    return succeeded;
}

void abandon_output(OutputFile& output) {
    if (output.committed) return;
    // Also settles a later commit_output, which then returns the initial false of
    // commit_succeeded.
    output.committed = true;
    if (output.stream != nullptr) {
        std::fclose(output.stream);
        output.stream = nullptr;
    }
    if (output.kind == OutputFile::Kind::Replacement) platform::remove_file(output.temporary.c_str());
    if (output.kind == OutputFile::Kind::InPlace) platform::remove_file(output.name);
    platform::keep_output();
}
