// Large pages and faulting in ahead, for the big buffers of the library (the match table, the
// decompressor's history) and of the program (mode D's text), where the system offers them. One
// source for both: the library packs these objects into itself, the program's platform layer
// links them, and neither reaches into the other.
#pragma once

#include <cstddef>

namespace qmsh::memory_pages {

// Asks the system to back the untouched parts of this memory with large pages, where it can.
// Contents are unchanged; pages not yet touched still read as zeros. A hint only: it may do
// nothing.
void prefer_large_pages(void* memory, std::size_t size);

// Has the system back the whole pages inside this memory now, writable, as a first write into
// each would. No byte changes, so it may run while another thread writes the same memory. A hint
// only: false when the system offers no such thing.
bool populate_pages(void* memory, std::size_t size);

}  // namespace qmsh::memory_pages
