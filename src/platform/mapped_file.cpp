/*
 * Maps the rest of an input file read-only, with one implementation for Windows and one for POSIX
 * systems. Both take the descriptor's current position, round it down to an offset the system
 * accepts, and set data_ to the byte asked for inside that larger view. The view's own start is
 * kept apart from data_, because unmapping needs it; the destructor releases whatever is held.
 */
#include "platform/mapped_file.h"

#include "platform/system_headers.h"

#ifndef _WIN32
#include <sys/mman.h>
#endif

namespace platform {

#ifdef _WIN32

bool MappedFile::map_input(std::FILE* file) {
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    LARGE_INTEGER size;
    if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size))
        return false;
    const __int64 position = _telli64(_fileno(file));
    if (position < 0 || position > size.QuadPart) return false;
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const auto start = static_cast<std::uint64_t>(position);
    // With a granularity of 65,536, position 100,000 gives a view start of 65,536, and data_ lies
    // 34,464 bytes into the view.
    const std::uint64_t view_start = start - start % system.dwAllocationGranularity;
    size_ = static_cast<std::size_t>(static_cast<std::uint64_t>(size.QuadPart) - start);
    if (size_ == 0) return true;
    handle_ = CreateFileMappingW(handle, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (handle_ == nullptr) return false;
    view_size_ = static_cast<std::size_t>(static_cast<std::uint64_t>(size.QuadPart) - view_start);
    view_ = MapViewOfFile(handle_, FILE_MAP_READ, static_cast<DWORD>(view_start >> 32), static_cast<DWORD>(view_start),
                          view_size_);
    if (view_ == nullptr) {
        // The mapping object already exists here; unmap skips the null view and closes the handle.
        unmap();
        return false;
    }
    data_ = static_cast<std::uint8_t*>(view_) + (start - view_start);
    return true;
}

void MappedFile::unmap() {
    if (view_ != nullptr) UnmapViewOfFile(view_);
    if (handle_ != nullptr) CloseHandle(static_cast<HANDLE>(handle_));
    view_ = handle_ = nullptr;
    data_ = nullptr;
    size_ = 0;
}

#else

namespace {

// Maps `length` bytes of the file from `start` on, from the page boundary below it.
bool map_range(int descriptor, std::uint64_t start, std::size_t length, int protection, void*& view,
               std::size_t& view_size, std::uint8_t*& data) {
    const auto page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    // mmap takes only page-aligned offsets: with 4,096-byte pages, start 10,000 gives 8,192, and
    // the view grows by 1,808 bytes.
    const std::uint64_t view_start = start - start % page;
    view_size = static_cast<std::size_t>(length + (start - view_start));
    void* mapped = mmap(nullptr, view_size, protection, MAP_SHARED, descriptor, static_cast<off_t>(view_start));
    // On failure view and data stay untouched, so unmap later finds a null view_ and releases
    // nothing.
    if (mapped == MAP_FAILED) return false;
    view = mapped;
    data = static_cast<std::uint8_t*>(mapped) + (start - view_start);
    return true;
}

}  // namespace

bool MappedFile::map_input(std::FILE* file) {
    const int descriptor = fileno(file);
    struct stat status;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return false;
    // This is the descriptor's offset, which stdio's buffering moves ahead of what has been
    // consumed, so the mapping begins at the right byte only if the stream has not been read
    // through stdio before.
    const off_t position = lseek(descriptor, 0, SEEK_CUR);
    if (position < 0 || position > status.st_size) return false;
    size_ = static_cast<std::size_t>(status.st_size - position);
    // A zero-length mapping is an error to mmap, so an empty rest succeeds here with data_ still
    // null.
    if (size_ == 0) return true;
    if (map_range(descriptor, static_cast<std::uint64_t>(position), size_, PROT_READ, view_, view_size_, data_)) {
        // Read once, from start to end.
        madvise(view_, view_size_, MADV_SEQUENTIAL);
        return true;
    }
    size_ = 0;
    return false;
}

void MappedFile::unmap() {
    if (view_ != nullptr) munmap(view_, view_size_);
    view_ = nullptr;
    data_ = nullptr;
    size_ = 0;
}

#endif

MappedFile::~MappedFile() { unmap(); }

}  // namespace platform
