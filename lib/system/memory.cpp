/*
 * Gives out aligned, zero-filled memory from calloc and passes page advice for a block to the
 * Linux kernel. Both page functions first shrink the block to its whole pages and leave the kernel
 * alone when there are none. ZeroedMemory keeps the pointer calloc returned, the only one that may
 * be freed, beside the aligned start its users see; the two change together.
 */
#include "system/memory.h"

#include <cstdlib>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace qmsh::system {

namespace {

#if defined(__linux__)
// The whole pages inside [memory, memory + size), as [begin, end).
struct PageSpan {
    std::uintptr_t begin;
    std::uintptr_t end;
};

PageSpan whole_pages(void* memory, std::size_t size) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(memory) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(memory) + size) & ~(page - 1);
    // A block within one page puts end below begin: with 4096-byte pages, 100 bytes at 0x1010 give
    // 0x2000 and 0x1000. The empty span keeps end - begin from wrapping to a huge length.
    return {begin, end > begin ? end : begin};
}
#endif

}  // namespace

void prefer_large_pages(void* memory, std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // madvise wants whole pages: advise the page-aligned part inside the block.
    const PageSpan pages = whole_pages(memory, size);
    if (pages.end > pages.begin) madvise(reinterpret_cast<void*>(pages.begin), pages.end - pages.begin, MADV_HUGEPAGE);
#else
    (void)memory;
    (void)size;
#endif
}

bool populate_pages(void* memory, std::size_t size) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    const PageSpan pages = whole_pages(memory, size);
    if (pages.end == pages.begin) return true;
    return madvise(reinterpret_cast<void*>(pages.begin), pages.end - pages.begin, MADV_POPULATE_WRITE) == 0;
#else
    (void)memory;
    (void)size;
    return false;
#endif
}

ZeroedMemory::~ZeroedMemory() { std::free(allocation_); }

ZeroedMemory::ZeroedMemory(ZeroedMemory&& other) noexcept
    : allocation_(std::exchange(other.allocation_, nullptr)),
      allocation_size_(std::exchange(other.allocation_size_, 0)),
      start_(std::exchange(other.start_, nullptr)) {}

ZeroedMemory& ZeroedMemory::operator=(ZeroedMemory&& other) noexcept {
    // Moving an object onto itself would otherwise free its own memory.
    if (this != &other) {
        release();
        allocation_ = std::exchange(other.allocation_, nullptr);
        allocation_size_ = std::exchange(other.allocation_size_, 0);
        start_ = std::exchange(other.start_, nullptr);
    }
    return *this;
}

bool ZeroedMemory::allocate(std::size_t size, std::size_t alignment) {
    release();
    // calloc's own boundary serves every fundamental type.
    const std::size_t room = alignment > alignof(std::max_align_t) ? alignment : 0;
    // Keeps size + room from wrapping round to a small allocation.
    if (size > SIZE_MAX - room) return false;
    allocation_ = std::calloc(size + room, 1);
    if (allocation_ == nullptr) return false;
    allocation_size_ = size + room;
    const auto address = reinterpret_cast<std::uintptr_t>(allocation_);
    // With alignment 64 and an address of 0x1010, 16 past a boundary, the start moves up by 48.
    // The outer remainder turns 64 into 0 for an address already on the boundary. The shift stays
    // below room, so size bytes still fit behind it.
    start_ = static_cast<std::uint8_t*>(allocation_) + (room == 0 ? 0 : (alignment - address % alignment) % alignment);
    return true;
}

void ZeroedMemory::release() {
    // free takes null, so releasing an empty object is harmless.
    std::free(allocation_);
    allocation_ = nullptr;
    allocation_size_ = 0;
    start_ = nullptr;
}

void ZeroedMemory::prefer_large_pages() const {
    if (allocation_ != nullptr) system::prefer_large_pages(allocation_, allocation_size_);
}

}  // namespace qmsh::system
