// Places fuzz input directly against an unreadable page, so that any read past its end faults
// at once instead of going unnoticed in the slack of a heap block.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

class GuardedInput {
public:
    GuardedInput(const std::uint8_t* data, std::size_t size) {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        span_ = (size + page - 1) / page * page + page;
        void* mapping = mmap(nullptr, span_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping == MAP_FAILED) std::abort();
        base_ = static_cast<std::uint8_t*>(mapping);
        if (mprotect(base_ + span_ - page, page, PROT_NONE) != 0) std::abort();
        begin_ = base_ + span_ - page - size;
        if (size != 0) std::memcpy(begin_, data, size);
    }
    ~GuardedInput() { munmap(base_, span_); }
    GuardedInput(const GuardedInput&) = delete;
    GuardedInput& operator=(const GuardedInput&) = delete;

    const std::uint8_t* begin() const { return begin_; }

private:
    std::uint8_t* base_;
    std::size_t span_;
    std::uint8_t* begin_;
};
