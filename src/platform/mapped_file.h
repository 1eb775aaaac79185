// A file's bytes in memory through the system's file mapping: the rest of an input read where it
// lies, and an output written in place, each piece at its offset from whichever thread decoded it,
// in memory that is the file's own cache rather than the process's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace platform {

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // The bytes of the regular file that `file` reads, from its read position to its end, read
    // only. False where the file is no regular file, or cannot be mapped.
    bool map_input(std::FILE* file);

    // The regular file that `file` writes, set to end `size` bytes past its write position, with
    // those bytes mapped for writing; the file's position then moves past them. False, with the
    // file as it was, where the file is no regular file whose position is known (a pipe, a device,
    // a file in append mode), or it cannot be mapped.
    bool map_output(std::FILE* file, std::uint64_t size);

    std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    void unmap();

    std::uint8_t* data_ = nullptr;  // the first byte asked for
    std::size_t size_ = 0;
    void* view_ = nullptr;  // the mapping's start, at a boundary the system allows
    std::size_t view_size_ = 0;
    void* handle_ = nullptr;  // Windows: the mapping object
};

}  // namespace platform
