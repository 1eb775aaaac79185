/*
 * Wraps fread and fwrite so that callers judge success by byte counts; the stream stays the
 * caller's to close.
 */
#include "streams.h"

bool drain_to_file(void* file, const std::uint8_t* bytes, std::size_t size) {
    return std::fwrite(bytes, 1, size, static_cast<std::FILE*>(file)) == size;
}

std::size_t read_block(std::FILE* file, std::uint8_t* buffer, std::size_t size, bool& failed) {
    std::size_t got = 0;
    failed = false;
    while (got < size) {
        const std::size_t n = std::fread(buffer + got, 1, size - got, file);
        got += n;
        if (n == 0) {
            // A zero count comes at the end of the input and on an error alike; bytes read before
            // either are still returned.
            failed = std::ferror(file) != 0;
            break;
        }
    }
    return got;
}
