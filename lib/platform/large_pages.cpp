/*
 * Asks Linux to back a caller's block with huge pages and does nothing elsewhere; madvise's result
 * is dropped.
 */
#include "platform/large_pages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace platform {

void prefer_large_pages(void* memory, std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // madvise wants whole pages: advise the page-aligned part inside the block.
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    // With 4096-byte pages, 0x3000 bytes at 0x1010 give begin 0x2000 and end 0x4000.
    const auto begin = (reinterpret_cast<std::uintptr_t>(memory) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(memory) + size) & ~(page - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)memory;
    (void)size;
#endif
}

}  // namespace platform
