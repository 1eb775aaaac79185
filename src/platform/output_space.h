// Room for an output file on its file system, reserved ahead of the writes that fill it, and the
// writes that fill it at offsets of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace platform {

// Asks the file system to reserve the blocks of `length` bytes from `offset` on, leaving the
// file's size as it is. A hint only: it does nothing where the file system, the kind of file (a
// pipe, a device) or the platform does not allow it, and false says so.
bool reserve_file_space(std::FILE* file, std::uint64_t offset, std::uint64_t length);

// Where in the file the next write lands, for a file that reserve_file_space may serve: false
// where that cannot be told, and for a descriptor in append mode, whose writes land at whatever
// end the file has then.
bool write_position(std::FILE* file, std::uint64_t& position);

// Writes `size` bytes at `offset` of the file, past any stream buffer and without moving the
// stream's position, from any thread: where write_position tells a position. False with errno set
// when they could not all be written.
bool write_at(std::FILE* file, std::uint64_t offset, const void* bytes, std::size_t size);

// Sets the size of the file to `size` bytes, giving back blocks reserved beyond it. The stream
// must have been flushed. False when it could not be done.
bool set_file_size(std::FILE* file, std::uint64_t size);

}  // namespace platform
