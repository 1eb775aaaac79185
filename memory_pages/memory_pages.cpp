/*
 * Turns a block of any address and size into its whole pages, then has Linux prefer huge pages for
 * them or fault them in at once. Elsewhere the first does nothing and the second reports false.
 */
#include "memory_pages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace qmsh::memory_pages {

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
    // Rounding begin up and end down can cross them when the block holds no whole page; both
    // callers rely on end never lying below begin.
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
    // With no whole page there is nothing to fault in, which counts as success and not as a
    // missing feature.
    if (pages.end == pages.begin) return true;
    return madvise(reinterpret_cast<void*>(pages.begin), pages.end - pages.begin, MADV_POPULATE_WRITE) == 0;
#else
    (void)memory;
    (void)size;
    return false;
#endif
}

}  // namespace qmsh::memory_pages
