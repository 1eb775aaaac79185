/*
 * Reserves, sizes and fills an output file through its descriptor, past the stream's buffer. On
 * Linux a caller learns the start offset from write_position and then places data with write_at,
 * which passes an offset to the system with each piece and so depends on no shared file position.
 * Elsewhere write_position and write_at just return false, and only the Windows build can still
 * set a size.
 */
#include "platform/output_space.h"

#if defined(__linux__)
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#elif defined(_WIN32)
#include <io.h>
#endif

namespace platform {

#if defined(__linux__)

bool reserve_file_space(std::FILE* file, std::uint64_t offset, std::uint64_t length) {
    return fallocate(fileno(file), FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset), static_cast<off_t>(length)) == 0;
}

bool set_file_size(std::FILE* file, std::uint64_t size) {
    return ftruncate(fileno(file), static_cast<off_t>(size)) == 0;
}

bool write_position(std::FILE* file, std::uint64_t& position) {
    const int flags = fcntl(fileno(file), F_GETFL);
    // On Linux pwrite appends to an O_APPEND descriptor whatever offset it is given, so write_at
    // could not honour a position there.
    if (flags < 0 || (flags & O_APPEND) != 0) return false;
    const off_t offset = lseek(fileno(file), 0, SEEK_CUR);
    if (offset < 0) return false;
    position = static_cast<std::uint64_t>(offset);
    return true;
}

bool write_at(std::FILE* file, std::uint64_t offset, const void* bytes, std::size_t size) {
    const auto* at = static_cast<const char*>(bytes);
    while (size != 0) {
        const ssize_t written = pwrite(fileno(file), at, size, static_cast<off_t>(offset));
        // Interrupted before any byte went out: nothing has advanced, so the same piece is tried
        // again.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            // A return of 0 sets no errno, so EIO is supplied for the caller to read.
            if (written == 0) errno = EIO;
            return false;
        }
        // After a short write all three move together: 100 bytes at offset 10 with 60 written
        // leave 40 bytes at offset 70.
        at += written;
        offset += static_cast<std::uint64_t>(written);
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

#else

bool reserve_file_space(std::FILE*, std::uint64_t, std::uint64_t) { return false; }

bool write_position(std::FILE*, std::uint64_t&) { return false; }

bool write_at(std::FILE*, std::uint64_t, const void*, std::size_t) { return false; }

bool set_file_size(std::FILE* file, std::uint64_t size) {
#if defined(_WIN32)
    return _chsize_s(_fileno(file), static_cast<__int64>(size)) == 0;
#else
    (void)file;
    (void)size;
    return false;
#endif
}

#endif

}  // namespace platform
