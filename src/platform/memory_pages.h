// Large pages and faulting in ahead, for the program's own big buffer (mode D's text), where
// the system offers them.
#pragma once

#include <cstddef>

namespace platform {

// Asks the system to back the untouched parts of this memory with large pages, where it can.
// Contents are unchanged; pages not yet touched still read as zeros. A hint only: it may do
// nothing.
void prefer_large_pages(void* memory, std::size_t size);

// Has the system back the whole pages inside this memory now, writable, as a first write into
// each would. No byte changes, so it may run while another thread writes the same memory. A hint
// only: false when the system offers no such thing.
bool populate_pages(void* memory, std::size_t size);

}  // namespace platform
