/*
 * Reads properties of open streams and carries permission bits and times from an input to an
 * output made from it. The POSIX versions work on descriptors, so a path renamed in the meantime
 * cannot lead them to another file, and the two copying functions examine both ends before they
 * change anything.
 */
#include <csignal>
#include <cstdlib>

#include "platform/platform.h"
#include "platform/system_headers.h"

namespace platform {

#ifdef _WIN32

bool is_terminal(std::FILE* file) { return _isatty(_fileno(file)) != 0; }

bool regular_file_size(std::FILE* file, std::uint64_t& size) {
    if (!is_regular_file(file)) return false;
    const __int64 length = _filelengthi64(_fileno(file));
    if (length < 0) return false;
    size = static_cast<std::uint64_t>(length);
    return true;
}

void copy_permissions(std::FILE*, std::FILE*) {}

void copy_times(std::FILE*, std::FILE*) {}

[[noreturn]] void end_as_broken_pipe() { std::_Exit(1); }

#else

bool is_terminal(std::FILE* file) { return isatty(fileno(file)) != 0; }

bool regular_file_size(std::FILE* file, std::uint64_t& size) {
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    size = static_cast<std::uint64_t>(info.st_size);
    return true;
}

void copy_permissions(std::FILE* from, std::FILE* to) {
    struct stat from_info;
    struct stat to_info;
    if (fstat(fileno(from), &from_info) != 0 || !S_ISREG(from_info.st_mode)) return;
    if (fstat(fileno(to), &to_info) != 0 || !S_ISREG(to_info.st_mode)) return;
    // The mask drops the set-user-ID, set-group-ID and sticky bits: 04755 arrives as 0755.
    fchmod(fileno(to), from_info.st_mode & 0777);
}

void copy_times(std::FILE* from, std::FILE* to) {
    struct stat from_info;
    struct stat to_info;
    if (fstat(fileno(from), &from_info) != 0 || !S_ISREG(from_info.st_mode)) return;
    if (fstat(fileno(to), &to_info) != 0 || !S_ISREG(to_info.st_mode)) return;
    // futimens reads the access time first and the modification time second.
    const struct timespec times[2] = {from_info.st_atim, from_info.st_mtim};
    futimens(fileno(to), times);
}

[[noreturn]] void end_as_broken_pipe() {
    // Raising an ignored signal does nothing, and report_broken_pipes_as_errors leaves SIGPIPE
    // ignored.
    std::signal(SIGPIPE, SIG_DFL);
    std::raise(SIGPIPE);
    // Reached when SIGPIPE is blocked and so stays pending; the status is then 141, which a shell
    // also shows for the signal.
    std::_Exit(128 + SIGPIPE);
}

#endif

}  // namespace platform
