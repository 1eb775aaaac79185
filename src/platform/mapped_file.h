// A file's bytes in memory through the system's file mapping: the rest of an input read where it
// lies, in memory that is the file's own cache rather than the process's.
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
